#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

class LayerDialog;

namespace engine {
class Node;
}

// The first-run tips of the lobby: a no-powerup tip for a player who owns none, then the chain welcome
// -> collection -> bonus. "powerup_tips" and "level_tips" (settings store, default true) remember that
// they were seen; each skip writes and flushes its key. Also builds the card selection's one-time tip
// ("cards_tips"). The lobby owns one LobbyTips; the tips are added to the lobby at z-order 1001.
class LobbyTips {
public:
    enum class Tip { Welcome, Collection, Bonus, NoPowerup, Cards };

    static constexpr int kZOrder = 1001;
    // The welcome tip's tag: the lobby's sale offer stays away while it is shown.
    static constexpr int kWelcomeTag = 9527;
    static constexpr const char* kLevelTipsKey = "level_tips";
    static constexpr const char* kPowerupTipsKey = "powerup_tips";
    static constexpr const char* kCardsTipsKey = "cards_tips";

    // The bounds (design points) of the control a tip explains, as the lobby knows them.
    using ControlLocator = std::function<std::optional<engine::Rect>(Tip)>;

    // One tip as a modal box: the darkened screen with its spotlight, the backing with the tip's text, the
    // bobbing arrow and the skip button, which clicks and then calls `onSkip`. The spotlight glows
    // around `control` when given, else around the place the lobby's layout gives that control.
    static engine::RefPtr<LayerDialog> createTip(Tip tip, std::function<void()> onSkip,
                                                 std::optional<engine::Rect> control = std::nullopt);
    // What the tip says.
    static const char* textOf(Tip tip);

    // The card selection's tip on `layer` (z-order 1001) while "cards_tips" is true; its skip closes it
    // and stores false. Returns the tip shown, if any.
    static LayerDialog* checkTipsCard(engine::Node& layer);

    // `lobby` is not owned; it owns this object and outlives it.
    explicit LobbyTips(engine::Node& lobby);
    // Where the spotlit tips find their controls on the lobby.
    void setControlLocator(ControlLocator locate) { m_locateControl = std::move(locate); }

    void checkPowerupTips(int64_t powerupCount);
    void checkLevelTips();
    void showWelcomeTips();
    void showCollectionTips();
    void showBonusTips();
    void showNoPowerupTips();
    void onTapTipsWelcomeBtn();
    void onTapTipsCollectionBtn();
    void onTapTipsBonusBtn();
    void onTapTipsNoPowerup();

    LayerDialog* welcomeTip() const { return m_welcome; }
    LayerDialog* collectionTip() const { return m_collection; }
    LayerDialog* bonusTip() const { return m_bonus; }
    LayerDialog* noPowerupTip() const { return m_no_powerup; }

private:
    LayerDialog* show(Tip tip, std::function<void()> onSkip);
    static void close(LayerDialog*& tip);

    engine::Node& m_lobby;
    ControlLocator m_locateControl;
    LayerDialog* m_welcome = nullptr;
    LayerDialog* m_collection = nullptr;
    LayerDialog* m_no_powerup = nullptr;
    LayerDialog* m_bonus = nullptr;
};
