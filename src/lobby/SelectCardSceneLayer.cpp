/*
 * Builds the screen where the player picks how many cards to play, takes the payment and moves on
 * to the round. init reads the current stage from DataCenterEx, so m_current_stage must be set
 * before scene() is called. A tapped item carries its count in its user value to onTapCard, which
 * pays and then replaces the scene, while the home button replaces it without a payment. Both
 * exits share m_leaving, which is set once and never cleared, so one instance leaves at most once.
 */
#include "lobby/SelectCardSceneLayer.h"

#include <cstdio>
#include <string>

#include "app/PlatformAPI.h"
#include "app/Util.h"
#include "app/WorkScene.h"
#include "data/DataCenterEx.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Transition.h"
#include "engine/services/Log.h"
#include "engine/services/Settings.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayerColor.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "lobby/LobbyTips.h"
#include "lobby/SelectLevelSceneLayer.h"
#include "widgets/GameButton.h"
#include "widgets/LayerDialog.h"
#include "widgets/TitleLayer.h"

namespace {

// The same string as LobbyTips::kCardsTipsKey. Both classes read and write this one flag, so the
// two must change together.
constexpr const char* kTipKey = "cards_tips";

}  // namespace

engine::RefPtr<engine::Scene> SelectCardSceneLayer::scene() {
    auto scene = engine::Scene::create();
    if (auto layer = create())
        scene->addChild(layer.get());
    return scene;
}

engine::RefPtr<SelectCardSceneLayer> SelectCardSceneLayer::create() {
    auto layer = engine::makeRef<SelectCardSceneLayer>();
    if (!layer->init())
        return nullptr;
    return layer;
}

// Looks the price up afresh on each call, so the label drawn by init and the charge in onTapCard
// come from one table. The 0 for a missing stage or count is treated by onTapCard as not payable,
// so such a count cannot start a free round.
int32_t SelectCardSceneLayer::priceOf(int cards) {
    const DataCenterEx& center = *DataCenterEx::sharedCenter();
    auto stage = center.m_stages.find(center.m_current_stage);
    if (stage == center.m_stages.end())
        return 0;
    auto level = stage->second.m_inner_levels.find(cards);
    return level == stage->second.m_inner_levels.end() ? 0 : level->second.m_credits_need;
}

engine::Vec2 SelectCardSceneLayer::itemPosition(int cards) {
    // Two rows of three, indexed by count minus one: 4 cards takes positions[3], the left place of
    // the lower row.
    static const engine::Vec2 positions[kMaxCards] = {{154, 385}, {479, 385}, {794, 385},
                                                      {151, 145}, {473, 145}, {786, 145}};
    if (cards < 1 || cards > kMaxCards)
        return {};
    return positions[cards - 1];
}

bool SelectCardSceneLayer::init() {
    const int stage = DataCenterEx::sharedCenter()->m_current_stage;
    char name[48];
    std::snprintf(name, sizeof name, "music/%d", stage);
    Util::playBackgroudMusic(name, true);

    std::snprintf(name, sizeof name, "Theme/%d/bg.jpg", stage);
    auto background = engine::Sprite::create(name);
    background->setPosition(480, 320);
    addChild(background.get());

    auto title = TitleLayer::create();
    addChild(title.get(), kTitleZOrder);
    m_title = title.get();

    auto frame = engine::Sprite::create("UI/select_card_frame.png");
    frame->setPosition(480, 285);
    addChild(frame.get());

    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    for (int k = 1; k <= kMaxCards; ++k) {
        std::snprintf(name, sizeof name, "UI/%dcard.png", k);
        auto item = GameButton::createQuiet(name, [this](engine::MenuItem* tapped) { onTapCard(tapped); });
        // onTapCard reads the count back from this value; it has no other way to tell the six
        // items apart.
        item->setUserValue(k);
        const engine::Size size = item->contentSize();
        auto price = engine::Label::create(std::to_string(priceOf(k)), "Arial", 25);
        price->setColor({0, 0, 0});
        price->setPosition(size.width / 2 + 15, size.height / 2 - 15 - (k >= 4 ? 3.0f : 0.0f));
        item->addChild(price.get());
        item->setPosition(itemPosition(k));
        // One pair of swings takes 0.4 s, so 9999999 repeats last about 46 days, in practice for
        // as long as the screen is up.
        item->runAction(
            engine::Repeat::create(engine::Sequence::create({engine::RotateTo::create(0.2f, 5).get(),
                                                             engine::RotateTo::create(0.2f, -5).get()})
                                       .get(),
                                   9999999)
                .get());
        menu->addChild(item.get());
        m_card_items.push_back(item.get());
    }

    auto home = GameButton::createQuiet("UI/btn_home.png", [this](engine::MenuItem*) { onTapHomeBtn(); });
    home->setPosition(925, 604);
    menu->addChild(home.get());
    m_home_item = home.get();
    addChild(menu.get());

    checkTipsCard();
    return true;
}

void SelectCardSceneLayer::onTapCard(engine::MenuItem* item) {
    if (!item || m_leaving)
        return;
    const int k = item->userValue();
    const int32_t price = priceOf(k);
    DataCenterEx& center = *DataCenterEx::sharedCenter();
    // Decided before any credit is taken: at a price of 60, a balance of 59 goes to the store and
    // a balance of 60 passes.
    if (price <= 0 || center.getCreditCount() < price) {
        Util::playEffect("music/no-money-voice");
        engine::log("card selection: %d cards cost %d credits, %lld owned: the store's credits page", k,
                    price, static_cast<long long>(center.getCreditCount()));
        if (m_title)
            m_title->openStore(1);
        return;
    }
    // m_leaving is set after the payment has succeeded, so a failed one leaves the screen usable.
    // Once it is set, more taps during the 0.6 s fade cannot pay a second time.
    if (!center.subCredit(price)) {
        engine::log("card selection: the %d credits for %d cards could not be taken", price, k);
        return;
    }
    m_leaving = true;
    center.m_current_inner_level = k;
    char event[32];
    std::snprintf(event, sizeof event, "BTN_SELECT_%d_CARD", k);
    PlatformAPI::eventLog(event);
    auto round = WorkScene::scene();
    engine::Director::getInstance()->replaceScene(engine::TransitionFadeBL::create(0.6f, round.get()).get());
    Util::playEffect(GameButton::kClickSound);
}

void SelectCardSceneLayer::onTapHomeBtn() {
    if (m_leaving)
        return;
    m_leaving = true;
    Util::playEffect(GameButton::kClickSound);
    auto lobby = SelectLevelSceneLayer::scene();
    engine::Director::getInstance()->replaceScene(engine::TransitionFadeTR::create(0.6f, lobby.get()).get());
}

void SelectCardSceneLayer::checkTipsCard() {
    if (engine::Settings::shared().getBool(kTipKey, true))
        showTipsCard();
}

void SelectCardSceneLayer::showTipsCard() {
    auto tip = LobbyTips::createTip(LobbyTips::Tip::Cards, [this] { onTapTipsCard(); });
    addChild(tip.get(), kTipZOrder);
    m_tip = tip.get();
}

void SelectCardSceneLayer::onTapTipsCard() {
    // The skip button has clicked already.
    if (m_tip) {
        // The pointer is dropped with the dialog, so a second call skips the dismissal and merely
        // writes the flag again.
        m_tip->dismiss();
        m_tip = nullptr;
    }
    engine::Settings& settings = engine::Settings::shared();
    settings.setBool(kTipKey, false);
    if (!settings.flush())
        engine::log("card selection: the tip's flag could not be saved; it may show again");
}

void SelectCardSceneLayer::onExit() {
    stopAllActions();
    unscheduleAllCallbacks();
    engine::Layer::onExit();
}
