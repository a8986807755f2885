/*
 * Shows a stage's bonus pool during a round: a row of diamonds, the pot and a countdown. A claimed
 * diamond is booked at once through PlayerActions, and the animations then catch up with the saved
 * state while the delegate holds the round. The first diamond passes through a confirm dialog,
 * later ones fly straight to their slot, and the last also leads to the payout. A keyed timer
 * refreshes the countdown, asks for the network time when it is stale, and resets a pool that has
 * run out.
 */
#include "lobby/BonusPoolLayer.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/GameApplication.h"
#include "app/Util.h"
#include "data/DataCenterEx.h"
#include "data/PlayerActions.h"
#include "engine/core/Actions.h"
#include "engine/services/HttpTypes.h"
#include "engine/services/Log.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/LayerColor.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "lobby/BonusTime.h"
#include "lobby/NetworkTime.h"
#include "widgets/GameButton.h"
#include "widgets/LayerDialog.h"
#include "widgets/PopupBox.h"

namespace {

// The countdown and the payout have separate keys, so stopping the countdown leaves a scheduled
// payout in place.
constexpr const char* kTimerKey = "bonus_pool_timer";
constexpr const char* kPayoutKey = "bonus_pool_payout";
constexpr const char* kUnclaimed = "UI/img_diamond_unclaimed.png";
constexpr const char* kClaimed = "UI/img_diamond_claimed.png";
constexpr const char* kFlyingDiamond = "UI/img_diamond_claimed_s.png";
const engine::Vec2 kScreenCentre{480, 320};

void showWholePicture(engine::Sprite& sprite, const char* path) {
    engine::Texture2D* texture = engine::TextureCache::shared().addImage(path);
    sprite.setTexture(texture);
}

}  // namespace

engine::RefPtr<BonusPoolLayer> BonusPoolLayer::create(int stageId) {
    return create(stageId, *DataCenterEx::sharedCenter());
}

engine::RefPtr<BonusPoolLayer> BonusPoolLayer::create(int stageId, DataCenterEx& center) {
    auto layer = engine::makeRef<BonusPoolLayer>(stageId, center);
    if (!layer->init()) {
        return nullptr;
    }
    return layer;
}

// The returned pointer does not own the layer: the local reference ends here and the parent's
// child list keeps it. The delegate is held by address, so it must outlive its use by the layer.
BonusPoolLayer* BonusPoolLayer::addTo(engine::Layer& layer, int stageId, BonusPoolLayerDelegate& delegate) {
    engine::RefPtr<BonusPoolLayer> pool = create(stageId);
    if (!pool) {
        return nullptr;
    }
    pool->setDelegate(&delegate);
    layer.addChild(pool.get());
    return pool.get();
}

BonusPoolLayer::BonusPoolLayer(int stageId, DataCenterEx& center) : m_stage(stageId), m_center(center) {}

bool BonusPoolLayer::init() {
    auto panel = engine::Sprite::create("UI/img_bp_game.png");
    panel->setPosition(246.5f, 574.5f);
    addChild(panel.get());

    // Slots stand 33 apart, from x 244 for the first to 310 for the third. The stored pointers are
    // borrowed from the child list.
    for (int i = 0; i < kDiamonds; ++i) {
        auto slot = engine::Sprite::create(kUnclaimed);
        slot->setPosition(244.0f + 33.0f * static_cast<float>(i), 573);
        addChild(slot.get());
        m_diamonds[static_cast<size_t>(i)] = slot.get();
    }

    // Diamonds claimed before this layer was built are shown again from the saved count.
    updateDiamondIndicator(m_center.getBonusPoolClaimedCount(m_stage));

    auto timer = engine::LabelBMFont::create("loading...", "UI/bonus_time.fnt");
    timer->setScale(0.5f);
    timer->setPosition(252.5f, 535);
    addChild(timer.get());
    m_timer_label = timer.get();
    _resumeTimer();

    char amount[32];
    std::snprintf(amount, sizeof amount, "%d", m_center.getBonusPoolBonus(m_stage));
    auto amountLabel = engine::LabelBMFont::create(amount, "UI/bonus_coins.fnt");
    amountLabel->setScale(0.5f);
    amountLabel->setPosition(172.5f, 571.5f);
    addChild(amountLabel.get());
    m_amount_label = amountLabel.get();
    return true;
}

void BonusPoolLayer::onExit() {
    // The round can end while the fifth diamond is still on its way: its pot is the player's all the same.
    if (m_payout_pending) {
        payOutFullPool();
    }
    engine::Layer::onExit();
}

// Counts slots by comparing texture pointers, which works because updateDiamondIndicator takes its
// textures from the same shared cache. If the claimed picture is not in the cache, the count is 0.
int BonusPoolLayer::claimedSlotsShown() const {
    engine::Texture2D* claimed = engine::TextureCache::shared().textureForKey(kClaimed);
    return static_cast<int>(std::count_if(
        m_diamonds.begin(), m_diamonds.end(),
        [claimed](engine::Sprite* slot) { return claimed != nullptr && slot->texture() == claimed; }));
}

bool BonusPoolLayer::isTimerRunning() const {
    return isScheduled(kTimerKey);
}

// Redraws the whole row from n, so it can fill or clear: 3 marks slots 0 to 2 as claimed, 0
// empties them all.
void BonusPoolLayer::updateDiamondIndicator(int n) {
    for (int i = 0; i < kDiamonds; ++i) {
        showWholePicture(*m_diamonds[static_cast<size_t>(i)], i < n ? kClaimed : kUnclaimed);
    }
}

void BonusPoolLayer::_updateBonusCoins(int64_t amount) {
    // The longest 64-bit value has 20 characters with its sign, so it fits with its terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(amount));
    m_amount_label->setString(text);
}

// Here coins is the new amount to show, not the increase. The label changes at once, while a coin
// and a "1" rise from 50 below it to 5 above, fading for 0.6 seconds.
void BonusPoolLayer::updateBonusCoins(int coins) {
    _updateBonusCoins(coins);
    const engine::Vec2 p = m_amount_label->position();
    const engine::Vec2 from{p.x, p.y - 50};
    const engine::Vec2 to{p.x, p.y + 5};

    auto coin = engine::Sprite::create("UI/img_bp_coin.png");
    // The opposite anchors put the coin to the left and the digit to the right of one shared
    // point, so both can use the same path.
    coin->setAnchorPoint({1, 0.5f});
    auto one = engine::LabelBMFont::create("1", "UI/bonus_coins.fnt");
    one->setAnchorPoint({0, 0.5f});
    one->setScale(0.5f);
    for (engine::Node* node :
         {static_cast<engine::Node*>(coin.get()), static_cast<engine::Node*>(one.get())}) {
        node->setPosition(from);
        addChild(node);
        // Fade and move run side by side; RemoveSelf follows the move, so the two nodes do not
        // pile up with each call.
        node->runAction(
            engine::Spawn::create({engine::FadeOut::create(0.6f).get(),
                                   engine::Sequence::create({engine::MoveTo::create(0.6f, to).get(),
                                                             engine::RemoveSelf::create().get()})
                                       .get()})
                .get());
    }
}

// One tick of the countdown. The order of the tests matters: an untouched pool needs no clock, and
// a stale clock must not decide whether a pool has run out.
void BonusPoolLayer::_updateBPTimer(float /*dt*/) {
    const int32_t claimed = m_center.getBonusPoolClaimedCount(m_stage);
    if (claimed == 0) {
        m_timer_label->setString("00:00:00");
        return;
    }
    // Ticking stops until the reply arrives. The in-flight flag is still needed, because a payout
    // can restart the timer while a request is open, and the next tick would send a second one.
    if (GameApplication::needRefreshTime) {
        m_timer_label->setString("loading...");
        unschedule(kTimerKey);
        if (!m_request_in_flight) {
            m_request_in_flight = true;
            NetworkTime::request(
                this, [this](const engine::HttpResponse& response) { repsonedCallBack(this, response); });
        }
        return;
    }
    // The time left counts from the first diamond, whose claim stored the start time.
    const int32_t left = BonusTime::remaining(m_center.getBonusPoolLastTime(m_stage),
                                              DataCenterEx::currentServerTime(), BonusTime::kPoolOpenSeconds);
    if (left > 0) {
        m_timer_label->setString(BonusTime::hhmmss(left));
        return;
    }
    // The time ran out before the pool was full. The pool is reset without a payout from here,
    // then the row and the pot are redrawn from the new state. The timer stays scheduled.
    engine::log(">> bonus time end, and claimed count:%d", claimed);
    m_center.resetBonusPool(m_stage);
    updateDiamondIndicator(0);
    _updateBonusCoins(m_center.getBonusPoolBonus(m_stage));
    m_timer_label->setString("00:00:00");
}

// Clears the flag before anything else so that a later tick may ask again. The countdown stays off
// while a full pool awaits its payout, which restarts it itself.
void BonusPoolLayer::repsonedCallBack(engine::Node* /*node*/, const engine::HttpResponse& response) {
    m_request_in_flight = false;
    NetworkTime::applyReply(response);
    // Whatever the reply: while the time is still stale the next tick asks again.
    if (!m_paused_for_full_pool) {
        _resumeTimer();
    }
}

void BonusPoolLayer::_pauseTimer() {
    unschedule(kTimerKey);
}

// Callers need not know whether the timer runs: the key check keeps a second call from scheduling
// it again.
void BonusPoolLayer::_resumeTimer() {
    if (!isScheduled(kTimerKey)) {
        schedule([this](float dt) { _updateBPTimer(dt); }, kTimerInterval, kTimerKey);
    }
}

// Takes count as the total claimed so far, including this diamond. The round stays paused from
// here until the diamond lands in its slot.
void BonusPoolLayer::onClaimedDiamoind(engine::Vec2 point, int count) {
    // The count is saved and later selects a slot, so it is kept in range: 0 becomes 1 and
    // anything above kDiamonds becomes kDiamonds.
    count = std::clamp(count, 1, kDiamonds);
    Util::playEffect("music/bonus_pool");
    if (m_delegate) {
        m_delegate->pauseRound();
    }
    // With the last diamond the countdown must stop, or a tick could find the time used up and
    // reset the pool before its pot is paid.
    if (count == kDiamonds) {
        m_paused_for_full_pool = true;
        _pauseTimer();
    }
    m_claiming = count;
    m_claim_point = point;
    // Booked before any animation starts, so leaving the round while the diamond flies does not
    // lose it.
    PlayerActions::claimPoolDiamond(m_center, m_stage, count, DataCenterEx::currentServerTime());
    if (count == kDiamonds) {
        // From here until the payout, onExit has to pay the pot if the layer goes away.
        m_payout_pending = true;
    }
    if (count == 1) {
        _displayBonusPoolAnimation0();
    } else {
        _displayBonusPoolAnimation();
    }
}

// Builds the diamond on an overlay of its own and returns the overlay. Callers find the diamond by
// tag 1 and dismiss the overlay when their animation ends.
LayerDialog* BonusPoolLayer::addFlyingDiamond(engine::Vec2 at, float scale) {
    auto overlay = LayerDialog::create();
    addChild(overlay.get());

    auto diamond = engine::Sprite::create(kFlyingDiamond);
    diamond->setPosition(at);
    diamond->setScale(scale);
    diamond->setTag(1);
    overlay->addChild(diamond.get());

    const engine::Size size = diamond->contentSize();
    const engine::Vec2 centre{size.width / 2, size.height / 2};
    auto glow = engine::Sprite::create("UI/img_shadow.png");
    glow->setBlendFunc(engine::BlendFunc::additive());
    glow->setScale(0.3f);
    glow->setPosition(centre);
    glow->runAction(engine::RepeatForever::create(engine::RotateBy::create(6.0f, 360).get()).get());
    // Glow and shine are children of the diamond, so they move and scale with it. The shine is
    // added after the glow to lie over it.
    diamond->addChild(glow.get());
    auto shine = engine::Sprite::create(kFlyingDiamond);
    shine->setPosition(centre);
    diamond->addChild(shine.get());
    return overlay.get();
}

// Turns a count starting at 1 into an index starting at 0: a count of 3 gives slot 2. The clamp
// keeps a count of 0 on the first slot.
engine::Vec2 BonusPoolLayer::slotPosition(int claimedCount) const {
    const int slot = std::clamp(claimedCount - 1, 0, kDiamonds - 1);
    return m_diamonds[static_cast<size_t>(slot)]->position();
}

// First diamond, first half: it grows to three times its size while moving to the centre, both in
// 0.5 seconds, and then the dialog opens. Dismissal comes last because this sequence runs on a
// node inside the overlay.
void BonusPoolLayer::_displayBonusPoolAnimation0() {
    LayerDialog* overlay = addFlyingDiamond(m_claim_point, 1.0f);
    engine::Node* diamond = overlay->getChildByTag(1);
    diamond->runAction(engine::ScaleBy::create(0.5f, 3.0f).get());
    diamond->runAction(
        engine::Sequence::create({engine::MoveTo::create(0.5f, kScreenCentre).get(),
                                  engine::CallFunc::create([this] { showConfirmDialog(); }).get(),
                                  engine::CallFunc::create([overlay] { overlay->dismiss(); }).get()})
            .get());
}

// Second half, after the start button: a new diamond begins at the centre with scale 3, just as
// the first half ended, and shrinks into its slot.
void BonusPoolLayer::_displayBonusPoolAnimation1() {
    LayerDialog* overlay = addFlyingDiamond(kScreenCentre, 3.0f);
    engine::Node* diamond = overlay->getChildByTag(1);
    diamond->runAction(engine::ScaleTo::create(1.0f, 0.5f).get());
    diamond->runAction(
        engine::Sequence::create(
            {engine::MoveTo::create(1.0f, slotPosition(m_claiming)).get(),
             engine::CallFunc::create([this] { _updateDiamondIndicatorWhileClaiming(); }).get(),
             engine::CallFunc::create([overlay] { overlay->dismiss(); }).get()})
            .get());
}

// Joins both halves without a dialog. The scaling and moving sequences both run 0.5 + 0.5 + 1.0 =
// 2 seconds; change the steps in one and the diamond no longer lands at its final size.
void BonusPoolLayer::_displayBonusPoolAnimation() {
    LayerDialog* overlay = addFlyingDiamond(m_claim_point, 1.0f);
    engine::Node* diamond = overlay->getChildByTag(1);
    diamond->runAction(engine::Sequence::create({engine::ScaleBy::create(0.5f, 3.0f).get(),
                                                 engine::DelayTime::create(0.5f).get(),
                                                 engine::ScaleTo::create(1.0f, 0.5f).get()})
                           .get());
    diamond->runAction(
        engine::Sequence::create(
            {engine::MoveTo::create(0.5f, kScreenCentre).get(), engine::DelayTime::create(0.5f).get(),
             engine::MoveTo::create(1.0f, slotPosition(m_claiming)).get(),
             engine::CallFunc::create([this] { _updateDiamondIndicatorWhileClaiming(); }).get(),
             engine::CallFunc::create([overlay] { overlay->dismiss(); }).get()})
            .get());
}

// The round stays paused while this dialog is open, as only the landing diamond resumes it. The
// stored dialog pointer also marks the dialog as open for onTapStartButton.
void BonusPoolLayer::showConfirmDialog() {
    auto dialog = LayerDialog::create();
    auto shade = engine::LayerColor::create({100, 100, 100, 100});
    dialog->addChild(shade.get());
    auto panel = engine::Sprite::create("UI/img_bp_bg.png");
    panel->setPosition(485.5f, 326);
    dialog->addChild(panel.get());
    auto start = GameButton::create("UI/btn_bp_start.png", [this](engine::MenuItem*) { onTapStartButton(); });
    start->setPosition(490.5f, 163.5f);
    dialog->addMenuItem(start.get());
    addChild(dialog.get());
    m_confirm_dialog = dialog.get();
    m_start_button = start.get();
    PopupBox::popIn(*dialog);
}

void BonusPoolLayer::onTapStartButton() {
    // The button has played the click; one tap only, even while the dialog shrinks.
    if (!m_confirm_dialog) {
        return;
    }
    _startBonusPool();
}

// Clears the members before the dialog starts to shrink, so a second tap finds no dialog. The
// local copy is kept to remove it once the shrinking is done; the diamond sets off without waiting
// for that.
void BonusPoolLayer::_startBonusPool() {
    LayerDialog* dialog = m_confirm_dialog;
    m_confirm_dialog = nullptr;
    m_start_button = nullptr;
    PopupBox::popOut(*dialog, [dialog] { dialog->removeFromParentAndCleanup(true); });
    _displayBonusPoolAnimation1();
}

// Runs when a diamond reaches its slot, the end of both animation paths. The round resumes here,
// so after the last diamond it is already running during the second before the payout.
void BonusPoolLayer::_updateDiamondIndicatorWhileClaiming() {
    if (m_delegate) {
        m_delegate->resumeRound();
    }
    updateDiamondIndicator(m_claiming);
    if (m_claiming == kDiamonds) {
        scheduleOnce([this](float) { _resetBonusPoolWhilePoolFull(); }, 1.0f, kPayoutKey);
    }
}

// The payout comes first because the amount label then reads the pot of the reset pool. Clearing
// the flag lets network replies restart the countdown again.
void BonusPoolLayer::_resetBonusPoolWhilePoolFull() {
    Util::playEffect("music/cash");
    payOutFullPool();
    updateDiamondIndicator(0);
    _updateBonusCoins(m_center.getBonusPoolBonus(m_stage));
    m_paused_for_full_pool = false;
    _resumeTimer();
}

// Shared by the scheduled payout and onExit. The pending mark is cleared here, so leaving after
// the scheduled payout does not pay a second time.
void BonusPoolLayer::payOutFullPool() {
    m_payout_pending = false;
    // The pot and the emptied pool land together or not at all.
    const int32_t pot = PlayerActions::payOutFullPool(m_center, m_stage);
    engine::log("bonus pool %d: full, %d coins paid", m_stage, pot);
}
