// The sound wrappers: every sound ships as Ogg Vorbis, so callers name it without extension.
#include "app/Util.h"
#include "engine/services/AudioEngine.h"

namespace {

std::string oggPath(const std::string& name) {
    return name + ".ogg";
}

}  // namespace

unsigned int Util::playEffect(const std::string& name, bool loop) {
    return engine::AudioEngine::shared().playEffect(oggPath(name), loop);
}

void Util::playBackgroudMusic(const std::string& name, bool loop) {
    engine::AudioEngine::shared().playBackgroundMusic(oggPath(name), loop);
}

void Util::unloadEffect(const std::string& name) {
    engine::AudioEngine::shared().unloadEffect(oggPath(name));
}

void Util::stopEffect(unsigned int id) {
    engine::AudioEngine::shared().stopEffect(id);
}
