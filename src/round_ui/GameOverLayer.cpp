/*
 * Holds the round's result while a one-shot timer runs, then passes it to the result scene.
 * Everything starts in the constructor, so creating the layer already commits to the scene change.
 */
#include "round_ui/GameOverLayer.h"

#include "app/Util.h"
#include "engine/core/Director.h"
#include "engine/core/Transition.h"
#include "results/GameResultScene.h"
#include "round_ui/CountdownLabel.h"

engine::RefPtr<GameOverLayer> GameOverLayer::create(ResultMetaEx result, bool showBanner) {
    return engine::makeRef<GameOverLayer>(std::move(result), showBanner);
}

GameOverLayer::GameOverLayer(ResultMetaEx result, bool showBanner)
    : m_result(std::move(result)), m_show_banner(showBanner) {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    initWithColor({0, 0, 0, 100}, win.width, win.height);
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    // Works together with onTouchBegan() returning true: a claimed touch is swallowed and goes no
    // further.
    setSwallowsTouches(true);
    setTouchEnabled(true);
    float wait = kQuietWait;
    if (m_show_banner) {
        Util::playEffect("music/roundover");
        countdown_label::show(*this, "round over", "UI/ready_go.fnt", 1.0f);
        wait = kBannerWait;
    }
    // The wait is 4 s with the banner, whose word fades within the first, and 1 s without it.
    scheduleOnce([this](float) { onGameOver(); }, wait, "game_over_next");
}

void GameOverLayer::onGameOver() {
    engine::Director::getInstance()->replaceScene(
        engine::TransitionFade::create(0.5f, GameResultScene::scene0(m_result).get(), {255, 255, 255}).get());
}
