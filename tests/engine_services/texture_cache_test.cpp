#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/Node.h"
#include "engine/core/TaskQueue.h"
#include "engine/services/AssetSource.h"
#include "engine/services/FileUtils.h"
#include "engine/services/TextureCache.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"
#include "support/TempFolder.h"
#include "support/TestColours.h"
#include "support/TestScale.h"

namespace {

using test_support::kBlue;
using test_support::kRed;

using engine::Color4B;
using engine::RefPtr;
using engine::TaskQueue;
using engine::Texture2D;
using engine::TextureCache;

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        TaskQueue::shared().bindGameThread();
        std::filesystem::create_directories(assets.file("images"));
        test_support::writeSolidPng(assets.file("images/ball.png"), 30, 20, kBlue, kRed);
        test_support::writeSolidPng(assets.file("images/card.png"), 8, 4, kRed, kBlue);
        // The first four bytes match the PNG signature and the rest does not, so this file is
        // found but cannot be decoded, unlike a missing one.
        test_support::writeWholeFile(assets.file("images/broken.png"), "\x89PNG but not really");
        // Saved before setResourceRoot, so that TearDown puts back the paths from before this
        // test.
        savedPaths = engine::FileUtils::shared().searchPaths();
        engine::FileUtils::shared().setResourceRoot(assets.path());
    }
    void TearDown() override {
        // Callbacks may refer to locals of the finished test body, so the cache drops its waiting
        // loads before the queue is drained.
        cache.shutdown();
        TaskQueue::shared().drain();
        engine::FileUtils::shared().setSearchPaths(savedPaths);
    }

    // Runs the game thread's queue until `done` holds (bounded, so a lost callback fails instead of hanging).
    template <class Done>
    bool drainUntil(Done done) {
        auto giveUp = std::chrono::steady_clock::now() + test_support::guard(std::chrono::seconds(10));
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) {
                return false;
            }
            if (TaskQueue::shared().drain() == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return true;
    }
    bool drainUntilIdle() {
        return drainUntil(
            [&] { return cache.pendingAsyncLoads() == 0 && TaskQueue::shared().pending() == 0; });
    }

    // Declared before the cache and so destroyed after it: the folder is still there while the
    // cache goes away.
    test_support::TempFolder assets;
    std::vector<std::string> savedPaths;
    TextureCache cache;
};

TEST_F(TextureCacheTest, SyncLoadDecodesAndCaches) {
    Texture2D* ball = cache.addImage("images/ball.png");
    ASSERT_NE(ball, nullptr);
    EXPECT_FALSE(ball->placeholder());
    EXPECT_EQ(ball->pixelsWide(), 30);
    EXPECT_EQ(ball->pixelsHigh(), 20);
    EXPECT_EQ(ball->name(), "images/ball.png");
    // Only the file's top-left pixel is red, so a picture decoded upside down would fail here.
    EXPECT_EQ(ball->pixelAt(0, 0), kRed);
    EXPECT_EQ(ball->pixelAt(29, 19), kBlue);
    EXPECT_EQ(cache.addImage("images/ball.png"), ball);
    EXPECT_EQ(cache.textureForKey("images/ball.png"), ball);
    // A lookup by key does not load: card.png is on disk, but nobody has asked for it yet.
    EXPECT_EQ(cache.textureForKey("images/card.png"), nullptr);
}

TEST_F(TextureCacheTest, UnloadablePicturesGiveSizedPlaceholdersAndOneLogLine) {
    cache.setPlaceholderSizeProvider([](const std::string& path) -> std::optional<engine::Size> {
        if (path == "images/missing.png") {
            return engine::Size{120, 40};
        }
        return std::nullopt;
    });
    test_support::LogCapture log;
    std::vector<std::pair<std::string, std::string>> damaged;
    cache.setDamageObserver(
        [&damaged](const std::string& path, const std::string& what) { damaged.emplace_back(path, what); });
    struct Case {
        const char* path;
        int width;
        int height;
        bool found;
    };
    const Case cases[] = {
        {"images/missing.png", 120, 40, false},
        {"images/unknown.png", TextureCache::kPlaceholderSide, TextureCache::kPlaceholderSide, false},
        {"images/broken.png", TextureCache::kPlaceholderSide, TextureCache::kPlaceholderSide, true},
    };
    for (const auto& c : cases) {
        log.clear();
        damaged.clear();
        Texture2D* texture = cache.addImage(c.path);
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(texture->placeholder()) << c.path;
        EXPECT_EQ(texture->pixelsWide(), c.width) << c.path;
        EXPECT_EQ(texture->pixelsHigh(), c.height) << c.path;
        EXPECT_EQ(texture->pixelAt(0, 0), (Color4B{255, 0, 255, 255}));
        EXPECT_EQ(cache.addImage(c.path), texture);
        EXPECT_EQ(log.lines().size(), 1u) << c.path;
        // The host hears of it once, with what went wrong.
        ASSERT_EQ(damaged.size(), 1u) << c.path;
        EXPECT_EQ(damaged[0].first, c.path);
        EXPECT_EQ(damaged[0].second == "missing", !c.found) << damaged[0].second;
    }
    cache.addImage("images/ball.png");
    EXPECT_TRUE(damaged.size() == 1u) << "a good picture is no damage";
}

TEST_F(TextureCacheTest, AsyncCallbacksRunOnTheGameThreadOnlyWhenDrained) {
    std::vector<std::pair<std::string, bool>> delivered;
    auto gameThread = std::this_thread::get_id();
    auto remember = [&](const char* label) {
        return [&, label](Texture2D* texture) {
            EXPECT_EQ(std::this_thread::get_id(), gameThread);
            ASSERT_NE(texture, nullptr);
            delivered.emplace_back(label, texture->placeholder());
        };
    };
    test_support::LogCapture log;
    cache.addImageAsync("images/ball.png", nullptr, remember("ball"));
    cache.addImageAsync("images/ball.png", nullptr, remember("ball again"));
    cache.addImageAsync("images/nowhere.png", nullptr, remember("missing"));
    // Nothing runs behind the game thread's back: once the worker has handed both pictures (the ball
    // once for its two callbacks, and the missing one) to the game thread's queue, still only a drain
    // delivers.
    const auto decodeGuard = std::chrono::steady_clock::now() + test_support::guard(std::chrono::seconds(10));
    while ((cache.pendingAsyncLoads() > 0 || TaskQueue::shared().pending() < 2) &&
           std::chrono::steady_clock::now() < decodeGuard)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(cache.pendingAsyncLoads(), 0u);
    EXPECT_TRUE(delivered.empty());
    ASSERT_TRUE(drainUntil([&] { return delivered.size() == 3; }));
    EXPECT_EQ(delivered, (std::vector<std::pair<std::string, bool>>{
                             {"ball", false}, {"ball again", false}, {"missing", true}}));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(cache.textureForKey("images/ball.png")->pixelsWide(), 30);

    // A cached picture still answers through the queue.
    cache.addImageAsync("images/ball.png", nullptr, remember("cached"));
    EXPECT_EQ(delivered.size(), 3u);
    ASSERT_TRUE(drainUntil([&] { return delivered.size() == 4; }));
}

// The pack's folder, noting which thread read each file; reads of `held` wait until it is let go.
class WatchedFolder final : public engine::AssetSource {
public:
    WatchedFolder(const std::string& folder, std::string held)
        : m_folder({folder}), m_held(std::move(held)) {}
    bool contains(const std::string& name) const override { return m_folder.contains(name); }
    std::optional<std::vector<uint8_t>> read(const std::string& name) const override {
        std::unique_lock lock(m_mutex);
        m_readers.emplace(name, std::this_thread::get_id());
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return name != m_held || m_released; });
        lock.unlock();
        return m_folder.read(name);
    }
    std::string describe() const override { return "watched " + m_folder.describe(); }

    void release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    bool waitForRead(const std::string& name) const {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, test_support::guard(std::chrono::seconds(10)),
                                  [&] { return m_readers.count(name) != 0; });
    }
    std::vector<std::thread::id> readers(const std::string& name) const {
        std::lock_guard lock(m_mutex);
        std::vector<std::thread::id> ids;
        for (auto [it, end] = m_readers.equal_range(name); it != end; ++it)
            ids.push_back(it->second);
        return ids;
    }

private:
    engine::FolderAssetSource m_folder;
    const std::string m_held;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable std::multimap<std::string, std::thread::id> m_readers;
    bool m_released = false;
};

// A prefetched picture is read and decoded once, on the worker, and its first use takes it; one still
// queued behind a slow load is decoded by its first use at once instead of waiting. Callbacks asked
// for before still run once, from the queue, with the texture the first use made.
TEST_F(TextureCacheTest, PrefetchedPicturesAreDecodedOnceAndTheFirstUseTakesThem) {
    const auto gameThread = std::this_thread::get_id();
    auto source = std::make_shared<WatchedFolder>(assets.path(), "images/card.png");
    engine::FileUtils::shared().setAssetSource(source);
    // Let go however the test ends, so the worker can be joined.
    std::shared_ptr<void> letGo(nullptr, [&](void*) { source->release(); });

    cache.prefetch("images/ball.png");
    ASSERT_TRUE(source->waitForRead("images/ball.png"));
    Texture2D* ball = cache.addImage("images/ball.png");
    ASSERT_EQ(ball->pixelsWide(), 30);
    EXPECT_FALSE(ball->placeholder());
    ASSERT_EQ(source->readers("images/ball.png").size(), 1u) << "decoded twice";
    EXPECT_NE(source->readers("images/ball.png")[0], gameThread);

    // The worker is held at the card; the broken picture queued behind it is decoded here.
    cache.prefetch("images/card.png");
    cache.prefetch("images/broken.png");
    int answered = 0;
    Texture2D* heard = nullptr;
    cache.addImageAsync("images/broken.png", nullptr, [&](Texture2D* texture) {
        ++answered;
        heard = texture;
    });
    ASSERT_TRUE(source->waitForRead("images/card.png"));
    test_support::LogCapture log;
    Texture2D* broken = cache.addImage("images/broken.png");
    EXPECT_TRUE(broken->placeholder());
    EXPECT_EQ(source->readers("images/broken.png"), std::vector<std::thread::id>{gameThread});
    EXPECT_EQ(answered, 0) << "a callback ran outside a drain";
    source->release();
    ASSERT_TRUE(drainUntilIdle());
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(heard, broken);
    EXPECT_EQ(cache.addImage("images/card.png")->pixelsWide(), 8);
    EXPECT_EQ(source->readers("images/card.png").size(), 1u);
    EXPECT_EQ(cache.textureForKey("images/ball.png"), ball);
}

TEST_F(TextureCacheTest, CallbacksForTargetsThatAreGoneAreDropped) {
    int calls = 0;
    auto count = [&](Texture2D*) { ++calls; };

    // Released by its owner while the loads were on their way (each waiting load holds it too).
    RefPtr<engine::Node> released = engine::Node::create();
    cache.addImageAsync("images/ball.png", released.get(), count);
    cache.addImageAsync("images/card.png", released.get(), count);
    // One reference is the test's own and two belong to the waiting loads.
    EXPECT_EQ(released->referenceCount(), 3);  // held while waiting
    // From here only the waiting loads keep the node alive, which counts as gone.
    released = nullptr;

    // Asked before it was shown, then shown and taken off again before the answer came.
    RefPtr<engine::Node> shownAndGone = engine::Node::create();
    // Off the stage both when asking and when answered, just like notYetShown below. Only having
    // entered and left in between sets it apart, so comparing the two end states would not be
    // enough.
    cache.addImageAsync("images/ball.png", shownAndGone.get(), count);
    shownAndGone->onEnter();
    shownAndGone->onExit();

    // On the stage when it asked, off it when the answer came.
    RefPtr<engine::Node> leaving = engine::Node::create();
    leaving->onEnter();
    cache.addImageAsync("images/card.png", leaving.get(), count);
    leaving->onExit();

    // Still owned and on the stage: delivered.
    RefPtr<engine::Node> staying = engine::Node::create();
    staying->onEnter();
    cache.addImageAsync("images/card.png", staying.get(), count);

    // Built but not yet on the stage (a layer loading in its init): delivered.
    RefPtr<engine::Node> notYetShown = engine::Node::create();
    cache.addImageAsync("images/ball.png", notYetShown.get(), count);

    ASSERT_TRUE(drainUntilIdle());
    // Six requests were made; only those for staying and notYetShown are delivered.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(staying->referenceCount(), 1);  // the cache let go
    EXPECT_EQ(leaving->referenceCount(), 1);
    staying->onExit();
}

TEST_F(TextureCacheTest, SurfaceLossDropsBackendHandlesAndDestructionReleasesThem) {
    std::vector<void*> freed;
    Texture2D::setHandleReleaser([&](void* handle) { freed.push_back(handle); });
    // Two variables give two distinct addresses to use as handles.
    int dummyA = 0;
    int dummyB = 0;
    Texture2D* ball = cache.addImage("images/ball.png");
    ball->setBackendHandle(&dummyA);
    cache.reloadAllTextures();
    EXPECT_EQ(ball->backendHandle(), nullptr);
    EXPECT_EQ(ball->pixelAt(1, 1), kBlue);  // the pixels are kept for the next upload
    ball->setBackendHandle(&dummyB);
    cache.removeAllTextures();
    // Only dummyB is released. The reload forgot dummyA without calling the releaser, while
    // removing the textures handed over the handle still set.
    EXPECT_EQ(freed, std::vector<void*>{&dummyB});
    // The releaser refers to the local vector, so it must be taken out before the test returns.
    Texture2D::setHandleReleaser(nullptr);
}

TEST_F(TextureCacheTest, ShutdownWithLoadsInFlightIsClean) {
    int calls = 0;
    // Twenty different names, so no request can share the load of another.
    for (int i = 0; i < 20; ++i) {
        cache.addImageAsync("images/ball" + std::to_string(i) + ".png", nullptr,
                            [&](Texture2D*) { ++calls; });
    }
    test_support::LogCapture quiet;
    cache.shutdown();
    TaskQueue::shared().drain();
    // Nothing is left waiting, no dropped callback runs late, and the cache works on.
    EXPECT_EQ(cache.pendingAsyncLoads(), 0u);
    bool answered = false;
    cache.addImageAsync("images/card.png", nullptr,
                        [&](Texture2D* texture) { answered = !texture->placeholder(); });
    ASSERT_TRUE(drainUntil([&] { return answered; }));
    // Checked last, after the further drains, so that a dropped callback running late would be
    // counted too.
    EXPECT_EQ(calls, 0);
}

}  // namespace
