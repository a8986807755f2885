/*
 * Keeps three things in step for each of two switches: the stored setting, the toggle's picture
 * and the audio volume. init() hangs the picture and buttons in the dialog that PopupBox supplies,
 * then reads both settings to set pictures and volumes. A tap on a toggle goes through
 * flipSetting(), and the value that returns drives the other two. Feedback goes to the host, and
 * close runs the inherited dismiss().
 */
#include "widgets/OptionsLayer.h"

#include <string>

#include "app/PlatformAPI.h"
#include "app/Util.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/Log.h"
#include "engine/services/Settings.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "widgets/GameButton.h"
#include "widgets/LayerDialog.h"

namespace {

constexpr const char* kSoundKey = "sound_on";
constexpr const char* kMusicKey = "music_on";
constexpr const char* kToggleOn = "UI/btn_toggle_on.png";
constexpr const char* kToggleOff = "UI/btn_toggle_off.png";

// State 0 shows "on" (pressed: "off"), state 1 shows "off" (pressed: "on").
engine::RefPtr<engine::MenuItemToggle> makeToggle(engine::MenuItem::Callback callback) {
    auto on = engine::MenuItemImage::create(kToggleOn, kToggleOff);
    auto off = engine::MenuItemImage::create(kToggleOff, kToggleOn);
    return engine::MenuItemToggle::create(std::move(callback), {on.get(), off.get()});
}

float volumeFor(bool on) {
    return on ? 1.0f : 0.0f;
}

// Inverts a switch of the settings store and makes it durable; returns the new value.
bool flipSetting(const char* key) {
    engine::Settings& settings = engine::Settings::shared();
    // A key that was never stored reads as true, the same default init() uses, so the first flip
    // of an unset switch yields false.
    const bool value = !settings.getBool(key, true);
    settings.setBool(key, value);
    // A failed flush is only logged: the new value is still returned, so the picture and the
    // volume follow the tap anyway.
    if (!settings.flush()) {
        engine::log("options: \"%s\" could not be saved yet", key);
    }
    return value;
}

}  // namespace

engine::RefPtr<OptionsLayer> OptionsLayer::create() {
    auto layer = engine::makeRef<OptionsLayer>();
    if (!layer->init()) {
        return nullptr;
    }
    return layer;
}

bool OptionsLayer::init() {
    // The base creates the dialog, so dialog() is null until this call has succeeded.
    if (!PopupBox::init()) {
        return false;
    }
    LayerDialog& box = *dialog();

    auto background = engine::Sprite::create("UI/img_option_bg.png");
    background->setPosition(478.5f, 310.5f);
    box.addChild(background.get());

    auto feedback = GameButton::create("UI/btn_option_feedback.png",
                                       [this](engine::MenuItem* sender) { onTapFeedback(sender); });
    feedback->setPosition(702, 180.5f);
    auto close = GameButton::create("UI/btn_option_close.png",
                                    [this](engine::MenuItem* sender) { onTapClose(sender); });
    close->setPosition(803, 476.5f);

    auto sound = makeToggle([this](engine::MenuItem* sender) { onTapSoundToggle(sender); });
    sound->setPosition(703, 358);
    auto music = makeToggle([this](engine::MenuItem* sender) { onTapMusicToggle(sender); });
    music->setPosition(701, 271);
    m_soundToggle = sound.get();
    m_musicToggle = music.get();

    const engine::Settings& settings = engine::Settings::shared();
    engine::AudioEngine& audio = engine::AudioEngine::shared();
    // Index 0 is the "on" picture, so a stored false gives index 1 and volume 0, and a missing key
    // gives index 0 and volume 1.
    const bool soundOn = settings.getBool(kSoundKey, true);
    sound->setSelectedIndex(soundOn ? 0 : 1);
    audio.setEffectsVolume(volumeFor(soundOn));
    const bool musicOn = settings.getBool(kMusicKey, true);
    music->setSelectedIndex(musicOn ? 0 : 1);
    audio.setBackgroundMusicVolume(volumeFor(musicOn));

    box.addMenuItem(feedback.get());
    box.addMenuItem(close.get());
    box.addMenuItem(sound.get());
    box.addMenuItem(music.get());
    return true;
}

void OptionsLayer::onTapSoundToggle(engine::MenuItem* /*sender*/) {
    // A toggle is not made by GameButton, so its handler has to play the click. It does so before
    // the volume changes.
    Util::playEffect(GameButton::kClickSound);
    const bool on = flipSetting(kSoundKey);
    m_soundToggle->setSelectedIndex(on ? 0 : 1);
    engine::AudioEngine::shared().setEffectsVolume(volumeFor(on));
}

void OptionsLayer::onTapMusicToggle(engine::MenuItem* /*sender*/) {
    Util::playEffect(GameButton::kClickSound);
    const bool on = flipSetting(kMusicKey);
    // The index comes from the stored value, not from the toggle's own state, so picture and
    // setting agree after the tap.
    m_musicToggle->setSelectedIndex(on ? 0 : 1);
    engine::AudioEngine::shared().setBackgroundMusicVolume(volumeFor(on));
}

// The button has played the click already.
void OptionsLayer::onTapFeedback(engine::MenuItem* /*sender*/) {
    PlatformAPI::feedback();
}

void OptionsLayer::onTapClose(engine::MenuItem* /*sender*/) {
    dismiss();
}
