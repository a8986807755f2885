/*
 * Runs the controls around the cards in a round: it draws the bar, moves the called balls, ticks
 * the clock and fills the charge bar. Player taps go out through the ButtonsLayerDelegate, and the
 * answers come back as calls such as onNextBall0() or updateCharging0(), which change the stored
 * state and start the animations. The first ball and the clock wait for the "GAME_START"
 * notification, so the layer must be on stage before that is posted. Clock sounds follow the cues
 * that RoundClock returns, while named timers carry the delayed steps. Child nodes are held as raw
 * pointers beside the node tree, so code that removes one also clears its pointer.
 */
#include "round_ui/ButtonsLayer.h"

#include <cstdio>

#include "app/Util.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Transition.h"
#include "engine/services/Log.h"
#include "engine/ui/Animation.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteBatchNode.h"
#include "engine/ui/SpriteFrameCache.h"
#include "lobby/SelectLevelSceneLayer.h"
#include "round_ui/Ball.h"
#include "round_ui/PowerupPictures.h"
#include "round_ui/TableLayer.h"
#include "widgets/GameButton.h"

namespace {

constexpr const char* kGameStart = "GAME_START";
constexpr const char* kErrorBingo = "ERROR_BINGO";
// The keys below name this layer's timers. The clock tick and the powerup hint are also cancelled
// by key, so scheduling and unscheduling must use the same constant.
constexpr const char* kClockKey = "buttons_clock_tick";
constexpr const char* kProgressKey = "buttons_charge_progress";
constexpr const char* kNextBallKey = "buttons_next_ball_enable";
constexpr const char* kNewBallKey = "buttons_new_ball";
constexpr const char* kHintKey = "buttons_powerup_hint";
constexpr engine::Color3B kLightTint{200, 200, 200};
constexpr float kShiftSeconds = 0.6f;
// The charge bar moves this fraction of its full width per update, so going from empty to full
// takes about 100 updates.
constexpr float kProgressStep = 0.01f;
constexpr int kTimeAnimationFrames = 23;
constexpr int kChargedFrames = 6;
constexpr float kAnimationOffsetX = 100.0f;

// Indexed by history slot: slot 0 on the far left holds the oldest ball, and slot 4 at x = 373 is
// the newest, next to the current ball at x = 473.
const engine::Vec2 kHistoryPositions[ButtonsLayer::kHistorySlots] = {
    {117, 572.5f}, {181, 572.5f}, {244, 572.5f}, {307, 572.5f}, {373, 572.5f}};

// `format` names frame n (1-based) of the animation.
engine::RefPtr<engine::Animation> framesAnimation(const char* format, int frames, float delay) {
    // `format` must hold exactly one %d. At a delay of 0.1 s the 23 time frames last 2.3 s, and
    // the 6 charged frames make a loop of 0.6 s.
    auto animation = engine::Animation::create();
    char name[96];
    for (int n = 1; n <= frames; ++n) {
        std::snprintf(name, sizeof name, format, n);
        animation->addSpriteFrameWithName(name);
    }
    animation->setDelayPerUnit(delay);
    return animation;
}

engine::RefPtr<engine::MenuItemSprite> tintedButton(const char* picture, const char* disabled,
                                                    engine::MenuItem::Callback callback) {
    // The pressed look is the same picture darkened to 200/255 per channel, so a button needs no
    // second image. With a null `disabled` no sprite is made for that state and a null one is
    // handed to the menu item.
    auto normal = engine::Sprite::create(picture);
    auto pressed = engine::Sprite::create(picture);
    pressed->setColor(kLightTint);
    engine::RefPtr<engine::Sprite> off;
    if (disabled)
        off = engine::Sprite::create(disabled);
    return engine::MenuItemSprite::create(normal.get(), pressed.get(), off.get(), std::move(callback));
}

}  // namespace

engine::RefPtr<ButtonsLayer> ButtonsLayer::create(std::span<const CardMetaEx> cards,
                                                  ButtonsLayerDelegate* delegate, TableLayerDelegate* tables,
                                                  float durationSeconds, const Options& options) {
    auto layer = engine::makeRef<ButtonsLayer>(delegate, durationSeconds, options);
    // The tables daub their centre cells through `tables` while they are being built, so the
    // delegate can be called before create() has returned the layer to its caller.
    layer->addTableLayers0(cards, tables);
    return layer;
}

ButtonsLayer::ButtonsLayer(ButtonsLayerDelegate* delegate, float durationSeconds, const Options& options)
    : m_delegate(delegate),
      m_options(options),
      m_clock(durationSeconds),
      m_initial_duration(durationSeconds) {
    buildLayout();
}

// Defined here because the header only forward-declares engine::Animation, which the RefPtr
// members have to release.
ButtonsLayer::~ButtonsLayer() = default;

engine::Vec2 ButtonsLayer::historySlot(int slot) {
    // There is no range check: `slot` must be 0 to kHistorySlots - 1.
    return kHistoryPositions[slot];
}

void ButtonsLayer::buildLayout() {
    engine::SpriteFrameCache::shared().addSpriteFramesWithFile("comm/numbers.plist");
    engine::SpriteFrameCache::shared().addSpriteFramesWithFile("comm/bingo_star.plist");
    addChild(engine::SpriteBatchNode::create("comm/numbers.png").get());
    addChild(engine::SpriteBatchNode::create("comm/bingo_star.png").get());

    char background[32];
    // The longest int has 11 characters, so the path needs at most 6 + 11 + 7 characters and the
    // terminator, 25 bytes of the 32.
    std::snprintf(background, sizeof background, "Theme/%d/bg.jpg", m_options.stageId);
    auto bg = engine::Sprite::create(background);
    bg->setPosition(480, 320);
    addChild(bg.get());

    auto bar = engine::Sprite::create("comm/powerup_charing_progress.png");
    // Anchored at its lower left corner, because the fill is shown by narrowing the texture
    // rectangle: the left edge stays put while the right edge moves. The position below subtracts
    // half the size to keep the full bar centred on kChargeBarX and kChargeBarY.
    bar->setAnchorPoint({0, 0});
    // The full size has to be taken before the first showChargeProgress(), which cuts the sprite
    // down to the filled part. Later widths are computed from this stored size.
    m_charge_bar_size = bar->contentSize();
    bar->setPosition(kChargeBarX - m_charge_bar_size.width / 2, kChargeBarY - m_charge_bar_size.height / 2);
    addChild(bar.get(), kBarZ + 1);
    m_charge_bar = bar.get();
    setChargeBarTexture("UI/img_status_charging.png");
    m_charge_progress = 0;
    showChargeProgress();

    auto powerupBg = engine::Sprite::create("comm/powerup_bg.png");
    powerupBg->setPosition(855.5f, 577);
    addChild(powerupBg.get(), kBarZ);
    m_powerup_panel = powerupBg.get();
    auto rest = engine::Sprite::create("comm/powerup_rest_img.png");
    rest->setPosition(904, 615.5f);
    addChild(rest.get(), kBarZ + 1);
    // The callback is optional, and calling an empty std::function throws, so a missing one shows
    // 0.
    const int64_t owned = m_options.powerupsOwned ? m_options.powerupsOwned() : 0;
    auto count = engine::Label::create(Util::int2Str(owned), "Arial", 20);
    count->setColor({0, 0, 0});
    count->setPosition(904 + rest->contentSize().width / 2 + 12, 615.5f);
    addChild(count.get(), kBarZ + 1);
    m_powerup_count = count.get();

    auto rays = engine::Sprite::create("UI/ball_current_bg.png");
    rays->setPosition(473.5f, 576);
    rays->setScale(1.2f);
    addChild(rays.get(), kBarZ);
    rays->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 360).get()).get());

    auto clock = engine::LabelBMFont::create(Util::formatTime(m_initial_duration), "comm/cool.fnt");
    clock->setPosition(kClockX, kClockY);
    addChild(clock.get(), kBarZ);
    m_clock_label = clock.get();

    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    addChild(menu.get(), kMenuZ);
    auto next = tintedButton("UI/btn_next_ball.png", nullptr, [this](engine::MenuItem* item) {
        // The button locks itself before the delegate is told, so a second tap cannot ask for
        // another ball. It comes back through enableNextBallLater(), which both onNextBall0() and
        // onNextBall0Error() reach, so the delegate has to answer with one of them or the button
        // stays off.
        item->setEnabled(false);
        if (m_delegate)
            m_delegate->onTapNextBall();
    });
    next->setPosition(kNextBallX, kNextBallY);
    menu->addItem(next.get());
    m_next_ball = next.get();
    auto use = tintedButton("UI/btn_powerup.png", "UI/btn_powerup_disable.png", [this](engine::MenuItem*) {
        if (m_delegate)
            m_delegate->onTapPowerup();
    });
    use->setPosition(kPowerupX, kPowerupY);
    // Starts disabled; updateCharging0() enables it on CHARGED and disables it again on CHARGING
    // and COOLDOWN.
    use->setEnabled(false);
    menu->addItem(use.get());
    m_powerup = use.get();
    auto home = GameButton::create("UI/btn_home.png", [](engine::MenuItem*) {
        // The round is abandoned: nothing is paid back.
        engine::Director::getInstance()->replaceScene(
            engine::TransitionFadeTR::create(0.6f, SelectLevelSceneLayer::scene().get()).get());
    });
    home->setPosition(kHomeX, kHomeY);
    menu->addItem(home.get());
    m_home = home.get();

    m_gain_time =
        framesAnimation("comm/animations/gaintime/GainTimeAnim_Frame_%d.png", kTimeAnimationFrames, 0.1f);
    m_lose_time =
        framesAnimation("comm/animations/losttime/LoseTimeAnim_Frame_%d.png", kTimeAnimationFrames, 0.1f);
    m_charged =
        framesAnimation("comm/animations/powerup_charged/animate_charged_%d.png", kChargedFrames, 0.1f);
}

void ButtonsLayer::addTableLayers0(std::span<const CardMetaEx> cards, TableLayerDelegate* tables) {
    auto switcher = CardsControlLayer::create(static_cast<int>(cards.size()));
    switcher->setDelegate(this);
    addChild(switcher.get(), kBarZ);
    m_switcher = switcher.get();

    // Holds a reference to each table until the scroll layer has been given the pages. After that,
    // the raw pointers in m_tables rely on the scroll layer keeping its pages.
    std::vector<engine::RefPtr<TableLayer>> owned;
    std::vector<engine::Layer*> pages;
    for (const CardMetaEx& card : cards) {
        auto table = TableLayer::create(tables, m_options.xpPerCell);
        table->addCard0(card);
        // A table enters m_tables after its card is added, so table(card) still returns nullptr
        // during any callback that addCard0() makes for that card.
        m_tables.push_back(table.get());
        pages.push_back(table.get());
        owned.push_back(table);
    }
    auto scroll = ScrollLayer::layerWithLayers(pages, kPageOffset);
    scroll->setDelegate(this);
    scroll->moveToPage(1);
    // Swiping is off; pages change through the card switcher, which calls slide2Card().
    scroll->setTouchEnabled(false);
    addChild(scroll.get(), kTablesZ);
    m_scroll = scroll.get();
}

TableLayer* ButtonsLayer::table(int card) const {
    // Out-of-range cards give nullptr instead of reading past the vector. The paging and powerup
    // code depends on this and checks the result.
    if (card < 0 || card >= static_cast<int>(m_tables.size()))
        return nullptr;
    return m_tables[static_cast<std::size_t>(card)];
}

CardTableView* ButtonsLayer::getTableLayerBy(int card) {
    return table(card);
}

void ButtonsLayer::placeCellPowerup(int card, int cell, const PowerupEx& powerup) {
    if (TableLayer* t = table(card))
        t->placeCellPowerup(card, cell, powerup);
}

// --- paging ---

void ButtonsLayer::slide2Card(int card) {
    m_card_shown = card;
    engine::log("slide to card:%d", card);
    // Cards count from 0 and pages from 1, so card 0 is on page 1 and card 3 on page 4.
    // onMove2Page() takes the 1 off again.
    if (m_scroll)
        m_scroll->moveToPage(card + 1);
}

void ButtonsLayer::onMove2Page(int page) {
    // With a single card there is no other page, so its bingo menu is left as it is.
    if (m_tables.size() < 2)
        return;
    // Turns the bingo menus of all tables off before enabling the shown one, so a bingo can be
    // called just on the visible card, whichever page was shown before.
    for (TableLayer* t : m_tables)
        t->diableBingoMenus();
    if (TableLayer* shown = table(page - 1))
        shown->enableBingoMenus();
}

// --- stage lifecycle ---

void ButtonsLayer::onEnter() {
    engine::Layer::onEnter();
    auto& center = engine::NotificationCenter::getInstance();
    // The observers capture `this`, so onExit() has to remove both under the same names; otherwise
    // a later post would call into a layer that has left the stage.
    center.addObserver(this, kGameStart, [this](engine::Ref*) { onGameStart(); });
    center.addObserver(this, kErrorBingo, [this](engine::Ref*) { onBingoError(); });
}

void ButtonsLayer::onExit() {
    auto& center = engine::NotificationCenter::getInstance();
    center.removeObserver(this, kGameStart);
    center.removeObserver(this, kErrorBingo);
    engine::Layer::onExit();
}

// --- balls ---

void ButtonsLayer::onGameStart() {
    m_current_spot = {kCurrentBallX, kCurrentBallY};
    // Asks for the first ball in the same way as a tap on the button does, so the delegate draws
    // it and answers with onNextBall0().
    if (m_delegate)
        m_delegate->onTapNextBall();
    m_clock.start();
    startClockTick();
}

Ball* ButtonsLayer::currentBall() const {
    // The current ball is found by its tag, not by a stored pointer. While the old ball slides
    // into the history and the new one has not been created yet, no child has the tag and this
    // returns nullptr.
    return dynamic_cast<Ball*>(getChildByTag(kCurrentBallTag));
}

Ball* ButtonsLayer::historyBall(int slot) const {
    // Array order says nothing about age, since freed entries are reused in place; the slot number
    // gives a ball's position.
    for (const HistoryBall& entry : m_history)
        if (entry.ball && entry.slot == slot)
            return entry.ball.get();
    return nullptr;
}

int ButtonsLayer::historySize() const {
    int n = 0;
    for (const HistoryBall& entry : m_history)
        n += entry.ball ? 1 : 0;
    return n;
}

void ButtonsLayer::enableNextBallLater(float delay) {
    scheduleOnce(
        [this](float) {
            if (m_next_ball)
                m_next_ball->setEnabled(true);
        },
        delay, kNextBallKey);
}

void ButtonsLayer::updateBallBar() {
    bool any = false;
    for (HistoryBall& entry : m_history) {
        if (!entry.ball)
            continue;
        any = true;
        Ball* ball = entry.ball.get();
        ball->setScale(0.7f);
        if (entry.slot == 0) {
            // The entry still holds a reference while the ball leaves the node tree; clearing the
            // entry afterwards frees it for the ball that is about to enter slot 4.
            ball->removeFromParent();
            entry = HistoryBall{};
            continue;
        }
        entry.slot -= 1;
        // Stops a shift that is still running, so that two moves do not pull the ball to different
        // slots.
        ball->stopAllActions();
        ball->runAction(
            engine::Spawn::create({engine::MoveTo::create(kShiftSeconds, historySlot(entry.slot)).get(),
                                   engine::RotateBy::create(kShiftSeconds, -360).get()})
                .get());
        // Older balls are fainter: slot 3 gets 7 * 255 / 10 = 178 and slot 0 gets 102. The 204
        // that onNextBall0() sets for slot 4 follows the same formula.
        ball->setOpacity(static_cast<uint8_t>((entry.slot + 4) * 255 / 10));
    }
    // The button comes back once the history has moved along.
    enableNextBallLater(any ? kShiftSeconds + 0.2f : kShiftSeconds);
}

void ButtonsLayer::onNextBall0(int number) {
    // Must run before the current ball is stored: it drops the ball in slot 0 and moves the others
    // down, which leaves slot 4 and at least one array entry free. On the second draw the history
    // is still empty here, so the button returns after 0.6 s instead of 0.8 s.
    updateBallBar();
    Ball* current = currentBall();
    if (current) {
        // Also cuts short an entrance that is still running, in which case its onShowNewBall()
        // callback does not come.
        current->stopAllActions();
        current->runAction(engine::Spawn::create({engine::MoveTo::create(kShiftSeconds, historySlot(4)).get(),
                                                  engine::RotateBy::create(kShiftSeconds, -360).get(),
                                                  engine::ScaleTo::create(0.1f, 0.7f).get()})
                               .get());
        // Gives up the current-ball tag, so that currentBall() finds the new ball once _nextBall()
        // has added it.
        current->setTag(engine::Node::kInvalidTag);
        current->setOpacity(204);
        for (HistoryBall& entry : m_history) {
            if (!entry.ball) {
                entry.ball = current;
                entry.slot = 4;
                break;
            }
        }
        Util::playEffect("music/next");
        // The new number is called out at once, while its ball appears 0.6 s later, when the old
        // one has reached its slot.
        broadcastBallNum(number);
        scheduleOnce([this](float) { _nextBall(); }, kShiftSeconds, kNewBallKey);
        return;
    }
    auto ball = Ball::create(number);
    ball->setPosition(m_current_spot);
    addChild(ball.get(), kBarZ, kCurrentBallTag);
    broadcastBallNum(number);
    ball->setScale(1.5f);
    ball->runAction(engine::Sequence::create(
                        {engine::ScaleTo::create(0.2f, 1.0f).get(), engine::CallFunc::create([this] {
                                                                        if (m_delegate)
                                                                            m_delegate->onShowNewBall();
                                                                    }).get()})
                        .get());
}

void ButtonsLayer::_nextBall() {
    // Asks the delegate for the number when the timer fires, so the delegate must still report the
    // drawn ball 0.6 s after onNextBall0(). Without a delegate the ball is made for -1.
    const int number = m_delegate ? m_delegate->getNumber() : -1;
    auto ball = Ball::create(number);
    ball->setPosition(m_current_spot);
    ball->setScale(2.5f);
    ball->setOpacity(0);
    addChild(ball.get(), kBarZ, kCurrentBallTag);
    ball->runAction(
        engine::Spawn::create({engine::Sequence::create({engine::ScaleTo::create(0.3f, 1.0f).get(),
                                                         engine::CallFunc::create([this] {
                                                             if (m_delegate)
                                                                 m_delegate->onShowNewBall();
                                                         }).get()})
                                   .get(),
                               engine::FadeIn::create(0.2f).get()})
            .get());
}

void ButtonsLayer::broadcastBallNum(int number) {
    // Stops and unloads the previous call-out first, so two numbers are not spoken over each other
    // and the sounds do not pile up in memory.
    if (!m_call_out.empty()) {
        Util::stopEffect(m_call_out_sound);
        Util::unloadEffect(m_call_out);
    }
    if (number < 1 || number > 75) {
        m_call_out.clear();
        m_call_out_sound = 0;
        return;
    }
    char name[16];
    // Fifteen numbers share a letter: 15 gives 14 / 15 = 0 and "music/B15", 16 gives 1 and
    // "music/I16", 75 gives 4 and "music/O75". The range check above keeps the index inside
    // "BINGO".
    std::snprintf(name, sizeof name, "music/%c%d", "BINGO"[(number - 1) / 15], number);
    m_call_out = name;
    m_call_out_sound = Util::playEffect(m_call_out);
}

void ButtonsLayer::replayCurrentBall(int number) {
    broadcastBallNum(number);
}

void ButtonsLayer::onNextBall0Error() {
    // No ball is coming, so there is no shift to wait for and the button returns after half a
    // second.
    enableNextBallLater(0.5f);
    Util::unloadEffect("music/match_error");
    Util::playEffect("music/match_error");
    onBingoError();
}

// --- clock ---

void ButtonsLayer::startClockTick() {
    m_tick_scheduled = true;
    schedule([this](float) { _updateClock(); }, RoundClock::kTickInterval, kClockKey);
}

void ButtonsLayer::playLast10() {
    m_last10_sound = Util::playEffect("music/last10");
    m_last10_sound_playing = true;
}

void ButtonsLayer::stopLast10() {
    if (m_last10_sound_playing) {
        Util::stopEffect(m_last10_sound);
        m_last10_sound_playing = false;
    }
}

void ButtonsLayer::applyClockCues(const RoundClock::Cues& cues) {
    // Stopping comes before playing because playLast10() overwrites the sound handle. In the other
    // order, cues asking for both would silence the warning that had just begun.
    if (cues.stopLast10)
        stopLast10();
    if (cues.playLast10)
        playLast10();
    if (cues.playLast15)
        Util::playEffect("music/last15");
}

void ButtonsLayer::showClock() {
    if (!m_clock_label)
        return;
    // The text changes once a second; ticks come twice as often.
    std::string text = Util::formatTime(m_clock.remaining());
    if (text != m_clock_label->string())
        m_clock_label->setString(text);
}

void ButtonsLayer::_updateClock() {
    // Lets the timer end itself when the clock was stopped by some other route than pauseTimer().
    if (!m_clock.running()) {
        unschedule(kClockKey);
        m_tick_scheduled = false;
        return;
    }
    const RoundClock::Cues cues = m_clock.tick();
    // A warning that starts on this tick is not the one the end stops.
    if (cues.ranOut) {
        if (cues.playLast10)
            playLast10();
        if (cues.playLast15)
            Util::playEffect("music/last15");
        stopLast10();
        unschedule(kClockKey);
        m_tick_scheduled = false;
        showClock();
        // Told last, after the tick is unscheduled and the label redrawn, so that a resumeTimer()
        // made from inside the delegate starts a tick that nothing here cancels again.
        if (m_delegate)
            m_delegate->onNoTimeLeft();
        return;
    }
    applyClockCues(cues);
    showClock();
}

void ButtonsLayer::pauseTimer() {
    m_clock.pause();
    unschedule(kClockKey);
    m_tick_scheduled = false;
    // The cards cannot be switched while the round is paused; resumeTimer() gives the slider back.
    if (m_switcher)
        m_switcher->setSliderEnable(false);
}

void ButtonsLayer::resumeTimer() {
    m_clock.resume();
    startClockTick();
    if (m_switcher)
        m_switcher->setSliderEnable(true);
}

void ButtonsLayer::updateClockUI() {
    engine::log("new duration:%f", static_cast<double>(m_clock.remaining()));
    showClock();
}

void ButtonsLayer::addTime(float seconds) {
    // Changes the clock but not the label. The new time shows at the next tick, or at once if the
    // caller follows with updateClockUI().
    m_clock.addTime(seconds);
}

void ButtonsLayer::replayLast10effect() {
    if (m_clock.replayLast10())
        playLast10();
}

void ButtonsLayer::playTimeAnimation(engine::Animation* animation) {
    // An animation without frames is skipped, since front() on an empty list is undefined.
    // Otherwise the sprite starts on the first frame and removes itself after the last.
    if (!animation || animation->frames().empty())
        return;
    auto sprite = engine::Sprite::createWithSpriteFrame(animation->frames().front().get());
    sprite->setPosition(kClockX + kAnimationOffsetX, kClockY);
    sprite->setScale(1.5f);
    addChild(sprite.get(), kBarZ + 1);
    sprite->runAction(engine::Sequence::create(
                          {engine::Animate::create(animation).get(), engine::RemoveSelf::create().get()})
                          .get());
}

void ButtonsLayer::addExtraTime(float seconds) {
    addTime(seconds);
    playTimeAnimation(m_gain_time.get());
}

void ButtonsLayer::onBingoError() {
    applyClockCues(m_clock.penalty());
    playTimeAnimation(m_lose_time.get());
}

// --- powerup charge ---

void ButtonsLayer::setChargeBarTexture(const char* picture) {
    auto source = engine::Sprite::create(picture);
    // If the picture gave no texture, the bar keeps its old one. The visible part is set again
    // afterwards, so a new texture is cut to the current progress as well.
    if (source->texture())
        m_charge_bar->setTexture(source->texture());
    showChargeProgress();
}

void ButtonsLayer::showChargeProgress() {
    if (!m_charge_bar)
        return;
    m_charge_bar->setTextureRect(
        engine::Rect(0, 0, m_charge_bar_size.width * m_charge_progress, m_charge_bar_size.height));
}

void ButtonsLayer::startProgressUpdate() {
    // updateCharging0() calls this on several status changes, but the timer is started once and
    // then keeps running; _updatePowerupProgress() reads the latest status and count by itself.
    if (m_progress_scheduled)
        return;
    m_progress_scheduled = true;
    schedule([this](float) { _updatePowerupProgress(); }, kProgressKey);
}

void ButtonsLayer::_updatePowerupProgress() {
    if (m_cChargeStatus == CHARGING || m_cChargeStatus == CHARGED || m_cChargeStatus == CHARGED_WAITING) {
        // Three counts fill the bar: with a count of 1 it climbs in steps of 0.01 to 0.33 and
        // waits there. Above the target it drops at once instead of sliding.
        const float target = static_cast<float>(m_charge_count) / 3.0f;
        if (m_charge_progress > target)
            m_charge_progress = target;
        else if (m_charge_progress < target)
            m_charge_progress = std::min(target, m_charge_progress + kProgressStep);
    } else if (m_cChargeStatus == COOLDOWN) {
        // A cooldown drains from a count of 2, so a count of 1 slides the bar down to 0.5 and 0
        // empties it. A target above the current fill leaves the bar unchanged.
        const float target = static_cast<float>(m_charge_count) / 2.0f;
        if (m_charge_progress > target)
            m_charge_progress = std::max(target, m_charge_progress - kProgressStep);
    }
    // Keeps the width within the bar if the count goes beyond its expected range, such as 4 / 3
    // while charging.
    m_charge_progress = std::clamp(m_charge_progress, 0.0f, 1.0f);
    showChargeProgress();
}

void ButtonsLayer::updatePowerupIndicator(POWERUP_ITEM_TYPE type) {
    // Removes the old picture first, so a type without one leaves the spot empty instead of
    // showing the previous powerup.
    removeChildByTag(kIndicatorTag);
    // The diamond is the bonus pool's, never a charged powerup: the indicator has no picture for it.
    const char* picture = type == POWERUP_DIAMOND ? nullptr : powerupPicture(type);
    if (picture == nullptr)
        return;
    auto indicator = engine::Sprite::create(picture);
    indicator->setPosition(kIndicatorX, kIndicatorY);
    addChild(indicator.get(), kMenuZ + 1, kIndicatorTag);
}

void ButtonsLayer::updateCharging0(CharingStatus status, int count, std::span<const PowerupEx> charged) {
    m_cChargeStatus = status;
    m_charge_count = count;
    engine::log("m_cChargeStatus:%d", static_cast<int>(status));
    switch (status) {
        case CHARGING:
            setChargeBarTexture("UI/img_status_charging.png");
            m_powerup->setEnabled(false);
            startProgressUpdate();
            break;
        case CHARGED: {
            setChargeBarTexture("UI/img_status_charged.png");
            Util::playEffect("music/powerup_charged");
            if (!charged.empty())
                updatePowerupIndicator(charged.front().type);
            // CHARGED can arrive while an earlier glow is still up; that one is removed so two
            // loops do not run on top of each other.
            if (m_charged_animation)
                m_charged_animation->removeFromParent();
            m_charged_animation = nullptr;
            if (m_charged && !m_charged->frames().empty()) {
                auto glow = engine::Sprite::createWithSpriteFrame(m_charged->frames().front().get());
                glow->setPosition(855.5f, 577);
                glow->setScaleX(1.5f);
                addChild(glow.get(), kMenuZ);
                glow->runAction(
                    engine::RepeatForever::create(engine::Animate::create(m_charged.get()).get()).get());
                m_charged_animation = glow.get();
            }
            m_powerup->setEnabled(true);
            startProgressUpdate();
            scheduleOnce([this](float) { prepareShowPowerupTips(); }, 3.0f, kHintKey);
            break;
        }
        case COOLDOWN:
            setChargeBarTexture("UI/img_status_cooldown.png");
            m_powerup->setEnabled(false);
            startProgressUpdate();
            break;
        case CHARGED_WAITING:
        // Neither status touches the button, the texture or the decorations. With CHARGED_WAITING
        // the bar still moves towards its count, and with NO_POWERUP it stands still.
        case NO_POWERUP:
            break;
    }
}

void ButtonsLayer::prepareShowPowerupTips() {
    // Three seconds have passed since the charge, so the status is checked again: the hint is for
    // a powerup still waiting to be used, and one hint at a time is enough.
    if (m_cChargeStatus != CHARGED || m_powerup_hint)
        return;
    auto hint = engine::Sprite::create("UI/img_powerup_tips.png");
    hint->setPosition(817, 495);
    addChild(hint.get(), kMenuZ);
    hint->runAction(engine::RepeatForever::create(
                        engine::Sequence::create({engine::MoveTo::create(1.0f, {834, 519}).get(),
                                                  engine::MoveTo::create(1.0f, {817, 495}).get()})
                            .get())
                        .get());
    m_powerup_hint = hint.get();
}

void ButtonsLayer::removeChargedDecorations() {
    removeChildByTag(kIndicatorTag);
    if (m_charged_animation)
        m_charged_animation->removeFromParent();
    m_charged_animation = nullptr;
    if (m_powerup_hint)
        m_powerup_hint->removeFromParent();
    m_powerup_hint = nullptr;
    // Cancels a hint that is still pending, so using the powerup within the 3 s does not bring the
    // tip up afterwards.
    unschedule(kHintKey);
}

void ButtonsLayer::onTapBtnPowerup0() {
    // The count is read at this moment, so the player's stock must already be reduced when this is
    // called for the label to show the new number.
    if (m_powerup_count && m_options.powerupsOwned)
        m_powerup_count->setString(Util::int2Str(m_options.powerupsOwned()));
    Util::playEffect("music/use_powerup");
    removeChargedDecorations();
}
