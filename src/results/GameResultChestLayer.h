#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Ref.h"
#include "round/ResultMetaEx.h"

namespace engine {
class Label;
}  // namespace engine
class TitleLayer;

// Where one chest goes and which reward it shows.
struct ChestConfig {
    float m_target_x = 467;
    float m_target_scale = 1.0f;
    int m_reward_index = 0;
};

// Opens the round's chests one every 3 s: each flies in, shows its reward and counts it into the title
// bar, then shrinks away; "BOX_UPDATE_OVER" is posted 3 s per chest after the start. Books nothing.
class GameResultChestLayer : public engine::Layer {
public:
    static constexpr float kSecondsPerChest = 3.0f;
    static constexpr int kIconZOrder = 1002;

    // The title bar and the chest label belong to the result scene, which outlives this layer.
    static engine::RefPtr<GameResultChestLayer> create(ResultMetaEx result, TitleLayer* titleBar,
                                                       engine::Label* chestLabel);
    GameResultChestLayer(ResultMetaEx result, TitleLayer* titleBar, engine::Label* chestLabel);

    void _displayChest(engine::Node* node, ChestConfig config);
    void _endUpdateBox(engine::Node* chest);
    void _notifyChestOver();

private:
    void setUp();

    ResultMetaEx m_result;
    TitleLayer* m_titleBar;
    engine::Label* m_chestLabel;
};
