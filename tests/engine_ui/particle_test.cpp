/*
 * Builds emitters from a config or a plist, advances them in fixed time steps and compares
 * particle counts, positions and drawn quads with values worked out by hand. Some tests call
 * update() directly, which needs no scene; others put the emitter in a scene and let
 * HeadlessHarness run the frames and record the quads. Randomness comes from a local Rand48 handed
 * over with setRandomSource, or from the shared one, which two tests seed first. The file tests
 * write their plists into a temporary resource root before loading them by relative name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/services/Texture2D.h"
#include "engine/ui/ParticleSystem.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// 64 particles living exactly 1 s: 64 a second, so one every 1/64 s; frames of 1/16 s emit 4 each.
// All binary fractions, so the counts are exact.
ParticleConfig steadyConfig() {
    ParticleConfig config;
    // Rate times lifespan is exactly this capacity, so in frames 17 to 24 four particles die while
    // four new ones take their slots, and the count stays at 64.
    config.maxParticles = 64;
    config.lifespan = 1;
    config.emissionRate = 64;
    config.duration = 1.5f;
    config.speed = 10;
    config.angleVariance = 180;
    config.startSize = 8;
    config.startColor = {1, 1, 1, 1};
    return config;
}

TEST(Particles, EmissionFollowsRateCapacityDurationAndLifespan) {
    Rand48 random(42);
    auto system = ParticleSystem::createWithConfig(steadyConfig(), nullptr);
    system->setRandomSource(&random);
    const float frame = 1.0f / 16;
    struct Checkpoint {
        int frame;
        size_t count;
        bool active;
    };
    // Emission stops after 1.5 s (frame 24); the last batch dies 1 s later (frame 40).
    const std::vector<Checkpoint> checkpoints = {
        {1, 4, true},    {4, 16, true},   {16, 64, true}, {17, 64, true},
        {24, 64, false}, {25, 60, false}, {39, 4, false}, {40, 0, false},
    };
    // Counts the updates made so far and carries over between checkpoints, so their frames must be
    // in ascending order: going from 4 to 16 runs 12 more updates.
    int done = 0;
    for (const Checkpoint& checkpoint : checkpoints) {
        for (; done < checkpoint.frame; ++done)
            system->update(frame);
        EXPECT_EQ(system->particleCount(), checkpoint.count) << "after frame " << checkpoint.frame;
        // Active means still emitting, not still visible: at frame 24 it turns false while 64
        // particles are alive.
        EXPECT_EQ(system->isActive(), checkpoint.active) << "after frame " << checkpoint.frame;
    }
}

TEST(Particles, SameSeedSameParticlesOtherSeedOtherParticles) {
    auto run = [](long seed) {
        // No random source is set on this emitter, so it draws from the shared generator. Seeding
        // restarts the sequence, which makes the second run(7) repeat the first exactly.
        Rand48::shared().seed(seed);
        auto system = ParticleSystem::createWithConfig(steadyConfig(), nullptr);
        for (int i = 0; i < 10; ++i)
            system->update(1.0f / 16);
        std::vector<Vec2> positions;
        for (const auto& particle : system->particles())
            positions.push_back(particle.position);
        return positions;
    };
    std::vector<Vec2> first = run(7);
    // Ten frames of four particles; at 10/16 s none has reached its lifespan of 1 s yet.
    EXPECT_EQ(first.size(), 40u);
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8), first);
}

TEST(Particles, GravityAndRadiusModesMoveParticlesAsConfigured) {
    ParticleConfig gravity;
    gravity.maxParticles = 1;
    gravity.lifespan = 10;
    // With room for one particle, this high rate fills the slot in the first update, and the 10 s
    // lifespan keeps the same particle alive through the test.
    gravity.emissionRate = 1000;
    gravity.angle = 90;
    gravity.speed = 100;
    gravity.gravity = {0, -100};
    Rand48 random(1);
    auto falling = ParticleSystem::createWithConfig(gravity, nullptr);
    falling->setRandomSource(&random);
    // The particle does not move in the update that creates it, so the four updates below are the
    // only ones that count.
    falling->update(0.25f);  // born
    for (int i = 0; i < 4; ++i)
        falling->update(0.25f);
    ASSERT_EQ(falling->particleCount(), 1u);
    // Semi-implicit steps of 0.25 s: speeds 75, 50, 25, 0 -> height 37.5.
    EXPECT_NEAR(falling->particles()[0].position.x, 0, 1e-3);
    // Speed changes before position: (75 + 50 + 25 + 0) * 0.25 = 37.5. Moving first would give
    // (100 + 75 + 50 + 25) * 0.25 = 62.5.
    EXPECT_NEAR(falling->particles()[0].position.y, 37.5f, 1e-3);
    // direction holds the current velocity, not a unit vector: 100 - 4 * 25 = 0.
    EXPECT_NEAR(falling->particles()[0].direction.y, 0, 1e-3);

    // The copy keeps the single slot, the high rate and the 10 s lifespan; the last of these sets
    // how fast the radius shrinks.
    ParticleConfig circling = gravity;
    circling.emitterType = ParticleConfig::EmitterType::Radius;
    circling.angle = 0;
    circling.maxRadius = 100;
    circling.minRadius = 0;
    circling.rotatePerSecond = 90;
    auto orbit = ParticleSystem::createWithConfig(circling, nullptr);
    orbit->setRandomSource(&random);
    orbit->update(0.5f);  // born at radius 100, angle 0
    EXPECT_NEAR(orbit->particles()[0].position.x, 100, 1e-3);
    orbit->update(1);  // a quarter turn; the radius shrinks by a tenth
    EXPECT_NEAR(orbit->particles()[0].position.x, 0, 1e-3);
    // The radius goes from 100 to 0 over 10 s, so one second leaves 90, and at 90 degrees all of
    // it lies on the y axis.
    EXPECT_NEAR(orbit->particles()[0].position.y, 90, 1e-3);
}

TEST(Particles, DrawsOneQuadPerLiveParticleOnTheScheduler) {
    // Declared first, so it is destroyed after the scene, texture and emitter handles below.
    HeadlessHarness harness;
    Rand48::shared().seed(3);
    auto scene = Scene::create();
    ParticleConfig config = steadyConfig();
    config.blendFunc = BlendFunc::additive();
    // 4 x 4 pixels of four bytes each make the 64 bytes.
    auto texture = Texture2D::createWithPixels(4, 4, std::vector<uint8_t>(64, 255), "dot");
    auto system = ParticleSystem::createWithConfig(config, texture.get());
    system->setPosition(300, 200);
    system->setAutoRemoveOnFinish(true);
    scene->addChild(system.get());
    harness.director().runWithScene(scene.get());
    harness.runSeconds(0.5);
    size_t live = system->particleCount();
    // Half a second at 64 a second is about 32 particles; the bounds leave room for how the
    // harness divides the time into frames.
    EXPECT_GT(live, 25u);
    EXPECT_LT(live, 40u);
    EXPECT_EQ(harness.quadsDrawnBy(system.get()), live);
    for (const DrawQuad& quad : harness.lastFrame().quads()) {
        if (quad.node != system.get())
            continue;
        EXPECT_EQ(quad.texture, texture.get());
        EXPECT_EQ(quad.blend, BlendFunc::additive());
        // Corner 2 is the top right one. Texels count downwards from the top of the picture, so it
        // is (4, 0) and not (4, 4).
        EXPECT_EQ(quad.vertices[2].texel, Vec2(4, 0));
        // Within the distance a particle can travel in half a second around the emitter.
        EXPECT_NEAR(quad.vertices[0].position.x, 300, 10);
        // Speed 10 for half a second gives 5, and half the start size of 8 adds 4, so a corner is
        // at most about 9 away.
        EXPECT_NEAR(quad.vertices[0].position.y, 200, 10);
    }
    // Emits for 1.5 s, the last particles die 1 s later, then the emitter leaves its parent.
    harness.runSeconds(2.6);
    // 0.5 s and 2.6 s make 3.1 s, past the 2.5 s at which the last particle dies.
    EXPECT_EQ(system->particleCount(), 0u);
    EXPECT_EQ(system->parent(), nullptr);
}

// Takes the midpoint of two opposite corners of the node's first quad, which is the centre even if
// the quad is turned. It suits emitters with a single particle, as further quads are ignored.
Vec2 quadCentre(const HeadlessHarness& harness, const Node* node) {
    for (const DrawQuad& quad : harness.lastFrame().quads()) {
        if (quad.node == node)
            return (quad.vertices[0].position + quad.vertices[2].position) * 0.5f;
    }
    // Nothing was drawn for this node; the value matches none of the positions the test expects.
    return {-1, -1};
}

TEST(Particles, FreeParticlesStayBehindRelativeOnesFollowTheEmitter) {
    HeadlessHarness harness;
    ParticleConfig config;
    config.maxParticles = 1;
    config.lifespan = 10;
    config.emissionRate = 1000;
    config.startSize = 4;
    config.startColor = {1, 1, 1, 1};
    auto texture = Texture2D::createWithPixels(2, 2, std::vector<uint8_t>(16, 255), "dot");
    auto scene = Scene::create();
    auto free = ParticleSystem::createWithConfig(config, texture.get());
    auto relative = ParticleSystem::createWithConfig(config, texture.get());
    relative->setPositionType(ParticleSystem::PositionType::Relative);
    // Both emitters start at the same place with the same config, so only the position type can
    // make them differ later.
    for (ParticleSystem* system : {free.get(), relative.get()}) {
        system->setPosition(100, 100);
        scene->addChild(system);
    }
    harness.director().runWithScene(scene.get());
    harness.runFrames(2);
    EXPECT_EQ(quadCentre(harness, free.get()), Vec2(100, 100));
    free->setPosition(200, 150);
    relative->setPosition(200, 150);
    // One frame after the move, the free particle is still where it was born, while the relative
    // one has shifted by the emitter's (100, 50).
    harness.runFrame();
    EXPECT_EQ(quadCentre(harness, free.get()), Vec2(100, 100));
    EXPECT_EQ(quadCentre(harness, relative.get()), Vec2(200, 150));
}

TEST(Particles, StoppedAndRestartedLikeTheBingoBursts) {
    Rand48 random(5);
    auto system = ParticleSystem::createWithConfig(steadyConfig(), nullptr);
    system->setRandomSource(&random);
    system->stopSystem();
    for (int i = 0; i < 8; ++i)
        system->update(1.0f / 16);
    EXPECT_EQ(system->particleCount(), 0u);
    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    system->update(1.0f / 16);
    // One frame's worth: the eight frames spent stopped must not be saved up and emitted after the
    // restart.
    EXPECT_EQ(system->particleCount(), 4u);
    system->resetSystem();  // a restart drops what was flying
    EXPECT_EQ(system->particleCount(), 0u);
}

class ParticleFileTest : public ::testing::Test {
protected:
    // Built anew for each test, so the resource root is in place before the body runs and the UI
    // caches are emptied after it.
    engine_ui_test::ResourceFolder folder;
};

TEST_F(ParticleFileTest, LoadsTheFileAndItsTexture) {
    folder.write("comm/ps/burst.plist", engine_ui_test::gravityParticles());
    auto system = ParticleSystem::create("comm/ps/burst.plist");
    EXPECT_EQ(system->config().maxParticles, 50);
    // The plist gives 1 for both blend factors.
    EXPECT_EQ(system->blendFunc(), BlendFunc::additive());
    ASSERT_NE(system->texture(), nullptr);
    EXPECT_EQ(system->texture()->name(), "comm/ps/star.png");  // next to the file; a placeholder here
}

TEST_F(ParticleFileTest, BrokenFilesGiveAnEmitterThatEmitsNothing) {
    const std::string valid = engine_ui_test::gravityParticles();
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"missing", ""},
        {"truncated", valid.substr(0, valid.size() / 3)},
        {"garbage", "\x89PNG\r\n\x1a\n not a plist"},
    };
    for (const auto& [what, contents] : cases) {
        std::string name = std::string("ps/") + what + ".plist";
        // The missing case leaves the file unwritten; its empty contents are not used.
        if (std::string(what) != "missing")
            folder.write(name, contents);
        // Lives for one case only, so the count of lines below belongs to this file alone.
        engine_ui_test::LogCapture logs;
        auto system = ParticleSystem::create(name);
        for (int i = 0; i < 10; ++i)
            system->update(0.1f);
        EXPECT_EQ(system->particleCount(), 0u) << what;
        EXPECT_EQ(logs.lines().size(), 1u) << what;
    }
    // Must come after the loop: a LogCapture resets the sink to null when destroyed, so one opened
    // earlier would have stopped recording.
    engine_ui_test::LogCapture logs;
    folder.write("ps/embedded.plist",
                 engine_ui_test::gravityParticles("<key>textureImageData</key><data>H4sIAAAAAAAAA</data>"));
    ParticleSystem::create("ps/embedded.plist");
    EXPECT_TRUE(logs.contains("embedded texture ignored"));
}

}  // namespace
