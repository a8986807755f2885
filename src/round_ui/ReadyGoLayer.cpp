/*
 * Lays out the whole countdown in the constructor as delayed actions on one timeline, then lets it
 * run without further calls. The steps show their text, the last one also clears the shade, and
 * onGameStart() then posts the notification and schedules dismiss(). The times depend on each
 * other, so changing one step means checking the shade fades and kStartSeconds as well. Touches
 * are claimed throughout and passed on only to the hidden menu.
 */
#include "round_ui/ReadyGoLayer.h"

#include "app/Util.h"
#include "engine/core/Actions.h"
#include "engine/core/NotificationCenter.h"
#include "engine/ui/LayerColor.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "round_ui/CountdownLabel.h"

namespace {

constexpr const char* kFont = "UI/321font.fnt";
constexpr uint8_t kShadeAlpha = 200;

}  // namespace

engine::RefPtr<ReadyGoLayer> ReadyGoLayer::create() {
    return engine::makeRef<ReadyGoLayer>();
}

ReadyGoLayer::ReadyGoLayer() {
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);

    auto shade = engine::LayerColor::create({0, 0, 0, 0});
    addChild(shade.get());
    m_shade = shade.get();

    // Never shown, so it never reacts: the overlay only swallows.
    auto item = engine::MenuItemFont::create("dismiss", [this](engine::MenuItem*) { dismiss(); });
    auto menu = engine::Menu::create({item.get()});
    menu->setVisible(false);
    addChild(menu.get());
    m_menu = menu.get();

    // The screen is fully darkened at 2.5 s, half a second before the "3" appears.
    m_shade->runAction(engine::Sequence::create({engine::DelayTime::create(2.0f).get(),
                                                 engine::FadeTo::create(0.5f, kShadeAlpha).get()})
                           .get());
    struct Step {
        float at;
        const char* text;
    };
    static constexpr Step kSteps[] = {{3.0f, "3"}, {4.1f, "2"}, {5.2f, "1"}, {6.3f, "GO"}};
    for (const Step& step : kSteps) {
        const char* text = step.text;
        const bool go = text[0] == 'G';
        runAction(engine::Sequence::create({engine::DelayTime::create(step.at).get(),
                                            engine::CallFunc::create([this, text, go] {
                                                // One sound covers the whole count, so it starts
                                                // with the "3" only.
                                                if (text[0] == '3')
                                                    Util::playEffect("music/321go");
                                                countdown_label::show(*this, text, kFont, 2.0f);
                                                // "GO" comes at 6.3 s; after 0.5 s of waiting and
                                                // 0.5 s of fading the shade is clear at 7.3 s,
                                                // exactly kStartSeconds.
                                                if (go)
                                                    m_shade->runAction(
                                                        engine::Sequence::create(
                                                            {engine::DelayTime::create(0.5f).get(),
                                                             engine::FadeTo::create(0.5f, 0).get()})
                                                            .get());
                                            }).get()})
                      .get());
    }
    // The game starts at 7.3 s, and the overlay stays one more second, to 8.3 s, still taking
    // touches.
    runAction(engine::Sequence::create({engine::DelayTime::create(kStartSeconds).get(),
                                        engine::CallFunc::create([this] { onGameStart(1.0f); }).get()})
                  .get());
}

void ReadyGoLayer::onGameStart(float dismissAfter) {
    engine::NotificationCenter::getInstance().postNotification("GAME_START");
    scheduleOnce([this](float) { dismiss(); }, dismissAfter, "ready_go_dismiss");
}

void ReadyGoLayer::dismiss() {
    removeFromParent();
}

bool ReadyGoLayer::onTouchBegan(engine::Touch* touch) {
    // The menu's answer only decides whether later events are forwarded. The layer claims the
    // touch either way, so nothing below receives it.
    m_menu_tracking = m_menu->onTouchBegan(touch);
    return true;
}

void ReadyGoLayer::onTouchMoved(engine::Touch* touch) {
    if (m_menu_tracking)
        m_menu->onTouchMoved(touch);
}

void ReadyGoLayer::onTouchEnded(engine::Touch* touch) {
    if (m_menu_tracking) {
        // The flag is cleared before forwarding because the menu item's callback calls dismiss(),
        // which can release this layer; no member is used after the call.
        m_menu_tracking = false;
        m_menu->onTouchEnded(touch);
    }
}

void ReadyGoLayer::onTouchCancelled(engine::Touch* touch) {
    if (m_menu_tracking) {
        m_menu_tracking = false;
        m_menu->onTouchCancelled(touch);
    }
}
