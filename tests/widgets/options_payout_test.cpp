// The options and payout boxes over a plain scene on the headless backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/PlatformAPI.h"
#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Scene.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/Settings.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "persist/support/TempSaveStore.h"
#include "support/RecordingPlatformHost.h"
#include "support/TouchCounterLayer.h"
#include "widgets/LayerDialog.h"
#include "widgets/OptionsLayer.h"
#include "widgets/PayoutLayer.h"

namespace {

// Counts feedback requests, so a test can tell that a tap reached the platform host and how often.
class FeedbackHost : public SilentPlatformHost {
public:
    FeedbackHost() : SilentPlatformHost("options-test") {}
    void feedback() override { ++feedbacks; }
    int feedbacks = 0;
};

class OptionsPayoutTest : public TempSaveStore {
protected:
    // The base set-up comes first, as the tests read and write stored settings. Both volumes start
    // at 1, because the audio engine is shared and a muted volume would otherwise carry over from
    // one test to the next.
    void SetUp() override {
        TempSaveStore::SetUp();
        PlatformAPI::setHost(&m_host);
        engine::AudioEngine::shared().setEffectsVolume(1);
        engine::AudioEngine::shared().setBackgroundMusicVolume(1);
        m_scene = engine::Scene::create();
        m_below = engine::makeRef<TouchCounterLayer>();
        m_scene->addChild(m_below.get());
        m_harness.director().runWithScene(m_scene.get());
        m_harness.runFrame();
    }
    // The stage is cleared before the host is withdrawn. The host is a member of this fixture, so
    // the global pointer must be reset before the fixture is destroyed. The base tear-down runs
    // last, mirroring SetUp.
    void TearDown() override {
        m_harness.director().reset();
        PlatformAPI::setHost(nullptr);
        engine::AudioEngine::shared().setEffectsVolume(1);
        engine::AudioEngine::shared().setBackgroundMusicVolume(1);
        TempSaveStore::TearDown();
    }

    // Works for a box type that offers create, show and kZOrder. The 0.3 s outlast the pop-in,
    // which has settled by 0.25 s, so taps at fixed coordinates meet the buttons at full scale.
    template <class Box>
    engine::RefPtr<Box> open() {
        engine::RefPtr<Box> box = Box::create();
        m_scene->addChild(box.get(), Box::kZOrder);
        box->show();
        m_harness.runSeconds(0.3);
        return box;
    }
    void tapNode(const engine::Node* node) {
        const engine::Size size = node->contentSize();
        const engine::Vec2 centre = node->convertToWorldSpace({size.width / 2, size.height / 2});
        m_harness.tap(centre.x, centre.y);
    }
    static float effects() { return engine::AudioEngine::shared().getEffectsVolume(); }
    static float music() { return engine::AudioEngine::shared().getBackgroundMusicVolume(); }

    engine::HeadlessHarness m_harness;
    FeedbackHost m_host;
    engine::RefPtr<engine::Scene> m_scene;
    engine::RefPtr<TouchCounterLayer> m_below;
};

TEST_F(OptionsPayoutTest, TheBoxPopsInAndOutAndNothingBelowHearsATouch) {
    engine::RefPtr<OptionsLayer> box = OptionsLayer::create();
    m_scene->addChild(box.get(), OptionsLayer::kZOrder);
    EXPECT_FALSE(box->isVisible());
    box->show();
    EXPECT_TRUE(box->isVisible());
    // No frame has run since show, so the box is visible but still at scale 0. It overshoots to
    // about 1.1 at 0.15 s and rests at 1.0 by 0.25 s.
    EXPECT_EQ(box->scale(), 0);
    m_harness.runSeconds(0.15);
    EXPECT_NEAR(box->scale(), 1.1f, 0.02f);
    m_harness.runSeconds(0.1);
    EXPECT_NEAR(box->scale(), 1.0f, 0.001f);

    // The points are one corner, the middle and the opposite corner, so the swallowing is checked
    // outside the box's middle as well.
    for (engine::Vec2 p : {engine::Vec2{20, 20}, engine::Vec2{480, 320}, engine::Vec2{940, 620}}) {
        m_harness.tap(p.x, p.y);
    }
    EXPECT_EQ(m_below->began, 0);

    m_harness.tap(803, 476.5f);  // close
    EXPECT_EQ(m_harness.playedEffects().back(), "music/click_sound.ogg");
    // Closing is animated: 0.1 s after the tap the box is still in the scene, and by 0.3 s it has
    // removed itself.
    m_harness.runSeconds(0.1);
    EXPECT_EQ(box->parent(), m_scene.get());
    m_harness.runSeconds(0.2);
    EXPECT_EQ(box->parent(), nullptr);
    m_harness.tap(480, 320);
    EXPECT_EQ(m_below->began, 1);
}

TEST_F(OptionsPayoutTest, WithSoundOffTheToggleShowsOffAndOneTapTurnsItBackOnForGood) {
    // The setting has to be stored before the box is built. SetUp left the effects volume at 1, so
    // the 0 read below shows that opening the box applies the stored value.
    engine::Settings::shared().setBool("sound_on", false);
    engine::Settings::shared().flush();
    auto box = open<OptionsLayer>();
    // Index 0 of a toggle is the on state and index 1 the off state.
    EXPECT_EQ(box->soundToggle()->selectedIndex(), 1u);
    EXPECT_EQ(box->musicToggle()->selectedIndex(), 0u);
    EXPECT_EQ(effects(), 0.0f);
    EXPECT_EQ(music(), 1.0f);

    m_harness.tap(703, 358);
    EXPECT_EQ(box->soundToggle()->selectedIndex(), 0u);
    EXPECT_EQ(effects(), 1.0f);
    // The click starts first (at the old volume), the volume changes after it.
    const auto log = m_harness.soundLog();
    // The sizes are unsigned, so with fewer than two entries size() - 2 would wrap round. The
    // assertion stops the test before that.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2].kind, engine::RecordingAudioDevice::Kind::PlayEffect);
    EXPECT_EQ(log[log.size() - 2].path, "music/click_sound.ogg");
    EXPECT_EQ(log.back().kind, engine::RecordingAudioDevice::Kind::EffectsVolume);

    relaunch();
    // The fallback is the opposite of the expected value, so a setting that was never stored fails
    // the check. The music test below picks its fallbacks the same way.
    EXPECT_TRUE(engine::Settings::shared().getBool("sound_on", false));
}

TEST_F(OptionsPayoutTest, TogglingMusicTwiceLeavesItAsItWasAcrossARestart) {
    auto box = open<OptionsLayer>();
    m_harness.tap(701, 271);
    EXPECT_EQ(music(), 0.0f);
    EXPECT_EQ(box->musicToggle()->selectedIndex(), 1u);
    relaunch();
    EXPECT_FALSE(engine::Settings::shared().getBool("music_on", true));
    // The same box is still on stage after the relaunch, so this tap flips the toggle back from
    // off to on.
    m_harness.tap(701, 271);
    EXPECT_EQ(music(), 1.0f);
    EXPECT_EQ(box->musicToggle()->selectedIndex(), 0u);
    relaunch();
    EXPECT_TRUE(engine::Settings::shared().getBool("music_on", false));
    EXPECT_EQ(effects(), 1.0f);

    // A box built after the restart shows what was stored.
    box->dismiss();
    // Gives the first box time to shrink and leave before another one opens in its place.
    m_harness.runSeconds(0.3);
    auto again = open<OptionsLayer>();
    EXPECT_EQ(again->musicToggle()->selectedIndex(), 0u);
}

TEST_F(OptionsPayoutTest, FeedbackGoesToTheHostAndTheBoxStaysOpen) {
    auto box = open<OptionsLayer>();
    m_harness.tap(702, 180.5f);
    EXPECT_EQ(m_host.feedbacks, 1);
    EXPECT_EQ(m_harness.playedEffects().back(), "music/click_sound.ogg");
    // Half a second is longer than a closing box needs, so a dismissal started by the button would
    // have removed the box by now.
    m_harness.runSeconds(0.5);
    EXPECT_EQ(box->parent(), m_scene.get());
}

TEST_F(OptionsPayoutTest, ThePayoutBoxClosesWithItsButtonOnly) {
    auto box = open<PayoutLayer>();
    // Sounds played up to here are left out of the comparison at the end, which looks at the tail
    // of the list alone.
    const size_t soundsBefore = m_harness.playedEffects().size();
    // One tap in the middle and one near the edge: neither may close the box or reach the layer
    // below.
    m_harness.tap(480, 320);
    m_harness.tap(100, 600);
    m_harness.runSeconds(0.5);
    EXPECT_EQ(box->parent(), m_scene.get());
    EXPECT_EQ(m_below->began, 0);
    m_harness.tap(735, 500.5f);
    m_harness.tap(735, 500.5f);  // a second tap during the shrink changes nothing
    m_harness.runSeconds(0.3);
    EXPECT_EQ(box->parent(), nullptr);
    const auto sounds = m_harness.playedEffects();
    // The tail holds exactly one click for four taps. The two beside the button and the repeated
    // one during the shrink are silent.
    EXPECT_EQ(std::vector<std::string>(sounds.begin() + static_cast<long>(soundsBefore), sounds.end()),
              (std::vector<std::string>{"music/click_sound.ogg"}));
}

}  // namespace
