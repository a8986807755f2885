/*
 * Draws the bar with credits, coins, power-ups and the player's level and XP, and opens the store
 * at the page for the counter tapped. The constructor fills it from the shared DataCenterEx. The
 * update...By methods then only animate what is shown: countUp schedules tick, and tick hands over
 * to stopCounting at the target. _updateAllInfo ends such counting and puts the stored totals on
 * the three wallet labels, so the data must be booked before it runs. While on the stage the layer
 * is also the payment observer.
 */
#include "widgets/TitleLayer.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>

#include "data/DataCenterEx.h"
#include "data/PlayerActions.h"
#include "engine/core/Actions.h"
#include "engine/services/Log.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"
#include "store/StoreLayer.h"
#include "widgets/GameButton.h"

namespace {

constexpr const char* kFont = "Arial";
constexpr const char* kXpBarSchedule = "xp_bar";
constexpr int kPulseTag = 71;

// 32 bytes hold the longest value, 19 digits with a sign and the terminator.
std::string amountText(int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    return text;
}

// The number a counter shows; text that is not a number reads as 0.
constexpr engine::Color3B kXpInk{0, 0, 0};

// The label itself is the record of what is on screen; countUp and updateXpBy start from it, not
// from the stored total.
int64_t shownValue(const engine::Label* label) {
    return std::strtoll(label->string().c_str(), nullptr, 10);
}

engine::Label* addLabel(engine::Node* parent, int64_t value, float size, engine::Vec2 at) {
    auto label = engine::Label::create(amountText(value), kFont, size);
    label->setPosition(at);
    parent->addChild(label.get());
    return label.get();
}

// Grows and returns to normal size, each half taking `seconds`. The tag lets a new pulse replace
// one still running, so two scalings never pull at the same node.
void pulse(engine::Node* node, float scale, float seconds) {
    node->stopActionByTag(kPulseTag);
    auto action = engine::Sequence::create(
        {engine::ScaleTo::create(seconds, scale).get(), engine::ScaleTo::create(seconds, 1.0f).get()});
    action->setTag(kPulseTag);
    node->runAction(action.get());
}

}  // namespace

engine::RefPtr<TitleLayer> TitleLayer::create() {
    return engine::makeRef<TitleLayer>();
}

TitleLayer::TitleLayer() {
    PlatformAPI::setPaymentObserver(this);
    const DataCenterEx& center = *DataCenterEx::sharedCenter();

    auto bar = engine::Sprite::create("UI/title.png");
    bar->setPosition(447, 603);
    addChild(bar.get());

    auto credits = GameButton::create("UI/btn_add.png", [this](engine::MenuItem*) { menuBAddCallback(); });
    credits->setPosition(187, 600);
    auto coins = GameButton::create("UI/btn_add.png", [this](engine::MenuItem*) { menuCoinAddCallback(); });
    coins->setPosition(405, 600);
    auto powerups =
        GameButton::create("UI/btn_add.png", [this](engine::MenuItem*) { menuPowerAddCallback(); });
    powerups->setPosition(627, 600);
    auto menu = engine::Menu::create({credits.get(), coins.get(), powerups.get()});
    menu->setPosition(0, 0);
    addChild(menu.get());

    // The labels and the XP bar are added after the store, so its z-order of 10 is what keeps it
    // above them.
    auto store = StoreLayer::create();
    addChild(store.get(), 10);
    m_store = store.get();

    m_credit.label = addLabel(this, center.getCreditCount(), 30, {108.5f, 600});
    m_coin.label = addLabel(this, center.getCoinsCount(), 30, {326.5f, 600});
    m_powerup.label = addLabel(this, center.getPowerupCount(), 30, {548.5f, 600});
    m_xp.label = addLabel(this, center.getXpCount(), 20, {803.5f, 612});
    // Black, as the level label: white did not read on the light XP track of the bar.
    m_xp.label->setColor(kXpInk);

    // getLevel counts from 0 and the label from 1: a result of 4 shows as 5, and the bar then runs
    // between table entries 5 and 6.
    const int level = center.getLevel(center.getXpCount());
    m_levelLabel = addLabel(this, level + 1, 20, {693, 601});
    m_levelLabel->setColor({0, 0, 0});

    auto xpBar = engine::Sprite::create("UI/img_xp_bar.png");
    m_xpBarWidth = xpBar->contentSize().width;
    m_xpBarHeight = xpBar->contentSize().height;
    // Anchored at its left end, so cropping shortens it from the right. A 200-point picture starts
    // at x 702.5 and at fraction 0.25 shows its first 50 points.
    xpBar->setAnchorPoint({0, 0});
    xpBar->setPosition(802.5f - m_xpBarWidth / 2, 591 - m_xpBarHeight / 2);
    addChild(xpBar.get());
    m_xpBar = xpBar.get();
    int64_t low = 0;
    int64_t high = 0;
    // Stays full when either table entry is absent or the span is not positive, which also rules
    // out dividing by zero.
    float fraction = 1.0f;
    if (threshold(level + 1, &low) && threshold(level + 2, &high) && high > low) {
        // Single precision on 32-bit differences, as the bar has always been drawn.
        fraction = static_cast<float>(static_cast<int32_t>(center.getXpCount() - low)) /
                   static_cast<float>(static_cast<int32_t>(high - low));
    }
    m_shownXpFraction = m_targetXpFraction = std::clamp(fraction, 0.0f, 1.0f);
    drawXpBar(m_shownXpFraction);

    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(false);
    setTouchEnabled(true);
}

// Covers a bar that was created but never left a stage. Only its own registration is cleared, so a
// newer bar keeps hearing of purchases.
TitleLayer::~TitleLayer() {
    if (PlatformAPI::getPaymentObserver() == this) {
        PlatformAPI::setPaymentObserver(nullptr);
    }
}

void TitleLayer::onEnter() {
    engine::Layer::onEnter();
    // The bar on the stage is the one that hears of purchases (the newest, when scenes change).
    PlatformAPI::setPaymentObserver(this);
}

void TitleLayer::onExit() {
    // A purchase reported after the bar has gone must not reach it.
    if (PlatformAPI::getPaymentObserver() == this) {
        PlatformAPI::setPaymentObserver(nullptr);
    }
    engine::Layer::onExit();
}

// False means the table has no entry for the level, and *value is then left as it was.
bool TitleLayer::threshold(int level, int64_t* value) const {
    const DataCenterEx& center = *DataCenterEx::sharedCenter();
    const auto found = center.m_xp_levels.find(level);
    if (found == center.m_xp_levels.end()) {
        return false;
    }
    *value = found->second;
    return true;
}

// Moves the credit counter; the coin counter belongs to updateMoneyBy. Neither writes to the data
// center, so booking the amount is up to the caller.
UpdaterConfig TitleLayer::updateCoinsBy(long long amount) {
    return countUp(m_credit, amount);
}

UpdaterConfig TitleLayer::updateMoneyBy(long long amount) {
    return countUp(m_coin, amount);
}

UpdaterConfig TitleLayer::updatePowerupsBy(long long amount) {
    return countUp(m_powerup, amount);
}

UpdaterConfig TitleLayer::updateXpBy(long long amount) {
    // The bar moves on from the XP it shows (the wallet's, unless a result was booked while counting).
    const int64_t shownXp = shownValue(m_xp.label);
    const UpdaterConfig config = countUp(m_xp, amount);
    if (amount <= 0) {
        return config;
    }
    const DataCenterEx& center = *DataCenterEx::sharedCenter();
    const int64_t newXp = shownXp + amount;
    const int level = center.getLevel(shownXp);
    // A big win can cross several levels at once: the bar lands on the level the XP reaches, the one
    // the level-up reveal announces.
    const int newLevel = center.getLevel(newXp);
    if (newLevel > level) {
        m_levelLabel->setString(amountText(newLevel + 1));
        pulse(m_levelLabel, 1.2f, 0.5f);
        m_shownXpFraction = 0;
        drawXpBar(0);
    }
    // With entries 100 and 300, reaching 150 XP gives (150 - 100) / 200 = 0.25.
    int64_t low = 0;
    int64_t high = 0;
    if (threshold(newLevel + 1, &low) && threshold(newLevel + 2, &high) && high > low) {
        m_targetXpFraction =
            std::clamp(static_cast<float>(newXp - low) / static_cast<float>(high - low), 0.0f, 1.0f);
    } else {
        m_targetXpFraction = 1.0f;  // past the table: the bar fills
    }
    // Each call adds 0.01, so filling from 0 to 0.25 takes about 25 calls. The step that would
    // overshoot lands exactly on the target and ends the schedule.
    schedule(
        [this](float) {
            const float next = m_shownXpFraction + 0.01f;
            if (next > m_targetXpFraction) {
                m_shownXpFraction = m_targetXpFraction;
                drawXpBar(m_shownXpFraction);
                unschedule(kXpBarSchedule);
                return;
            }
            m_shownXpFraction = next;
            drawXpBar(next);
        },
        kXpBarSchedule);
    return config;
}

// Without a duration for the amount nothing is scheduled and the label keeps its number. Otherwise
// a label showing 120 with 50 added counts to 170, staying enlarged until stopCounting shrinks it.
UpdaterConfig TitleLayer::countUp(Counter& counter, long long amount) {
    const std::optional<UpdaterConfig> config = Util::getUpdateDuration(amount);
    if (!config) {
        return UpdaterConfig{};
    }
    counter.current = shownValue(counter.label);
    counter.target = counter.current + amount;
    counter.step = config->m_step;
    // The counter is captured by reference, so it has to be a member of this layer and not a
    // local.
    schedule([this, &counter](float) { tick(counter); }, config->m_interval, counter.key);
    counter.label->stopActionByTag(kPulseTag);
    auto grow = engine::ScaleTo::create(0.2f, 1.1f);
    grow->setTag(kPulseTag);
    counter.label->runAction(grow.get());
    return *config;
}

// The last step is cut to the target: with step 7 and target 50, 49 is followed by 50, not 56.
void TitleLayer::tick(Counter& counter) {
    counter.current += counter.step;
    if (counter.current >= counter.target) {
        stopCounting(counter, counter.target);
        return;
    }
    counter.label->setString(amountText(counter.current));
}

// Also called for counters at rest, which just take the new text; the shrink runs only if counting
// was under way.
void TitleLayer::stopCounting(Counter& counter, int64_t shown) {
    counter.label->setString(amountText(shown));
    if (isScheduled(counter.key)) {
        unschedule(counter.key);
        counter.label->stopActionByTag(kPulseTag);
        auto shrink = engine::ScaleTo::create(0.2f, 1.0f);
        shrink->setTag(kPulseTag);
        counter.label->runAction(shrink.get());
    }
}

// Crops the picture instead of scaling it, so its drawing is not squeezed at low fractions.
void TitleLayer::drawXpBar(float fraction) {
    m_xpBar->setTextureRect(engine::Rect(0, 0, m_xpBarWidth * fraction, m_xpBarHeight));
}

// The XP label, level and bar are not refreshed here; they change through updateXpBy.
void TitleLayer::_updateAllInfo() {
    const DataCenterEx& center = *DataCenterEx::sharedCenter();
    stopCounting(m_credit, center.getCreditCount());
    stopCounting(m_coin, center.getCoinsCount());
    stopCounting(m_powerup, center.getPowerupCount());
    m_store->_updatePowerupCounts();
}

// Pages count from 1: credits, coins, power-ups. The add buttons and onTouchBegan rely on the same
// order.
void TitleLayer::openStore(int page) {
    m_requestedStorePage = page;
    m_store->open(page);
}

void TitleLayer::menuBAddCallback() {
    openStore(1);
}

void TitleLayer::menuCoinAddCallback() {
    openStore(2);
}

void TitleLayer::menuPowerAddCallback() {
    openStore(3);
}

// Makes the counters themselves tappable, not just their add buttons: a touch at (300, 600) falls
// in the second area and opens page 2. It returns false even on a hit, so the layer never claims
// the touch.
bool TitleLayer::onTouchBegan(engine::Touch* touch) {
    static constexpr engine::Rect kPages[] = {
        {0, 560, 200, 80},
        {220, 560, 200, 80},
        {450, 560, 200, 80},
    };
    for (int page = 0; page < 3; ++page) {
        if (kPages[page].containsPoint(touch->location)) {
            // Played by hand, since these areas are not GameButtons, which bring their own click.
            Util::playEffect(GameButton::kClickSound);
            openStore(page + 1);
            return false;
        }
    }
    return false;
}

// Totals jump straight to the stored values instead of counting up.
void TitleLayer::onBuyItemSuccess(int /*index*/) {
    Util::playEffect("music/cash");
    _updateAllInfo();
}

void TitleLayer::onBuyItemFailded(int /*index*/) {}

void TitleLayer::onMatchDailyBonus(std::string key) {
    // The prize and the time it was won land together.
    PlayerActions::bookDailyPrize(*DataCenterEx::sharedCenter(), key, DataCenterEx::currentServerTime());
    _updateAllInfo();
}
