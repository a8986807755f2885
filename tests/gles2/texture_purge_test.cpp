// A picture the engine released while no screen used it (a gone scene, the background) is loaded again
// when a screen asks for it, and the ES 2.0 renderer draws it as it did before it went.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Scene.h"
#include "engine/services/FileUtils.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/ResourcePurge.h"
#include "engine/ui/Sprite.h"
#include "support/GlTestSupport.h"

namespace {

using gles2_test::kDesignHeight;
using gles2_test::kDesignWidth;

class Gles2TexturePurge : public ::testing::Test {
protected:
    void SetUp() override {
        context = gles2_test::openContext(kDesignWidth, kDesignHeight, why);
        if (!context)
            GTEST_SKIP() << "no OpenGL ES 2.0 context here: " << why;
        folder = std::filesystem::temp_directory_path() / ("bingo-purge-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "pics");
        savedPaths = engine::FileUtils::shared().searchPaths();
        engine::FileUtils::shared().setResourceRoot(folder.string());
        // Translucent structure everywhere: a picture drawn from other pixels, or turned, shows.
        for (const auto& [name, seed] : {std::pair{"a", 3}, std::pair{"b", 9}}) {
            auto picture = gles2_test::patternTexture(90, 60, uint8_t(seed), true);
            std::string error;
            ASSERT_TRUE(engine::writePng((folder / "pics" / (std::string(name) + ".png")).string(), 90, 60,
                                         *picture->pixels(), &error))
                << error;
        }
    }
    void TearDown() override {
        if (context) {
            context->makeCurrent();
            renderer.releaseGlObjects();
            engine::TextureCache::shared().removeAllTextures();
            engine::FileUtils::shared().setSearchPaths(savedPaths);
            std::filesystem::remove_all(folder);
        }
    }

    // The running scene's next frame, drawn by the ES 2.0 renderer.
    std::vector<uint8_t> draw() {
        harness.runFrame();
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(gles2_test::drawWith(renderer, harness.director().viewport(), harness.lastFrame(), rgba));
        return rgba;
    }

    gles2_test::LeakCheckPause pause;
    std::string why;
    std::unique_ptr<engine::EglOffscreenContext> context;
    engine::Gles2Renderer renderer;
    engine::HeadlessHarness harness{{float(kDesignWidth), float(kDesignHeight)}};
    std::filesystem::path folder;
    std::vector<std::string> savedPaths;
};

// Two sprites of the two pictures, scaled and turned.
engine::RefPtr<engine::Scene> sceneOf(const char* first, const char* second) {
    auto scene = engine::Scene::create();
    auto a = engine::Sprite::create(first);
    a->setPosition(300, 300);
    a->setScale(2.5f);
    a->setRotation(20);
    scene->addChild(a.get());
    auto b = engine::Sprite::create(second);
    b->setPosition(650, 250);
    b->setScale(1.5f);
    scene->addChild(b.get());
    return scene;
}

TEST_F(Gles2TexturePurge, AReleasedPictureIsLoadedAgainOnNeedAndDrawsTheSame) {
    harness.director().runWithScene(sceneOf("pics/a.png", "pics/b.png").get());
    const std::vector<uint8_t> before = draw();
    const engine::Texture2D* loaded = engine::TextureCache::shared().textureForKey("pics/a.png");
    ASSERT_NE(loaded, nullptr);
    ASSERT_FALSE(loaded->placeholder());

    // Another screen, then the background: nothing holds the two pictures, so both go.
    harness.director().replaceScene(engine::Scene::create().get());
    const std::vector<uint8_t> empty = draw();
    ASSERT_GT(gles2_test::compareFrames(before, empty, kDesignWidth, kDesignHeight, 0).beyond, 0.01)
        << "the pictures show";
    engine::purgeUnusedResources(engine::PurgeReason::Background);
    ASSERT_EQ(engine::TextureCache::shared().textureForKey("pics/a.png"), nullptr);
    ASSERT_EQ(engine::TextureCache::shared().textureForKey("pics/b.png"), nullptr);
    draw();  // the renderer's store lets go of what it had for them

    // The first screen again, built anew: the pictures are decoded again and look as before.
    harness.director().replaceScene(sceneOf("pics/a.png", "pics/b.png").get());
    const std::vector<uint8_t> after = draw();
    const engine::Texture2D* reloaded = engine::TextureCache::shared().textureForKey("pics/a.png");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_FALSE(reloaded->placeholder());
    const auto difference = gles2_test::compareFrames(before, after, kDesignWidth, kDesignHeight, 0);
    EXPECT_EQ(difference.beyond, 0) << gles2_test::describe(difference);
}

}  // namespace
