#pragma once

#include <memory>
#include <vector>

#include "data/Records.h"
#include "engine/core/Layer.h"
#include "engine/core/Ref.h"
#include "round/DataCenterRoundData.h"
#include "round/ResultMetaEx.h"
#include "round/RoundReferee.h"
#include "round/RoundScreens.h"

class DataCenterEx;

namespace game_main_layer_detail {

class LayerHost;

// What the referee base needs before it is built: the stage record, the player's data and the
// host it talks to.
class RoundParts {
protected:
    RoundParts(DataCenterEx& center, int stageId, int cardCount, GameMainLayer& layer);
    ~RoundParts();
    RoundParts(const RoundParts&) = delete;
    RoundParts& operator=(const RoundParts&) = delete;

    StageEx m_stage_record;
    InnerLevelEx m_level;
    DataCenterRoundData m_round_data;
    std::unique_ptr<LayerHost> m_layer_host;
};

}  // namespace game_main_layer_detail

// The root layer of the round scene and the referee of one round. The rules are RoundReferee's
// (this layer is one); the layer adds what the scene needs: the control bar, bonus pool, tips and
// overlays (through RoundScreens), sounds, the platform's multi-touch switch, analytics, and the
// "GAME_OVER" notification it posts and observes while on the stage.
class GameMainLayer : private game_main_layer_detail::RoundParts, public engine::Layer, public RoundReferee {
public:
    // The current player's round (the data centre's records and "block_percent") on the shared
    // screens, initialised.
    static engine::RefPtr<GameMainLayer> create(int stageId, int cardCount);
    // The same over any data centre, withholding setting and screens (tests and tools).
    static engine::RefPtr<GameMainLayer> create(DataCenterEx& center, int stageId, int cardCount,
                                                int blockPercent, RoundScreens& screens);

    GameMainLayer(int stageId, int cardCount);
    GameMainLayer(DataCenterEx& center, int stageId, int cardCount, int blockPercent, RoundScreens& screens);
    ~GameMainLayer() override;

    // The layer's initialisation: the control bar with the card tables, the bonus pool, then the
    // tips or the countdown. create() calls it once.
    void init();
    // Tips on the first play ("game_tips"), else the countdown at once.
    void checkGameTips();
    // The 3-2-1-go countdown, which posts "GAME_START".
    void addReadyGoLayer();
    // "GAME_OVER" arrived: score the round and show the round-over overlay (once).
    void onGameOver(engine::Ref* notification);

    void onEnter() override;
    void onExit() override;

    // Scores a finished round: pure in the cards and the stage (both copies), opening chests with
    // the shared data centre.
    static ResultMetaEx calcGameResult(std::vector<CardMetaEx> cards, StageEx stage);
    static ResultMetaEx calcGameResult(std::vector<CardMetaEx> cards, StageEx stage, DataCenterEx& center);

    const StageEx& stageRecord() const { return m_stage_record; }
    const InnerLevelEx& level() const { return m_level; }
    RoundControlView* controlBar() const { return m_buttons_view; }
    BonusPoolView* bonusPool() const { return m_bonus_pool_view; }

private:
    friend class game_main_layer_detail::LayerHost;

    RoundScreens& m_screens;
    RoundControlView* m_buttons_view = nullptr;
    BonusPoolView* m_bonus_pool_view = nullptr;
    bool m_initialised = false;
};
