#pragma once

#include <cstdint>

#include "engine/core/Layer.h"
#include "engine/core/Ref.h"
#include "round/ResultMetaEx.h"

namespace engine {
class LayerColor;
class Node;
class Sprite;
class Label;
}  // namespace engine
class TitleLayer;

// Announces the level the result reaches and the credits it pays; where that level unlocks a stage, the
// stage's badge comes in and its lock fades away. Lives 5 s, or 10 s with an unlock, then removes itself.
class GameResultLevelupLayer : public engine::Layer {
public:
    static constexpr float kPanelSeconds = 5.0f;
    static constexpr float kUnlockSeconds = 5.0f;

    // `xpBefore`: the player's XP before the result (which may be booked already).
    static engine::RefPtr<GameResultLevelupLayer> create(ResultMetaEx result, TitleLayer* titleBar,
                                                         int64_t xpBefore);
    GameResultLevelupLayer(ResultMetaEx result, TitleLayer* titleBar, int64_t xpBefore);

    void _playLevelupVoice();
    void _executeUnlockAnimation();

    // The level shown (1-based), and the stage it unlocks (0 for none).
    int newLevel() const { return m_newLevel; }
    int unlockedStage() const { return m_unlockedStage; }
    engine::Node* unlockBadge() const { return m_badge; }

    // The first stage whose minimum level is not 1 and equals `shownLevel`; 0 for none.
    static int stageUnlockedAt(int shownLevel);

private:
    void setUp();
    void buildUnlockBadge();

    ResultMetaEx m_result;
    TitleLayer* m_titleBar;
    int64_t m_xpBefore;
    engine::LayerColor* m_dim = nullptr;
    engine::Node* m_badge = nullptr;
    engine::Sprite* m_lock = nullptr;
    engine::Label* m_badgeLevel = nullptr;
    int m_newLevel = 0;
    int m_unlockedStage = 0;
};
