/*
 * Builds each lobby tip as a modal dialog from a fixed layout and walks a new player through them.
 * checkPowerupTips picks the entry point from a settings flag and the powerup count; from there
 * each skip button closes its own tip and opens or checks for the next one. A flag counts as
 * unseen until its skip stores false, and the welcome chain stores its flag only at its last tip.
 * The member pointers do not own the dialogs: the lobby node holds those as children, and close()
 * clears a pointer when its tip goes.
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

namespace {

// The size is applied as the scale of a 1 by 1 layer, so it is in the same units as the position.
struct Spot {
    engine::Size size;
    engine::Vec2 at;
};

// Positions of one tip's parts. When `lit` is false createTip never reads `spot`, `arrow` and
// `arrowFlipped`, so those layouts leave them empty.
struct TipLayout {
    const char* text;
    engine::Vec2 backing;
    engine::Vec2 textAt;
    engine::Vec2 skip;
    bool lit;  // spotlight and arrow
    Spot spot;
    engine::Vec2 arrow;
    bool arrowFlipped;
};

// The layouts are function statics, so the returned reference stays valid for the rest of the
// program and createTip can hold it without a copy.
const TipLayout& layoutOf(LobbyTips::Tip tip) {
    using Tip = LobbyTips::Tip;
    static const TipLayout welcome{
        "UI/img_tips_welcome_context.png", {704, 230.5f}, {601.5f, 216}, {607.5f, 46}, false, {}, {}, false};
    static const TipLayout collection{"UI/img_tips_collection_context.png",
                                      {665.5f, 231.5f},
                                      {602.5f, 234},
                                      {607.5f, 56},
                                      true,
                                      {{280, 80}, {330, 470}},
                                      {279, 390},
                                      true};
    static const TipLayout bonus{"UI/img_tips_bonus_context.png",
                                 {665.5f, 231.5f},
                                 {612.5f, 221.5f},
                                 {607.5f, 56},
                                 true,
                                 {{200, 100}, {109.5f, 53}},
                                 {108, 148},
                                 false};
    static const TipLayout noPowerup{
        "UI/img_tips_powerup_context.png", {533, 308.5f}, {436.5f, 313}, {436.5f, 124}, true,
        {{220, 80}, {549.5f, 600}},        {552, 527},    true};
    static const TipLayout cards{
        "UI/img_tips_cards_context.png", {553, 308.5f}, {457, 301.5f}, {456.5f, 124}, false, {}, {}, false};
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
            // Cards leaves the switch and takes the return below, which also gives the function a
            // result for a value outside the enum.
            break;
    }
    return cards;
}

void addSpotlight(engine::Node& dark, const Spot& spot) {
    // Two brightening layers: the spot comes back close to its own colours through the dark.
    for (int i = 0; i < 2; ++i) {
        // A 1 by 1 layer scaled up: the collection spot becomes 280 by 80. The layers are children
        // of the dark layer, so they go away with it.
        auto light = engine::LayerColor::create({255, 255, 255, 255}, 1, 1);
        light->setScaleX(spot.size.width);
        light->setScaleY(spot.size.height);
        light->setPosition(spot.at);
        light->setBlendFunc(engine::BlendFunc::brighten());
        dark.addChild(light.get());
    }
}

// False means seen, since the readers default to true. A failed flush is only logged, so the tips
// carry on regardless.
void storeSeen(const char* key) {
    engine::Settings& settings = engine::Settings::shared();
    settings.setBool(key, false);
    if (!settings.flush()) {
        engine::log("tips: \"%s\" could not be saved yet", key);
    }
}

}  // namespace

engine::RefPtr<LayerDialog> LobbyTips::createTip(Tip tip, std::function<void()> onSkip) {
    const TipLayout& layout = layoutOf(tip);
    auto dialog = LayerDialog::create();

    // The parts are added from back to front: darkness with its spotlight, backing, text, and the
    // arrow last.
    auto dark = engine::LayerColor::create({0, 0, 0, 180});
    dialog->addChild(dark.get());
    if (layout.lit) {
        addSpotlight(*dark, layout.spot);
    }
    auto backing = engine::Sprite::create("UI/img_tips_bg.png");
    backing->setPosition(layout.backing);
    dialog->addChild(backing.get());
    auto text = engine::Sprite::create(layout.text);
    text->setPosition(layout.textAt);
    dialog->addChild(text.get());

    // The callback is moved into the button's lambda, which lives on after this function returns.
    // An empty callback is accepted and the tap then calls nothing.
    auto skip = GameButton::create("UI/btn_tips_skip.png", [onSkip = std::move(onSkip)](engine::MenuItem*) {
        if (onSkip) {
            onSkip();
        }
    });
    skip->setPosition(layout.skip);
    dialog->addMenuItem(skip.get());

    if (layout.lit) {
        auto arrow = engine::Sprite::create("UI/img_tips_arrow.png");
        arrow->setPosition(layout.arrow);
        // The arrow is flipped where its y is below the spot's (collection: 390 against 470) and
        // left as drawn where it is above (bonus: 148 against 53).
        arrow->setFlipY(layout.arrowFlipped);
        // MoveTo takes absolute targets, so the arrow cannot drift. For the collection tip it
        // starts at y 390, rises to 398, then swings between 382 and 398, one second each way.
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
    if (!engine::Settings::shared().getBool(kCardsTipsKey, true)) {
        return nullptr;
    }
    // The skip closes the tip it belongs to (once: a second tap during the frame changes nothing).
    auto shownTip = std::make_shared<LayerDialog*>(nullptr);
    // The dialog does not exist yet when its skip callback is made, so the callback shares a
    // pointer that is filled in just after. Clearing that pointer is what makes a second tap do
    // nothing.
    auto tip = createTip(Tip::Cards, [shownTip] {
        if (*shownTip) {
            (*shownTip)->dismiss();
            *shownTip = nullptr;
            storeSeen(kCardsTipsKey);
        }
    });
    *shownTip = tip.get();
    // The raw pointer outlives the local RefPtr because `layer` holds the tip as a child.
    LayerDialog* shown = tip.get();
    layer.addChild(tip.get(), kZOrder);
    return shown;
}

LobbyTips::LobbyTips(engine::Node& lobby) : m_lobby(lobby) {}

LayerDialog* LobbyTips::show(Tip tip, std::function<void()> onSkip) {
    auto dialog = createTip(tip, std::move(onSkip));
    // Only the welcome tip gets a tag that others can look up; the rest are reached through the
    // member pointers.
    m_lobby.addChild(dialog.get(), kZOrder, tip == Tip::Welcome ? kWelcomeTag : engine::Node::kInvalidTag);
    return dialog.get();
}

// Takes the pointer by reference so that the caller's member is cleared along with the dialog.
// Null is accepted.
void LobbyTips::close(LayerDialog*& tip) {
    if (tip) {
        tip->dismiss();
        tip = nullptr;
    }
}

// The no-powerup tip needs both an unseen flag and a count of exactly 0. With 3 powerups the level
// tips are checked at once and the powerup flag stays unseen, so this tip can still come on a
// later call with 0.
void LobbyTips::checkPowerupTips(int64_t powerupCount) {
    if (engine::Settings::shared().getBool(kPowerupTipsKey, true) && powerupCount == 0) {
        showNoPowerupTips();
    } else {
        checkLevelTips();
    }
}

void LobbyTips::checkLevelTips() {
    if (engine::Settings::shared().getBool(kLevelTipsKey, true)) {
        showWelcomeTips();
    }
}

void LobbyTips::showWelcomeTips() {
    // The callback captures `this`, so this object must live as long as the tip can be tapped. The
    // same holds for the three tips below.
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
    // Nothing is stored at this step: a player who leaves before the bonus tip is skipped starts
    // again at the welcome tip.
    close(m_welcome);
    showCollectionTips();
}

void LobbyTips::onTapTipsCollectionBtn() {
    close(m_collection);
    showBonusTips();
}

void LobbyTips::onTapTipsBonusBtn() {
    close(m_bonus);
    // The one place that stores "level_tips", at the end of the chain.
    storeSeen(kLevelTipsKey);
}

void LobbyTips::onTapTipsNoPowerup() {
    close(m_no_powerup);
    storeSeen(kPowerupTipsKey);
    // The level tips have their own flag, so a player who has already seen them gets no further
    // tip here.
    checkLevelTips();
}
