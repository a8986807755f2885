#pragma once

namespace bingojni {

// Gives the game its sound on the phone: the OpenAL device replaces the engine's default recorder.
// Called on the rendering (game) thread; later calls (a re-created surface) keep the device running.
void startAudio();

}  // namespace bingojni
