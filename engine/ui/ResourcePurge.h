#pragma once

#include <cstddef>

namespace engine {

// Releasing what the screens that have gone leave behind: sprite sheets, then textures (those the sheets
// held included), then decoded sound effects, each only when nothing on the stage holds it. Whatever is
// released is loaded again when it is next asked for. Game thread only.
enum class PurgeReason {
    // After the first frame of a new scene (the director calls it): what nobody has asked for during the
    // last kScenesKept scene changes goes, so the pictures a round asks for each time stay loaded
    // between rounds and nothing is decoded again in the middle of one.
    SceneChanged,
    // The app has gone to the background (the application calls it): everything unused goes.
    Background,
};

// How many scene changes an unused resource outlives its last use by. A round and its result and
// card-count screens are three changes: pictures used once a round are kept.
inline constexpr unsigned kScenesKept = 3;

struct PurgeResult {
    size_t sheets = 0;
    size_t textures = 0;
    size_t textureBytes = 0;
    size_t sounds = 0;
};

PurgeResult purgeUnusedResources(PurgeReason reason);

}  // namespace engine
