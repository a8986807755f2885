#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/MenuItem.h"

// The game's buttons: one picture for both states, the pressed one tinted RGB(120, 120, 120), and the
// click sound on every activation before the callback runs.
namespace GameButton {

inline constexpr engine::Color3B kPressedTint{120, 120, 120};
inline constexpr const char* kClickSound = "music/click_sound";

engine::RefPtr<engine::MenuItemSprite> create(const std::string& picture,
                                              engine::MenuItem::Callback callback);
// The same button without the click, for actions that place the click sound themselves (after a
// purchase request, say); with `disabledPicture`, that picture shows while the button is disabled.
engine::RefPtr<engine::MenuItemSprite> createQuiet(const std::string& picture,
                                                   engine::MenuItem::Callback callback,
                                                   const std::string& disabledPicture = "");

}  // namespace GameButton
