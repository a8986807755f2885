/*
 * Runs a round on the real screens inside a headless harness and keeps a text record of what those
 * screens ask of the round controller. startRound hands the controller a screen set that slips a
 * proxy between each screen and its delegate; the proxy writes a line, then forwards the call. The
 * tap helpers drive the round through touch positions, so input takes the path a player's would.
 * replayOnController later feeds the record to a second controller with headless screens, which
 * lets a test compare the two results.
 */
#include "support/RoundScreenFixture.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "BuildPaths.h"
#include "app/PlatformAPI.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Settings.h"
#include "engine/ui/MenuItem.h"
#include "round/HeadlessRoundScreens.h"
#include "round_ui/ButtonsLayer.h"
#include "round_ui/CardCellSprite.h"
#include "round_ui/CardsControlLayer.h"
#include "round_ui/TableLayer.h"

// One object stands in for four delegates. The line goes into the log before the call is
// forwarded, so any call the controller provokes in turn is logged after the one that caused it,
// and a replay keeps that order.
class LoggingScreens::Proxies final : public TableLayerDelegate,
                                      public ButtonsLayerDelegate,
                                      public BuyTimeDialogLayerDelegate,
                                      public BuyTimeAndReadyGoLayerDelegate {
public:
    explicit Proxies(CallLog& log) : m_log(log) {}

    void onTapBingoBtn(int card, CardTableView* table) override {
        m_log.push_back("bingo " + std::to_string(card));
        m_tables->onTapBingoBtn(card, table);
    }
    void onTapCell(int card, int cell, CardTableView* table) override {
        m_log.push_back("cell " + std::to_string(card) + " " + std::to_string(cell));
        m_tables->onTapCell(card, cell, table);
    }
    void onTapNextBall() override {
        m_log.push_back("next");
        m_buttons->onTapNextBall();
    }
    void onTapPowerup() override {
        m_log.push_back("powerup");
        m_buttons->onTapPowerup();
    }
    void onNoTimeLeft() override {
        m_log.push_back("time-up");
        m_buttons->onNoTimeLeft();
    }
    // Not logged: it only hands a number back to the bar, and the replay has no branch for it.
    int getNumber() override { return m_buttons->getNumber(); }
    void onShowNewBall() override {
        m_log.push_back("shown");
        m_buttons->onShowNewBall();
    }
    void onBuyTimeSuccess() override {
        m_log.push_back("buy-yes");
        m_offer->onBuyTimeSuccess();
    }
    void onBuyTimeFail() override {
        m_log.push_back("buy-no");
        m_offer->onBuyTimeFail();
    }
    // Forwarded without a line; "resume" stands for prepareEnd alone.
    void prepareBegin() override { m_restart->prepareBegin(); }
    void prepareEnd() override {
        m_log.push_back("resume");
        m_restart->prepareEnd();
    }

    // Refers to the fixture's own log, which startRound clears instead of replacing, so the
    // reference holds from round to round.
    CallLog& m_log;
    // The four targets are not owned and stay null until the matching add or show call below sets
    // them, so a screen must not be given the proxy before that.
    TableLayerDelegate* m_tables = nullptr;
    ButtonsLayerDelegate* m_buttons = nullptr;
    BuyTimeDialogLayerDelegate* m_offer = nullptr;
    BuyTimeAndReadyGoLayerDelegate* m_restart = nullptr;
};

LoggingScreens::LoggingScreens(RoundScreens& real, CallLog& log)
    : m_real(real), m_proxies(std::make_unique<Proxies>(log)) {}

// Defined here because unique_ptr can only delete Proxies where the class is complete; the header
// just declares it.
LoggingScreens::~LoggingScreens() = default;

RoundControlView* LoggingScreens::addControlBar(engine::Layer& layer, std::span<const CardMetaEx> cards,
                                                ButtonsLayerDelegate& buttons, TableLayerDelegate& tables,
                                                float durationSeconds) {
    // Both targets are set before the real bar is built, so a call made during its construction
    // already finds them.
    m_proxies->m_buttons = &buttons;
    m_proxies->m_tables = &tables;
    return m_real.addControlBar(layer, cards, *m_proxies, *m_proxies, durationSeconds);
}

BonusPoolView* LoggingScreens::addBonusPool(engine::Layer& layer, int stageId,
                                            BonusPoolLayerDelegate& delegate) {
    // This delegate goes straight through, so what the bonus pool calls on it never reaches the
    // log.
    return m_real.addBonusPool(layer, stageId, delegate);
}

void LoggingScreens::showGameTips(GameMainLayer& round) {
    m_real.showGameTips(round);
}

void LoggingScreens::addReadyGo(engine::Layer& layer) {
    m_real.addReadyGo(layer);
}

void LoggingScreens::showBuyTimeOffer(engine::Layer& layer, BuyTimeDialogLayerDelegate& delegate) {
    m_proxies->m_offer = &delegate;
    m_real.showBuyTimeOffer(layer, *m_proxies);
}

void LoggingScreens::showBuyTimeReadyGo(engine::Layer& layer, BuyTimeAndReadyGoLayerDelegate& delegate) {
    m_proxies->m_restart = &delegate;
    m_real.showBuyTimeReadyGo(layer, *m_proxies);
}

void LoggingScreens::showRoundOver(engine::Layer& layer, const ResultMetaEx& result, bool showBanner) {
    m_real.showRoundOver(layer, result, showBanner);
}

void RoundScreenFixture::SetUp() {
    TempSaveStore::SetUp();
    // The generated pack when the build has one: real sizes, sheets and particle files, so the star
    // bursts really emit (and must not draw from the round's generator). Without it pictures are
    // placeholders and the bursts stay empty.
    const std::filesystem::path pack = std::filesystem::path(BINGO_BINARY_DIR) / "assets";
    // With an error code, exists() returns false on a failure instead of throwing, and the
    // resource root then becomes an empty string.
    std::error_code error;
    engine::FileUtils::shared().setResourceRoot(
        std::filesystem::exists(pack / "manifest", error) ? pack.string() : std::string());
    PlatformAPI::setHost(&m_platform);
    engine::AudioEngine::shared().setDevice(nullptr);
    // Both data centres keep to this one DataSync, so it is created first and released last.
    m_sync = std::make_unique<DataSync>(kIdentifier);
    m_center = std::make_unique<DataCenterEx>(m_sync.get());
    // Read from the same first-run records before the round changes them.
    m_replay_center = std::make_unique<DataCenterEx>(m_sync.get());
    m_screens = std::make_unique<RoundScreenSet>(m_center.get());
    m_logging = std::make_unique<LoggingScreens>(*m_screens, m_calls);
    engine::Settings::shared().setBool("game_tips", false);
}

// Takes things down in reverse order of dependence: the round and its scene first, then the
// logging screens before the real ones they refer to, and the data centres before the DataSync
// they were given.
void RoundScreenFixture::TearDown() {
    m_layer = nullptr;
    m_scene = nullptr;
    engine::Director::getInstance()->reset();
    PlatformAPI::setHost(nullptr);
    m_logging.reset();
    m_screens.reset();
    m_replay_center.reset();
    m_center.reset();
    m_sync.reset();
    TempSaveStore::TearDown();
}

GameMainLayer& RoundScreenFixture::startRound(int stage, int cards, long seed, bool tips) {
    engine::Settings::shared().setBool("game_tips", tips);
    m_center->m_current_stage = stage;
    m_center->m_current_inner_level = cards;
    // Seeded just before the round is created, so numbers drawn during creation already follow
    // from the seed. The replay seeds at the same point; a draw added between the two steps here
    // would make them diverge.
    engine::Rand48::shared().seed(seed);
    m_calls.clear();
    m_layer = GameMainLayer::create(*m_center, stage, cards, 0, *m_logging);
    m_scene = engine::Scene::create();
    m_scene->addChild(m_layer.get());
    m_harness.director().runWithScene(m_scene.get());
    m_harness.runFrame();
    return *m_layer;
}

// The 8.4 s cover 7.3 + 1 = 8.3 s with a tenth to spare; waitForBall takes up whatever remains.
void RoundScreenFixture::passCountdown() {
    // 3-2-1-GO ends 7.3 s after the overlay came; the overlay leaves a second later.
    m_harness.runSeconds(8.4);
    waitForBall();
}

// Runs no frame if input is already enabled, and returns quietly at the limit, so a test that
// depends on the ball should check inputEnabled itself.
void RoundScreenFixture::waitForBall(double limit) {
    for (double t = 0; t < limit && !m_layer->inputEnabled(); t += engine::HeadlessHarness::kFrameStep)
        m_harness.runFrame();
}

// Usable only after startRound, and only while the control bar is a ButtonsLayer: the cast result
// is dereferenced unchecked.
ButtonsLayer& RoundScreenFixture::bar() const {
    return *dynamic_cast<ButtonsLayer*>(m_layer->controlBar());
}

TableLayer& RoundScreenFixture::table(int card) const {
    return *bar().table(card);
}

CardCellSprite& RoundScreenFixture::cell(int card, int cellIndex) const {
    return *table(card).cellAt(cellIndex);
}

void RoundScreenFixture::tapCell(int cellIndex) {
    engine::Vec2 at = TableLayer::cellPosition(cellIndex);
    m_harness.tap(at.x, at.y);
}

void RoundScreenFixture::tapBingo() {
    m_harness.tap(TableLayer::kTableX, TableLayer::kBingoButtonY);
}

void RoundScreenFixture::tapNextBall() {
    m_harness.tap(ButtonsLayer::kNextBallX, ButtonsLayer::kNextBallY);
}

void RoundScreenFixture::tapPowerup() {
    m_harness.tap(ButtonsLayer::kPowerupX, ButtonsLayer::kPowerupY);
}

void RoundScreenFixture::tapCardButton(int card) {
    engine::Vec2 at = bar().cardSwitcher()->buttonPosition(card);
    m_harness.tap(at.x, at.y);
}

std::vector<int> RoundScreenFixture::openCellsOf(int card, int number) const {
    std::vector<int> open;
    const CardMetaEx& meta = m_layer->cards()[static_cast<std::size_t>(card)];
    for (std::size_t i = 0; i < meta.m_cells.size(); ++i)
        if (meta.m_cells[i].m_number == number && !meta.m_cells[i].isMatched())
            open.push_back(static_cast<int>(i));
    return open;
}

// The result counts taps sent, not daubs the controller accepted. With two cards, card 0 on show
// and the ball only in one cell of card 1, it skips card 0, switches, taps once, switches back and
// returns 1.
int RoundScreenFixture::daubCurrentBallEverywhere(int homeCard) {
    const int number = m_layer->currentBall();
    int daubed = 0;
    for (int card = 0; card < m_layer->cardCount(); ++card) {
        // Collected before the first tap, so the daubs made in the loop below cannot disturb the
        // list being walked.
        std::vector<int> open = openCellsOf(card, number);
        if (open.empty() ||
            m_layer->cards()[static_cast<std::size_t>(card)].m_bingos >= CardMetaEx::kMaxBingos)
            continue;
        if (bar().getCurCardIndex() != card)
            tapCardButton(card);
        for (int cellIndex : open) {
            tapCell(cellIndex);
            ++daubed;
        }
    }
    if (m_layer->cardCount() > 1 && bar().getCurCardIndex() != homeCard)
        tapCardButton(homeCard);
    return daubed;
}

ResultMetaEx RoundScreenFixture::replayOnController(int stage, int cards, long seed, const CallLog& log) {
    HeadlessRoundScreens headless;
    // This reseeds the generator the screen round also uses, so replay only once that round has no
    // more numbers to draw.
    engine::Rand48::shared().seed(seed);
    auto round = GameMainLayer::create(*m_replay_center, stage, cards, 0, headless);
    for (const std::string& line : log) {
        // "cell 0 14" splits into the call and two numbers and becomes onTapCell(0, 14, nullptr).
        // An unknown word is skipped silently, so a new line in Proxies needs a branch here too.
        std::istringstream in(line);
        std::string call;
        in >> call;
        if (call == "cell") {
            int card = 0, cellIndex = 0;
            in >> card >> cellIndex;
            round->onTapCell(card, cellIndex, nullptr);
        } else if (call == "bingo") {
            int card = 0;
            in >> card;
            round->onTapBingoBtn(card, nullptr);
        } else if (call == "next") {
            round->onTapNextBall();
        } else if (call == "shown") {
            // No frames run in a replay; the logged order alone tells the controller when a ball
            // has been shown.
            round->onShowNewBall();
        } else if (call == "powerup") {
            round->onTapPowerup();
        } else if (call == "time-up") {
            round->onNoTimeLeft();
        } else if (call == "buy-yes") {
            round->onBuyTimeSuccess();
        } else if (call == "buy-no") {
            round->onBuyTimeFail();
        } else if (call == "resume") {
            round->prepareEnd();
        }
    }
    // The qualified name bypasses virtual dispatch, so RoundReferee's own version runs even if a
    // derived class overrides it.
    round->RoundReferee::onGameOver();
    return round->result();
}

// Names are given without extension and must match whole: "music/powerup_charged" counts plays of
// "music/powerup_charged.ogg".
int RoundScreenFixture::effectsPlayed(const std::string& name) const {
    const std::vector<std::string> played = m_harness.playedEffects();
    return static_cast<int>(std::count(played.begin(), played.end(), name + ".ogg"));
}
