#include "PageAudio.h"

#include <emscripten.h>

#include "engine/services/Log.h"

PageAudio::PageAudio() : m_device(nullptr, engine::MusicFeeding::ByCaller) {}

void PageAudio::playEffect(unsigned id, const std::string& path, bool loop, float volume) {
    // The page's script may watch WebAudio: while this is set, what starts is an effect (not music).
    EM_ASM({ Module.bingoStartingEffect = true; });
    m_device.playEffect(id, path, loop, volume);
    EM_ASM({ Module.bingoStartingEffect = false; });
    if (m_device.isEffectPlaying(id)) {
        ++m_effectsStarted;
        engine::log("audio: effect %s started (#%u, volume %.2f)", path.c_str(), id, volume);
    }
}

void PageAudio::playMusic(const std::string& path, bool loop, float volume) {
    m_device.playMusic(path, loop, volume);
    engine::log("audio: music %s %s", path.c_str(),
                m_device.musicState() == engine::MusicStream::State::Playing ? "playing" : "not playing");
}
