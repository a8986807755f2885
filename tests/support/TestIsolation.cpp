// Linked into every test program: before each test the engine's shared services are put back as a
// fresh process has them, so that a test binary passes run whole, in any order (--gtest_shuffle), and
// not only one test per process.
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Random.h"
#include "engine/core/TaskQueue.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/Clock.h"
#include "engine/services/Log.h"
#include "engine/services/Settings.h"
#include "engine/services/SettingsStorage.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/BMFontCache.h"
#include "engine/ui/FontRasterizer.h"
#include "engine/ui/SpriteFrameCache.h"

namespace {

class FreshServices final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { reset(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        // What the test left in the queue belongs to its objects, gone now: never run in the next test.
        engine::TaskQueue::shared().discard();
    }

    static void reset() {
        engine::setLogSink(nullptr);
        engine::setClock(nullptr);
        engine::Rand48::shared().setOverride(nullptr);
        engine::TaskQueue::shared().discard();
        engine::NotificationCenter::getInstance().setPostHook(nullptr);
        engine::Director::getInstance()->reset();
        // Pictures, sheets and fonts an earlier test loaded (or failed to load, from another pack root)
        // are not this test's: a placeholder cached then would stand in for a real picture now.
        engine::SpriteFrameCache::shared().removeSpriteFrames();
        engine::TextureCache::shared().removeAllTextures();
        engine::BMFontCache::shared().clear();
        engine::FontRasterizer::install(nullptr);
        // A new recording device: no sound of an earlier test is in its log.
        engine::AudioEngine::shared().setDevice(nullptr);
        engine::Settings& settings = engine::Settings::shared();
        settings.useStorage(nullptr);
        settings.setSyncMode(engine::Settings::SyncMode::Background);
        settings.setSyncDelay(engine::Settings::kSyncDelay);
        settings.setJournalLimit(0);
        settings.setDurableListener(nullptr);
    }
};

const bool g_installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshServices);
    return true;
}();

}  // namespace
