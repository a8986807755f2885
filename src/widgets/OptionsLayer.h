#pragma once

#include "engine/core/Ref.h"
#include "widgets/PopupBox.h"

namespace engine {
class MenuItem;
class MenuItemToggle;
}  // namespace engine

// The options box: sound-effect and music toggles remembered in the settings store ("sound_on",
// "music_on"; default on) and a feedback button handed to the host. Built hidden; the lobby adds it at
// z-order 1002 and calls show().
class OptionsLayer : public PopupBox {
public:
    static constexpr int kZOrder = 1002;

    static engine::RefPtr<OptionsLayer> create();

    void onTapSoundToggle(engine::MenuItem* sender);
    void onTapMusicToggle(engine::MenuItem* sender);
    void onTapFeedback(engine::MenuItem* sender);
    void onTapClose(engine::MenuItem* sender);

    engine::MenuItemToggle* soundToggle() const { return m_soundToggle; }
    engine::MenuItemToggle* musicToggle() const { return m_musicToggle; }

    OptionsLayer() = default;

private:
    bool init();

    engine::MenuItemToggle* m_soundToggle = nullptr;
    engine::MenuItemToggle* m_musicToggle = nullptr;
};
