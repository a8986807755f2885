#include "JniAudio.h"

#include <memory>

#include "engine/backend/openal/OpenAlAudioDevice.h"
#include "engine/services/AudioEngine.h"

namespace bingojni {

void startAudio() {
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    // Without an output the device stays silent but keeps every call harmless, so it is installed
    // either way: the recorder is for tests and would keep what it records.
    engine::AudioEngine::shared().setDevice(std::make_unique<engine::OpenAlAudioDevice>());
}

}  // namespace bingojni
