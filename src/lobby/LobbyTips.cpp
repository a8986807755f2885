/*
 * Shows the lobby's tutorial tips as darkened dialogs, each closed by its skip button.
 * checkPowerupTips() starts the flow: the powerup tip if it applies, then the chain of welcome,
 * collection and bonus, where each skip handler closes its own tip and opens the next. Settings
 * flags default to true, meaning still to be shown, and are set to false when a tip or the whole
 * chain has been skipped. checkTipsCard() stands apart from the chain and works on whichever node
 * it is given.
 */
#include "lobby/LobbyTips.h"

#include <memory>
#include <utility>

#include "engine/core/Actions.h"
#include "engine/services/Log.h"
#include "engine/services/Settings.h"
#include "engine/ui/LayerColor.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "widgets/GameButton.h"
#include "widgets/LayerDialog.h"
#include "widgets/TipBox.h"
#include "widgets/TipHighlight.h"

namespace {

// Where the parts of one tip go. When lit is false, createTip() ignores spot, arrow and
// arrowFlipped.
struct TipLayout {
    const char* text;
    engine::Vec2 backing;
    engine::Vec2 skip;
    bool lit;  // spotlight and arrow
    // Where the spotlight goes when the lobby cannot say where its control is (a tip shown on its own).
    engine::Rect spot;
    engine::Vec2 arrow;
    bool arrowFlipped;
};

// A spotlight of `size` centred on `at`.
constexpr engine::Rect around(engine::Vec2 at, engine::Size size) {
    // Turns a centre into the rectangle's origin: {330, 470} with size {280, 80} gives {190, 430,
    // 280, 80}.
    return {at.x - size.width / 2, at.y - size.height / 2, size.width, size.height};
}

const TipLayout& layoutOf(LobbyTips::Tip tip) {
    using Tip = LobbyTips::Tip;
    // The layouts are static, so the reference returned below stays valid after the call.
    static const TipLayout welcome{
        "Welcome to Bingo!\nPick a stage to play.", {704, 230.5f}, {607.5f, 46}, false, {}, {}, false};
    static const TipLayout collection{"Find and collect all ten items.", {665.5f, 231.5f}, {607.5f, 56}, true,
                                      around({330, 470}, {280, 80}),     {279, 390},       true};
    static const TipLayout bonus{
        "Collect a free bonus every three hours.", {665.5f, 231.5f}, {607.5f, 56}, true,
        around({109.5f, 53}, {200, 100}),          {108, 148},       false};
    static const TipLayout noPowerup{
        "Out of powerups?\nGet more in the store.", {533, 308.5f}, {436.5f, 124}, true,
        around({549.5f, 600}, {220, 80}),           {552, 527},    true};
    static const TipLayout cards{
        "Play more cards to win more!", {553, 308.5f}, {456.5f, 124}, false, {}, {}, false};
    switch (tip) {
        case Tip::Welcome:
            return welcome;
        case Tip::Collection:
            return collection;
        case Tip::Bonus:
            return bonus;
        case Tip::NoPowerup:
            return noPowerup;
        case Tip::Cards:
            // Leaves the switch for the return below, which also gives the function a result for a
            // value outside the enum.
            break;
    }
    return cards;
}

void storeSeen(const char* key) {
    engine::Settings& settings = engine::Settings::shared();
    settings.setBool(key, false);
    // A failed write is only logged; the tips carry on as if it had been saved.
    if (!settings.flush()) {
        engine::log("tips: \"%s\" could not be saved yet", key);
    }
}

}  // namespace

const char* LobbyTips::textOf(Tip tip) {
    return layoutOf(tip).text;
}

// Builds the dialog without adding it to a scene; the caller does that. The dark layer goes in
// first, so the bubble, button and arrow added later are drawn above it.
engine::RefPtr<LayerDialog> LobbyTips::createTip(Tip tip, std::function<void()> onSkip,
                                                 std::optional<engine::Rect> control) {
    const TipLayout& layout = layoutOf(tip);
    auto dialog = LayerDialog::create();

    auto dark = engine::LayerColor::create({0, 0, 0, 180});
    dialog->addChild(dark.get());
    if (layout.lit) {
        // A rectangle supplied by the caller wins over the layout's fixed spot.
        dark->addChild(TipHighlight::create(control.value_or(layout.spot)).get());
    }
    auto skip = GameButton::create("UI/btn_tips_skip.png", [onSkip = std::move(onSkip)](engine::MenuItem*) {
        // Calling an empty std::function would throw, so a tip without a handler simply ignores
        // the tap.
        if (onSkip) {
            onSkip();
        }
    });
    skip->setPosition(layout.skip);
    TipBox::addBubbleAndText(*dialog, {layout.backing, false, layout.skip}, layout.text, skip->contentSize());
    dialog->addMenuItem(skip.get());

    if (layout.lit) {
        auto arrow = engine::Sprite::create("UI/img_tips_arrow.png");
        arrow->setPosition(layout.arrow);
        arrow->setFlipY(layout.arrowFlipped);
        // The arrow swings 8 points either side of its place: at y 148 it moves between 156 and
        // 140. The first move covers 8 points, the later ones 16.
        const engine::Vec2 up{layout.arrow.x, layout.arrow.y + 8};
        const engine::Vec2 down{layout.arrow.x, layout.arrow.y - 8};
        arrow->runAction(
            engine::RepeatForever::create(engine::Sequence::create({engine::MoveTo::create(1.0f, up).get(),
                                                                    engine::MoveTo::create(1.0f, down).get()})
                                              .get())
                .get());
        dialog->addChild(arrow.get());
    }
    return dialog;
}

LayerDialog* LobbyTips::checkTipsCard(engine::Node& layer) {
    // The flag is cleared only by the skip, so a tip that goes away unskipped is shown again at
    // the next check.
    if (!engine::Settings::shared().getBool(kCardsTipsKey, true)) {
        return nullptr;
    }
    // The skip closes the tip it belongs to (once: a second tap during the frame changes nothing).
    auto shownTip = std::make_shared<LayerDialog*>(nullptr);
    // The callback needs the dialog, which exists only after createTip() returns, so it captures a
    // shared cell that is filled in afterwards. The cell holds a plain pointer, so the button does
    // not keep its own dialog alive.
    auto tip = createTip(Tip::Cards, [shownTip] {
        if (*shownTip) {
            (*shownTip)->dismiss();
            *shownTip = nullptr;
            storeSeen(kCardsTipsKey);
        }
    });
    *shownTip = tip.get();
    LayerDialog* shown = tip.get();
    layer.addChild(tip.get(), kZOrder);
    return shown;
}

LobbyTips::LobbyTips(engine::Node& lobby) : m_lobby(lobby) {}

LayerDialog* LobbyTips::show(Tip tip, std::function<void()> onSkip) {
    // Without a locator the control is empty and createTip() falls back to the layout's own spot.
    auto dialog = createTip(tip, std::move(onSkip), m_locateControl ? m_locateControl(tip) : std::nullopt);
    m_lobby.addChild(dialog.get(), kZOrder, tip == Tip::Welcome ? kWelcomeTag : engine::Node::kInvalidTag);
    return dialog.get();
}

// Takes the caller's pointer by reference and clears it, so closing the same tip again does
// nothing and no stale pointer is left behind.
void LobbyTips::close(LayerDialog*& tip) {
    if (tip) {
        tip->dismiss();
        tip = nullptr;
    }
}

void LobbyTips::checkPowerupTips(int64_t powerupCount) {
    // With no powerups and the flag still set, the powerup tip comes first and its skip leads on
    // to checkLevelTips(). With 3 powerups, or once that tip has been skipped, the level tips are
    // checked directly.
    if (engine::Settings::shared().getBool(kPowerupTipsKey, true) && powerupCount == 0) {
        showNoPowerupTips();
    } else {
        checkLevelTips();
    }
}

void LobbyTips::checkLevelTips() {
    // One flag covers the whole chain of welcome, collection and bonus.
    if (engine::Settings::shared().getBool(kLevelTipsKey, true)) {
        showWelcomeTips();
    }
}

void LobbyTips::showWelcomeTips() {
    // The handler captures this object, as do those of the other tips below, so it must outlive
    // the dialogs it shows.
    m_welcome = show(Tip::Welcome, [this] { onTapTipsWelcomeBtn(); });
}

void LobbyTips::showCollectionTips() {
    m_collection = show(Tip::Collection, [this] { onTapTipsCollectionBtn(); });
}

void LobbyTips::showBonusTips() {
    m_bonus = show(Tip::Bonus, [this] { onTapTipsBonusBtn(); });
}

void LobbyTips::showNoPowerupTips() {
    m_no_powerup = show(Tip::NoPowerup, [this] { onTapTipsNoPowerup(); });
}

// Each skip button has played the click before these run.
void LobbyTips::onTapTipsWelcomeBtn() {
    // Nothing is stored yet: a player who leaves during the chain starts again at the welcome tip.
    close(m_welcome);
    showCollectionTips();
}

void LobbyTips::onTapTipsCollectionBtn() {
    close(m_collection);
    showBonusTips();
}

void LobbyTips::onTapTipsBonusBtn() {
    close(m_bonus);
    // The chain counts as seen only here, after its last tip.
    storeSeen(kLevelTipsKey);
}

void LobbyTips::onTapTipsNoPowerup() {
    close(m_no_powerup);
    // Stored before the level tips begin, so leaving during them does not bring the powerup tip
    // back.
    storeSeen(kPowerupTipsKey);
    checkLevelTips();
}
