/*
 * Plays a finished round's result as a chain of phases and books it into the data centre. onEnter
 * builds the board, whose last label animation starts the chain; from there a phase hands over to
 * its successor directly, through a timer or through a notification. m_result is the shared state:
 * the phases read it, addLevelupCredits adds to it and booking writes it out. Booking can come
 * before the phases are through, so m_saved, m_levelupCreditsAdded, m_levelCheckWait and m_leaving
 * each keep one step from happening twice.
 */
#include "results/GameResultScene.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/GameApplication.h"
#include "data/DataCenterEx.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Transition.h"
#include "engine/services/Log.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"
#include "lobby/SelectCardSceneLayer.h"
#include "lobby/SelectLevelSceneLayer.h"
#include "results/GameResultChestLayer.h"
#include "results/GameResultCollectionLayer.h"
#include "results/GameResultLevelupLayer.h"
#include "results/ResultBooking.h"
#include "store/StoreLayer.h"
#include "widgets/GameButton.h"
#include "widgets/TitleLayer.h"

namespace {

// Names that move the chain on. A new one needs an observer in onEnter and an entry in the removal
// list of onExit; the first three also serve as timer keys in countUpPhase.
constexpr const char* kCoinOver = "COIN_UPDATE_OVER";
constexpr const char* kMoneyOver = "MONEY_UPDATE_OVER";
constexpr const char* kXpOver = "XP_UPDATE_OVER";
constexpr const char* kBoxOver = "BOX_UPDATE_OVER";
constexpr const char* kCollectionOver = "COLLECTION_OVER";

constexpr float kFirstLabelAt = 0.8f;
constexpr float kLabelSpacing = 0.5f;
constexpr float kIconSpacing = 0.1f;
constexpr float kIconFlight = 0.3f;

std::string amountText(long long value) {
    // Room for the longest 64-bit value: 20 characters with its sign, plus the terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%lld", value);
    return text;
}

// An amount label of the board: big and transparent until its turn, `rank` (1 to 4) half-seconds after
// the badge.
engine::Label* addAmountLabel(engine::Node* parent, long long value, engine::Vec2 at) {
    auto label = engine::Label::create(amountText(value), "Arial", 40);
    label->setPosition(at);
    label->setScale(5);
    label->setOpacity(0);
    parent->addChild(label.get());
    return label.get();
}

void addTile(engine::Node* parent, const char* picture, engine::Vec2 at) {
    auto tile = engine::Sprite::create(picture);
    tile->setPosition(at);
    parent->addChild(tile.get());
}

// Rank 1 gives 0.8 + 0.5 = 1.3 s and rank 4 gives 2.8 s, all measured from the moment the board is
// built.
float labelDelay(int rank) {
    return kFirstLabelAt + kLabelSpacing * static_cast<float>(rank);
}

}  // namespace

engine::RefPtr<engine::Scene> GameResultScene::scene0(ResultMetaEx result) {
    auto scene = engine::Scene::create();
    scene->addChild(engine::makeRef<GameResultScene>(std::move(result)).get());
    return scene;
}

GameResultScene::GameResultScene(ResultMetaEx result) : m_result(std::move(result)) {
    const DataCenterEx& center = *DataCenterEx::sharedCenter();
    char background[32];
    std::snprintf(background, sizeof background, "Theme/%d/bg.jpg", center.m_current_stage);
    auto bg = engine::Sprite::create(background);
    bg->setPosition(480, 320);
    addChild(bg.get());

    auto home = GameButton::create("UI/btn_home.png", [this](engine::MenuItem*) { onTapHomeBtn(); });
    home->setPosition(925.5f, 599.5f);
    auto menu = engine::Menu::create({home.get()});
    menu->setPosition(0, 0);
    addChild(menu.get(), kMenuZOrder);

    auto board = engine::Sprite::create("UI/img_round_total.png");
    board->setPosition(479.5f, 278.5f);
    addChild(board.get());

    auto title = TitleLayer::create();
    addChild(title.get(), kTitleZOrder);
    // A plain pointer to a child of this scene, so it must not be used once the title bar is
    // removed.
    m_titleBar = title.get();
    m_saved = false;
    // Read before anything is booked. With 950 XP before and 100 won, the level check compares 950
    // with 1050 even if an early booking has already raised the stored count to 1050.
    m_xpBefore = center.getXpCount();
}

GameResultScene::~GameResultScene() {
    // The observers capture `this`, so none may outlive the scene.
    engine::NotificationCenter::getInstance().removeAllObservers(this);
}

void GameResultScene::onEnter() {
    engine::Layer::onEnter();
    engine::NotificationCenter& center = engine::NotificationCenter::getInstance();
    // The first three handlers name the same successors as the `next` arguments of countUpPhase.
    // Change both together, or a phase with a zero amount will lead somewhere else than one with
    // icons.
    center.addObserver(this, kCoinOver, [this](engine::Ref*) { _begionUpdateMoney(); });
    center.addObserver(this, kMoneyOver, [this](engine::Ref*) { _begionUpdateXp(); });
    center.addObserver(this, kXpOver, [this](engine::Ref*) { _endUpdateXp(); });
    center.addObserver(this, kBoxOver, [this](engine::Ref*) { _endUpdateBox(); });
    center.addObserver(this, kCollectionOver, [this](engine::Ref*) { _endUpdateCollection(); });
    center.addObserver(this, GameApplication::kDidEnterBackground, [this](engine::Ref*) { saveNow(); });
    // onEnter can run again when the scene comes back to the front. The observers are then
    // registered anew, but a second board would start the whole chain again.
    if (!m_boardBuilt) {
        m_boardBuilt = true;
        onCalcResultOver0(m_result);
    }
}

void GameResultScene::onExit() {
    engine::NotificationCenter& center = engine::NotificationCenter::getInstance();
    // Undoes the registrations of onEnter, so that leaving and entering again does not call a
    // handler twice.
    for (const char* name :
         {kCoinOver, kMoneyOver, kXpOver, kBoxOver, kCollectionOver, GameApplication::kDidEnterBackground}) {
        center.removeObserver(this, name);
    }
    if (m_titleBar != nullptr && m_titleBar->storeLayer()->isOpen()) {
        m_titleBar->storeLayer()->close();
    }
    engine::Layer::onExit();
}

void GameResultScene::onCalcResultOver0(ResultMetaEx result) {
    auto badge = engine::Sprite::create("UI/img_bingo_count.png");
    // A badge 100 units high is placed at y = 70; the bingo number goes 2 units above that and
    // uses the same timing.
    const float badgeY = badge->contentSize().height / 2 + 20;
    badge->setPosition(480, badgeY);
    badge->setScale(3);
    badge->setOpacity(0);
    addChild(badge.get());
    badge->runAction(engine::Sequence::create({engine::DelayTime::create(kFirstLabelAt).get(),
                                               engine::Spawn::create({engine::ScaleTo::create(0.2f, 1).get(),
                                                                      engine::FadeIn::create(0.3f).get()})
                                                   .get()})
                         .get());

    auto bingos = engine::LabelBMFont::create(amountText(result.m_bingo_count), "UI/bingo_count_font.fnt");
    bingos->setPosition(480, badgeY + 2);
    bingos->setScale(3);
    bingos->setOpacity(0);
    addChild(bingos.get());
    bingos->runAction(
        engine::Sequence::create({engine::DelayTime::create(kFirstLabelAt).get(),
                                  engine::Spawn::create({engine::ScaleTo::create(0.2f, 0.5f).get(),
                                                         engine::FadeIn::create(0.3f).get()})
                                      .get()})
            .get());

    addTile(this, "UI/img_rt_coins.png", {161.5f, 351.5f});
    // The pictures and the title bar use other words than the result: m_credits goes with the
    // "coins" tile and updateCoinsBy, m_coins with the "money" tile and updateMoneyBy.
    m_creditsLabel = addAmountLabel(this, result.m_credits, {182.5f, 349.5f});
    addTile(this, "UI/img_rt_money.png", {379.5f, 351.5f});
    m_coinsLabel = addAmountLabel(this, result.m_coins, {407, 349.5f});
    addTile(this, "UI/img_rt_xp.png", {589.5f, 351.5f});
    m_xpLabel = addAmountLabel(this, result.m_xp, {625, 349.5f});
    addTile(this, "UI/img_rt_box.png", {809.5f, 350});
    m_chestLabel = addAmountLabel(this, static_cast<long long>(result.m_chest_rewards.size()), {841, 349.5f});

    // Array order is the order of appearance: credits at 1.3 s, coins at 1.8 s, XP at 2.3 s.
    engine::Label* amounts[] = {m_creditsLabel, m_coinsLabel, m_xpLabel};
    for (int rank = 1; rank <= 3; ++rank) {
        amounts[rank - 1]->runAction(
            engine::Sequence::create({engine::DelayTime::create(labelDelay(rank)).get(),
                                      engine::Spawn::create({engine::FadeIn::create(0.2f).get(),
                                                             engine::ScaleTo::create(0.2f, 1).get()})
                                          .get()})
                .get());
    }
    // The chest label only fades in (it keeps its scale); the sequence starts when it is done.
    m_chestLabel->setScale(1);
    // The fade ends at 2.8 + 0.2 = 3.0 s, after the other labels are in place, and the callback
    // then starts the first phase.
    m_chestLabel->runAction(
        engine::Sequence::create({engine::DelayTime::create(labelDelay(4)).get(),
                                  engine::FadeIn::create(0.2f).get(),
                                  engine::CallFunc::create([this] { beginUpdateResult(); }).get()})
            .get());
}

void GameResultScene::beginUpdateResult() {
    _begionUpdateBingo();
}

// Both limits are inclusive: 10 gives 3 icons, 11 gives 8, 100 gives 8 and 101 gives 10. The
// number also sets the shortest length of a phase.
int GameResultScene::iconCount(long long amount) {
    if (amount <= 10) {
        return 3;
    }
    if (amount <= 100) {
        return 8;
    }
    return 10;
}

// The three counters share one signature so that countUpPhase can take any of them as a member
// pointer; the length of the title bar's count comes back through `duration`.
void GameResultScene::countCredits(long long amount, float* duration) {
    *duration = m_titleBar->updateCoinsBy(amount).m_total_time;
}

void GameResultScene::countCoins(long long amount, float* duration) {
    *duration = m_titleBar->updateMoneyBy(amount).m_total_time;
}

void GameResultScene::countXp(long long amount, float* duration) {
    *duration = m_titleBar->updateXpBy(amount).m_total_time;
}

void GameResultScene::countUpPhase(long long amount, const char* icon, engine::Vec2 from, engine::Vec2 to,
                                   const char* zeroNotice,
                                   void (GameResultScene::*counter)(long long, float*),
                                   void (GameResultScene::*next)()) {
    // With nothing to show, the notice takes the place of the timer: its observer starts the next
    // phase without icons or a wait.
    if (amount == 0) {
        engine::NotificationCenter::getInstance().postNotification(zeroNotice);
        return;
    }
    // Stays 0 when the title bar is not asked to count, which leaves the length of the phase to
    // the icons.
    float countSeconds = 0;
    if (amount > 0) {
        (this->*counter)(amount, &countSeconds);
    }
    const int icons = iconCount(amount);
    // Icon i starts at 0.1 * i s, flies for 0.3 s and then removes itself, so the phase has no
    // sprites to clean up.
    for (int i = 0; i < icons; ++i) {
        auto flying = engine::Sprite::create(icon);
        flying->setPosition(from);
        addChild(flying.get(), kIconZOrder);
        flying->runAction(engine::Sequence::create(
                              {engine::DelayTime::create(kIconSpacing * static_cast<float>(i)).get(),
                               engine::Spawn::create({engine::MoveTo::create(kIconFlight, to).get(),
                                                      engine::ScaleTo::create(kIconFlight, 0.6f).get()})
                                   .get(),
                               engine::RemoveSelf::create().get()})
                              .get());
    }
    // For an amount of 50, 8 icons give 8 * 0.1 + 0.6 = 1.4 s, while the last one lands at 0.7 +
    // 0.3 = 1.0 s. A longer count in the title bar extends the wait, so two phases do not overlap.
    const float wait = std::max(static_cast<float>(icons) * kIconSpacing + 0.6f, countSeconds);
    scheduleOnce([this, next](float) { (this->*next)(); }, wait, zeroNotice);
}

void GameResultScene::_begionUpdateBingo() {
    // The round's own credits: those of a level-up (in the result once it is booked) come with its reveal.
    countUpPhase(m_result.m_credits - m_levelupCredits, "comm/poweup_coin.png", {107.5f, 351.5f},
                 {30.5f, 599}, kCoinOver, &GameResultScene::countCredits,
                 &GameResultScene::_begionUpdateMoney);
}

void GameResultScene::_begionUpdateMoney() {
    // The previous phase has moved this amount into the title bar, so the board now shows it as
    // spent. The later phases do the same for the label before theirs.
    m_creditsLabel->setString("0");
    countUpPhase(m_result.m_coins, "comm/poweup_money.png", {327.5f, 351.5f}, {249.5f, 600}, kMoneyOver,
                 &GameResultScene::countCoins, &GameResultScene::_begionUpdateXp);
}

void GameResultScene::_begionUpdateXp() {
    m_coinsLabel->setString("0");
    countUpPhase(m_result.m_xp, "comm/poweup_xp.png", {545.5f, 351.5f}, {691.5f, 599}, kXpOver,
                 &GameResultScene::countXp, &GameResultScene::_endUpdateXp);
}

// Called by both the level check and the booking, whichever comes first. It has to run before the
// XP is booked, because levelUpCredits adds the won XP to the stored count.
void GameResultScene::addLevelupCredits() {
    if (m_levelupCreditsAdded) {
        return;
    }
    // Set before the lookup, so "no new level" also counts as an answer and is not asked again
    // after booking.
    m_levelupCreditsAdded = true;
    const std::optional<int> levelUp =
        ResultBooking::levelUpCredits(*DataCenterEx::sharedCenter(), m_result.m_xp);
    if (!levelUp) {
        return;
    }
    const int credits = *levelUp;
    engine::log("level up and add credits;%d", credits);
    engine::log(">> before result credit;%lld", static_cast<long long>(m_result.m_credits));
    m_result.m_credits += credits;
    // Kept apart so the first phase can subtract it: 50 credits won plus 20 booked early make 70
    // in the result, and 70 - 20 = 50 fly.
    m_levelupCredits = credits;
    engine::log(">> after result credit;%lld", static_cast<long long>(m_result.m_credits));
}

void GameResultScene::_endUpdateXp() {
    if (m_levelCheckWait >= 0) {
        return;  // the check runs once
    }
    const DataCenterEx& center = *DataCenterEx::sharedCenter();
    // Both levels are worked out from m_xpBefore and not from the stored count, which may already
    // include the won XP.
    const int oldLevel = center.getLevel(m_xpBefore);
    const int newLevel = center.getLevel(m_xpBefore + m_result.m_xp);
    float wait = 0;
    // Once the scene is being left no panel opens; the home button has by then booked the level-up
    // credits through saveNow.
    if (newLevel > oldLevel && m_leaving == Leaving::No) {
        addChild(GameResultLevelupLayer::create(m_result, m_titleBar, m_xpBefore).get(), kLevelupZOrder);
        wait = GameResultLevelupLayer::kPanelSeconds;
        addLevelupCredits();
        // getLevel counts from 0, hence the + 1, as in ResultBooking::levelUpCredits.
        if (GameResultLevelupLayer::stageUnlockedAt(newLevel + 1) != 0) {
            wait += 3;
        }
    }
    // Any value from 0 up marks the check as done, including the 0 of a round without a new level.
    m_levelCheckWait = wait;
    scheduleOnce([this](float) { _begionUpdateBox(); }, wait, "level_check");
}

void GameResultScene::_begionUpdateBox() {
    m_xpLabel->setString("0");
    if (m_result.m_chest_rewards.empty()) {
        _endUpdateBox();
        return;
    }
    // No timer is set here: the chain rests until BOX_UPDATE_OVER arrives and calls _endUpdateBox.
    addChild(GameResultChestLayer::create(m_result, m_titleBar, m_chestLabel).get(), kChestZOrder);
}

void GameResultScene::_endUpdateBox() {
    m_chestLabel->setString("0");
    _beginUpdateCollection();
}

void GameResultScene::_beginUpdateCollection() {
    if (m_result.m_collection_items.empty()) {
        _endUpdateCollection();
        return;
    }
    // As with the chests, the chain goes on when COLLECTION_OVER arrives.
    addChild(GameResultCollectionLayer::create(m_result).get());
}

void GameResultScene::_endUpdateCollection() {
    endUpdateResult();
}

void GameResultScene::saveNow() {
    if (!m_saved) {
        // Set before the booking starts, so a call that arrives during it does nothing.
        m_saved = true;
        saveToDataCenter();
    }
}

void GameResultScene::endUpdateResult() {
    saveNow();
    scheduleOnce([this](float) { go2CardSelectScene(); }, kNextSceneDelay, "next_scene");
}

void GameResultScene::saveToDataCenter() {
    // Leaving before the level check must not lose the level-up credits the booked XP has earned.
    addLevelupCredits();
    // Must follow addLevelupCredits, which changes the m_result that is booked here.
    ResultBooking::book(*DataCenterEx::sharedCenter(), m_result);
}

void GameResultScene::leave(Leaving where, engine::RefPtr<engine::Scene> (*nextScene)()) {
    // Whichever of the sequence and the home button gets here first decides; the other is too late.
    if (m_leaving != Leaving::No) {
        return;
    }
    m_leaving = where;
    // Built only after the check above, so the call that comes too late creates no scene. The
    // local reference holds it until the transition has been made.
    const engine::RefPtr<engine::Scene> next = nextScene();
    engine::Director::getInstance()->replaceScene(
        engine::TransitionFadeTR::create(kLeaveFade, next.get()).get());
}

void GameResultScene::go2CardSelectScene() {
    leave(Leaving::ToCardSelection, &SelectCardSceneLayer::scene);
}

void GameResultScene::onTapHomeBtn() {
    // Booking first means that the stage selection, which leave() creates, is built with the
    // result already in the data centre.
    saveNow();
    leave(Leaving::ToStageSelection, &SelectLevelSceneLayer::scene);
}
