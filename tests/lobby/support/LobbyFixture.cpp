/*
 * Sets up the process-wide state a lobby test runs on and drives the lobby scenes through a
 * headless harness. SetUp points the shared settings, log sink, platform host, random source and
 * player data at test values, and TearDown unhooks them again. The show methods run a scene for
 * some frames and hand back its layer. turnTo taps beside the centre and lets settleCarousel step
 * frames before it reads the index again.
 */
#include "support/LobbyFixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/GameApplication.h"
#include "engine/core/Random.h"
#include "engine/services/Log.h"
#include "engine/services/Settings.h"
#include "lobby/LevelBackLayer.h"
#include "lobby/NetworkTime.h"
#include "lobby/SelectCardSceneLayer.h"
#include "lobby/SelectLevelSceneLayer.h"

void LobbyFixture::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bingo-lobby-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the buffer must be writable and holds the real
    // folder name afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
    ASSERT_TRUE(engine::Settings::shared().open(m_folder));
    // The first-run tips have their own tests; here they have been seen.
    engine::Settings::shared().setBool("level_tips", false);
    engine::Settings::shared().setBool("powerup_tips", false);
    // The sink keeps its own shared_ptr, so the line store outlives the fixture if the sink does.
    auto log = m_log;
    engine::setLogSink([log](const std::string& line) {
        std::lock_guard<std::mutex> lock(log->mutex);
        log->lines.push_back(line);
    });

    m_harness = std::make_unique<engine::HeadlessHarness>();
    PlatformAPI::setHost(&m_host);

    SelectLevelSceneLayer::m_cover_selected = -1;
    // No entry offers the sale here: every draw is odd (1, 3, 5, ...), which still walks every residue
    // of the odd moduli the deals use.
    SelectLevelSceneLayer::SHOW_AD_COUNTER = 1;
    engine::Rand48::shared().setOverride([next = 1L]() mutable {
        const long value = next;
        next += 2;
        return value;
    });
    GameApplication::needRefreshTime = false;
    DataCenterEx::show_ads = 0;
    DataCenterEx::need_rate = 0;
    DataCenterEx::tapjoy_min_level = 5;
    DataCenterEx::setNetworkTime(kServerTime);

    DataCenterEx& c = center();
    c.initUserData();
    for (int stage = 1; stage <= 12; ++stage)
        c.resetBonusPool(stage);
    c.setLastBonusCollectTime(0);
    c.m_current_stage = 0;
    c.m_current_inner_level = 0;
}

void LobbyFixture::TearDown() {
    // The harness goes first, while the host, random override and settings that its scenes may use
    // are still installed.
    m_harness.reset();
    // The lobby gives the collections book the game's carousel; the book's own tests use its shelf.
    LevelBackLayer::setCarouselFactory(nullptr);
    engine::Rand48::shared().setOverride(nullptr);
    PlatformAPI::setHost(nullptr);
    engine::setLogSink(nullptr);
    engine::Settings::shared().close();
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
    SelectLevelSceneLayer::m_cover_selected = -1;
    GameApplication::needRefreshTime = false;
    NetworkTime::setTimeouts(NetworkTime::kConnectTimeoutSeconds, NetworkTime::kTotalTimeoutSeconds);
}

void LobbyFixture::setDisplayedLevel(int level) {
    // Uses the table's entry for the level as the XP, so level must be a valid index; the check
    // confirms that the lobby shows it.
    center().m_profile.m_xp = center().m_xp_levels[level];
    ASSERT_EQ(SelectLevelSceneLayer::displayedLevel(), level);
}

SelectLevelSceneLayer* LobbyFixture::showLobby(int frames) {
    auto scene = SelectLevelSceneLayer::scene();
    m_harness->director().runWithScene(scene.get());
    m_harness->runFrames(frames);
    return running<SelectLevelSceneLayer>();
}

SelectCardSceneLayer* LobbyFixture::showCardSelection(int stage, int frames) {
    center().m_current_stage = stage;
    auto scene = SelectCardSceneLayer::scene();
    m_harness->director().runWithScene(scene.get());
    m_harness->runFrames(frames);
    return running<SelectCardSceneLayer>();
}

void LobbyFixture::settleCarousel(SelectLevelSceneLayer* lobby) {
    CoverFlow* flow = lobby->carousel();
    for (int i = 0; i < 600; ++i) {
        m_harness->runFrame();
        // Both conditions are needed, since a fling can pass over the target offset while still
        // moving. The 600 frames bound the wait.
        if (flow->motionState() != CoverFlow::kFling && flow->scrollOffset() == flow->snapTarget())
            break;
    }
    m_harness->runFrame();
}

void LobbyFixture::turnTo(SelectLevelSceneLayer* lobby, int target) {
    for (int guard = 0; guard < 24 && lobby->carousel()->currentIndex() != target; ++guard) {
        const int current = lobby->carousel()->currentIndex();
        // Adding 12 keeps the remainder non-negative. From 10 to 1 gives 3, so the tap lands at x
        // = 945; from 1 to 10 gives 9, so it lands at 15. A tie of 6 taps at 945.
        const int forward = (target - current + 12) % 12;
        m_harness->tap(forward <= 6 ? 945.f : 15.f, 300.f);
        settleCarousel(lobby);
    }
}

bool LobbyFixture::logged(const std::string& part) const {
    std::lock_guard<std::mutex> lock(m_log->mutex);
    return std::any_of(m_log->lines.begin(), m_log->lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
}
