/*
 * Runs one round scene by joining the referee's rules to the screens, sounds and platform.
 * Construction copies the stage and level records and builds the host first, because the referee's
 * constructor takes them. init() then adds the control bar and bonus pool, hands both to the
 * referee and starts the tips or the countdown. Between onEnter() and onExit() the layer observes
 * the game-over notification that its own host posts, and passes it on to the referee.
 */
#include "round/GameMainLayer.h"

#include "app/PlatformAPI.h"
#include "app/Util.h"
#include "data/DataCenterEx.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/Log.h"
#include "engine/services/Settings.h"
#include "round/RoundResult.h"

namespace {

constexpr const char* kGameOver = "GAME_OVER";

StageEx stageOf(const DataCenterEx& center, int stageId) {
    auto found = center.m_stages.find(stageId);
    if (found != center.m_stages.end())
        return found->second;
    // A stage id from saved data that the tables do not know: a round with empty constants (it
    // ends at once) rather than a crash.
    engine::log("round for unknown stage:%d", stageId);
    StageEx empty;
    empty.m_stage_id = stageId;
    return empty;
}

// A card count the stage has no level for gives a default InnerLevelEx, and its m_duration is then
// what the control bar receives.
InnerLevelEx levelOf(const StageEx& stage, int cardCount) {
    auto found = stage.m_inner_levels.find(cardCount);
    return found != stage.m_inner_levels.end() ? found->second : InnerLevelEx();
}

// Brings the count into 1..kMaxCards before it is used as a level key: 0 becomes 1, and anything
// above kMaxCards becomes kMaxCards.
int clampedCards(int cardCount) {
    return cardCount < 1 ? 1 : (cardCount > RoundReferee::kMaxCards ? RoundReferee::kMaxCards : cardCount);
}

}  // namespace

namespace game_main_layer_detail {

// The referee's host: sounds, platform, analytics, the notification and the overlays.
class LayerHost final : public RoundHost {
public:
    explicit LayerHost(GameMainLayer& layer) : m_layer(layer) {}

    void playEffect(const char* name) override { Util::playEffect(name); }
    void stopAllEffects() override { engine::AudioEngine::shared().stopAllEffects(); }
    void setMultiTouchEnable(bool on) override { PlatformAPI::setMultiTouchEnable(on); }
    void eventLog(const char* eventId) override { PlatformAPI::eventLog(eventId); }
    // Goes through the notification centre, so it reaches onGameOver() only while the layer is on
    // the stage and observing.
    void postGameOver() override { engine::NotificationCenter::getInstance().postNotification(kGameOver); }
    // The layer is passed twice: as the parent of the overlay and as the delegate that receives
    // the answer.
    void showBuyTimeOffer() override { m_layer.m_screens.showBuyTimeOffer(m_layer, m_layer); }
    void showBuyTimeReadyGo() override { m_layer.m_screens.showBuyTimeReadyGo(m_layer, m_layer); }
    void showRoundOver(const ResultMetaEx& result, bool showBanner) override {
        // No touch reaches any layer until the next scene.
        engine::Director::getInstance()->setDispatchEvents(false);
        m_layer.m_screens.showRoundOver(m_layer, result, showBanner);
    }

private:
    GameMainLayer& m_layer;
};

// m_level is looked up in m_stage_record, so the stage must stay the first member declared. The
// host only stores the layer reference here, because the layer's other bases are not built yet.
RoundParts::RoundParts(DataCenterEx& center, int stageId, int cardCount, GameMainLayer& layer)
    : m_stage_record(stageOf(center, stageId)),
      m_level(levelOf(m_stage_record, clampedCards(cardCount))),
      m_round_data(center),
      m_layer_host(std::make_unique<LayerHost>(layer)) {}

// Defined here because unique_ptr needs the complete LayerHost to delete it, and the header only
// declares that class.
RoundParts::~RoundParts() = default;

}  // namespace game_main_layer_detail

engine::RefPtr<GameMainLayer> GameMainLayer::create(int stageId, int cardCount) {
    auto layer = engine::makeRef<GameMainLayer>(stageId, cardCount);
    layer->init();
    return layer;
}

engine::RefPtr<GameMainLayer> GameMainLayer::create(DataCenterEx& center, int stageId, int cardCount,
                                                    int blockPercent, RoundScreens& screens) {
    auto layer = engine::makeRef<GameMainLayer>(center, stageId, cardCount, blockPercent, screens);
    layer->init();
    return layer;
}

GameMainLayer::GameMainLayer(int stageId, int cardCount)
    : GameMainLayer(*DataCenterEx::sharedCenter(), stageId, cardCount, DataCenterEx::block_percent,
                    RoundScreens::shared()) {}

// RoundParts is the first base, so the stage record, round data and host exist when the referee
// takes them. m_screens is bound last, so the host must not be asked for an overlay while the
// referee is being constructed.
GameMainLayer::GameMainLayer(DataCenterEx& center, int stageId, int cardCount, int blockPercent,
                             RoundScreens& screens)
    : RoundParts(center, stageId, cardCount, *this),
      RoundReferee(RoundStage::from(m_stage_record, clampedCards(cardCount)), cardCount, blockPercent,
                   m_round_data, *m_layer_host),
      m_screens(screens) {}

GameMainLayer::~GameMainLayer() = default;

void GameMainLayer::init() {
    if (m_initialised)
        return;
    m_initialised = true;
    // The headless bar marks the centre cells through this layer while it is being added, so the
    // referee must accept those taps before attachViews().
    m_buttons_view = m_screens.addControlBar(*this, cards(), *this, *this, m_level.m_duration);
    m_bonus_pool_view = m_screens.addBonusPool(*this, stage().m_stage_id, *this);
    attachViews(m_buttons_view, m_bonus_pool_view);
    checkGameTips();
}

// A missing setting counts as true. On the tips path nothing here starts the countdown, so the
// tips screen has to call addReadyGoLayer() itself.
void GameMainLayer::checkGameTips() {
    if (engine::Settings::shared().getBool("game_tips", true))
        m_screens.showGameTips(*this);
    else
        addReadyGoLayer();
}

void GameMainLayer::addReadyGoLayer() {
    m_screens.addReadyGo(*this);
}

void GameMainLayer::onEnter() {
    engine::Layer::onEnter();
    PlatformAPI::setMultiTouchEnable(true);
    engine::NotificationCenter::getInstance().addObserver(
        this, kGameOver, [this](engine::Ref* notification) { onGameOver(notification); });
}

void GameMainLayer::onExit() {
    PlatformAPI::setMultiTouchEnable(false);
    engine::AudioEngine::shared().stopAllEffects();
    // The observer's callback holds a plain `this`, so it must be gone before the layer can be
    // destroyed.
    engine::NotificationCenter::getInstance().removeObserver(this, kGameOver);
    engine::Layer::onExit();
}

void GameMainLayer::onGameOver(engine::Ref*) {
    RoundReferee::onGameOver();
}

ResultMetaEx GameMainLayer::calcGameResult(std::vector<CardMetaEx> cards, StageEx stage) {
    return calcGameResult(std::move(cards), std::move(stage), *DataCenterEx::sharedCenter());
}

ResultMetaEx GameMainLayer::calcGameResult(std::vector<CardMetaEx> cards, StageEx stage,
                                           DataCenterEx& center) {
    // A local wrapper is enough, as it holds only a reference to the centre.
    DataCenterRoundData data(center);
    return round_result::calcRoundResult(cards, RoundStage::from(stage, 1), data);
}
