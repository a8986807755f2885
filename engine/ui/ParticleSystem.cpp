/*
 * Simulates and draws the particles of one emitter. create loads a plist and its texture and
 * passes them to init, which schedules update. Each update ages and moves the live particles,
 * emits new ones by rate, ends emission when the duration is over and can remove the finished
 * emitter; draw turns the survivors into one quad each. Rates of change are worked out once, in
 * emitParticle, and advance adds them up step by step. Stopping and dying out are separate:
 * m_active governs emission, while m_particles empties at its own pace.
 */
#include "engine/ui/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/render/DrawList.h"
#include "engine/services/Log.h"
#include "engine/ui/ResourceText.h"
#include "engine/ui/TextureAccess.h"

namespace engine {
namespace {

constexpr float kDegreesToRadians = std::numbers::pi_v<float> / 180;

float clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

}  // namespace

RefPtr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
    std::string error;
    ParticleConfig config;
    int badValues = 0;
    auto text = readResourceText(plistFile, error);
    if (!text || !parseParticleConfig(*text, config, badValues, error)) {
        log("particle file %s not loaded: %s", plistFile.c_str(), error.c_str());
        // The default config has maxParticles 0, so update finds no room to emit, and callers
        // still get a usable node.
        return createWithConfig(ParticleConfig(), nullptr);
    }
    if (badValues > 0)
        log("particle file %s: %d unusable values replaced by defaults", plistFile.c_str(), badValues);
    if (config.hasEmbeddedTexture)
        log("particle file %s: embedded texture ignored, using %s", plistFile.c_str(),
            config.textureFileName.c_str());
    Texture2D* texture = nullptr;
    // The texture name is resolved against the plist's own folder. Without a name the texture
    // stays null.
    if (!config.textureFileName.empty())
        texture = uiLoadTexture(resourceFolder(plistFile) + config.textureFileName);
    return createWithConfig(config, texture);
}

RefPtr<ParticleSystem> ParticleSystem::createWithConfig(const ParticleConfig& config, Texture2D* texture) {
    RefPtr<ParticleSystem> system(new ParticleSystem());
    system->init(config, texture);
    return system;
}

void ParticleSystem::init(const ParticleConfig& config, Texture2D* texture) {
    m_config = config;
    m_positionType = config.positionType == 0 ? PositionType::Free : PositionType::Relative;
    // Pairs with the release in the destructor, so the emitter holds its own reference for its
    // whole life.
    uiRetainTexture(texture);
    m_texture = texture;
    // update stops emitting at maxParticles, so after this reserve push_back does not reallocate.
    m_particles.reserve(static_cast<size_t>(std::max(0, m_config.maxParticles)));
    setAnchorPoint({0.5f, 0.5f});
    m_active = true;
    scheduleUpdate();
}

ParticleSystem::~ParticleSystem() {
    uiReleaseTexture(m_texture);
}

// init has already scheduled a new emitter, so the check below keeps its first entry from
// scheduling it again.
void ParticleSystem::onEnter() {
    Node::onEnter();
    // Removal from a parent cleans up the schedule; coming back must bring it back.
    if (!scheduler().isUpdateScheduled(this))
        scheduleUpdate();
}

void ParticleSystem::resetSystem() {
    m_active = true;
    m_elapsed = 0;
    m_emitCounter = 0;
    m_particles.clear();
}

void ParticleSystem::stopSystem() {
    m_active = false;
    // The value is not read again before resetSystem zeroes it, so an endless emitter can store
    // its -1 here.
    m_elapsed = m_config.duration;
    m_emitCounter = 0;
}

// Dividing by 2^30 spreads the draw over a span of 2, and subtracting 1 centres it: 0 gives -1 and
// 2^30 gives 0. A generator set through setRandomSource is not owned and must outlive its use
// here.
float ParticleSystem::randomMinus1To1() {
    Rand48& random = m_random ? *m_random : Rand48::shared();
    // lrand48 gives 31 bits.
    return static_cast<float>(static_cast<double>(random.next()) / 1073741824.0 - 1.0);
}

// The order of the draws is part of the result: with a seeded generator, adding, removing or
// moving one changes the particles that follow.
void ParticleSystem::emitParticle() {
    const ParticleConfig& c = m_config;
    Particle p;
    // Lifespan 1 with variance 2 and a draw of -0.75 would give -0.5, hence the clamp. A particle
    // with no time left is still added, and the next update drops it.
    p.timeToLive = std::max(0.0f, c.lifespan + c.lifespanVariance * randomMinus1To1());
    p.position = {c.sourcePosition.x + c.sourcePositionVariance.x * randomMinus1To1(),
                  c.sourcePosition.y + c.sourcePositionVariance.y * randomMinus1To1()};
    // Stored whatever the position type, since setPositionType can switch to Free while the
    // particle lives.
    p.emitterOrigin = convertToWorldSpace({0, 0});

    ColorF start{clamp01(c.startColor.r + c.startColorVariance.r * randomMinus1To1()),
                 clamp01(c.startColor.g + c.startColorVariance.g * randomMinus1To1()),
                 clamp01(c.startColor.b + c.startColorVariance.b * randomMinus1To1()),
                 clamp01(c.startColor.a + c.startColorVariance.a * randomMinus1To1())};
    ColorF end{clamp01(c.finishColor.r + c.finishColorVariance.r * randomMinus1To1()),
               clamp01(c.finishColor.g + c.finishColorVariance.g * randomMinus1To1()),
               clamp01(c.finishColor.b + c.finishColorVariance.b * randomMinus1To1()),
               clamp01(c.finishColor.a + c.finishColorVariance.a * randomMinus1To1())};
    // A particle that lives no time at all changes nothing.
    float perSecond = p.timeToLive > 0 ? 1 / p.timeToLive : 0;
    p.color = start;
    // Change per second, so that the finish colour is reached as the life ends: alpha going from 1
    // to 0 over 2 seconds gives -0.5.
    p.deltaColor = {(end.r - start.r) * perSecond, (end.g - start.g) * perSecond,
                    (end.b - start.b) * perSecond, (end.a - start.a) * perSecond};

    float startSize = std::max(0.0f, c.startSize + c.startSizeVariance * randomMinus1To1());
    // A negative finish size makes both sizes equal, so deltaSize is 0, and the finish variance is
    // not drawn.
    float endSize = c.finishSize < 0
                        ? startSize
                        : std::max(0.0f, c.finishSize + c.finishSizeVariance * randomMinus1To1());
    p.size = startSize;
    p.deltaSize = (endSize - startSize) * perSecond;

    float startRotation = c.rotationStart + c.rotationStartVariance * randomMinus1To1();
    float endRotation = c.rotationEnd + c.rotationEndVariance * randomMinus1To1();
    p.rotation = startRotation;
    p.deltaRotation = (endRotation - startRotation) * perSecond;

    float angle = (c.angle + c.angleVariance * randomMinus1To1()) * kDegreesToRadians;
    if (c.emitterType == ParticleConfig::EmitterType::Gravity) {
        float speed = c.speed + c.speedVariance * randomMinus1To1();
        // direction is a velocity, with the speed already multiplied in.
        p.direction = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.radialAcceleration = c.radialAcceleration + c.radialAccelerationVariance * randomMinus1To1();
        p.tangentialAcceleration =
            c.tangentialAcceleration + c.tangentialAccelerationVariance * randomMinus1To1();
        // atan2 measures counterclockwise while rotation is in clockwise degrees, hence the minus:
        // a particle heading straight up gets -90. This happens at birth; advance does not turn
        // the particle after its later course.
        if (c.rotationIsDir)
            p.rotation = -std::atan2(p.direction.y, p.direction.x) / kDegreesToRadians;
    } else {
        float startRadius = c.maxRadius + c.maxRadiusVariance * randomMinus1To1();
        float endRadius = c.minRadius + c.minRadiusVariance * randomMinus1To1();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) * perSecond;
        p.angle = angle;
        // Despite its name the field holds radians per second, which advance adds straight to the
        // angle.
        p.degreesPerSecond =
            (c.rotatePerSecond + c.rotatePerSecondVariance * randomMinus1To1()) * kDegreesToRadians;
        // Replaces the position drawn above, so the source position variance has no effect in
        // radius mode.
        p.position = {c.sourcePosition.x + std::cos(angle) * startRadius,
                      c.sourcePosition.y + std::sin(angle) * startRadius};
    }
    m_particles.push_back(p);
}

void ParticleSystem::advance(Particle& p, float dt) {
    const ParticleConfig& c = m_config;
    if (c.emitterType == ParticleConfig::EmitterType::Gravity) {
        Vec2 radial;
        // Radial pull is measured from the emitter's origin, not from sourcePosition. The length
        // test avoids dividing by zero for a particle exactly there.
        float length = p.position.length();
        if (length > 0)
            radial = p.position * (1 / length);
        Vec2 tangential{-radial.y, radial.x};
        Vec2 acceleration = radial * p.radialAcceleration + tangential * p.tangentialAcceleration + c.gravity;
        // Velocity changes before position, so the new speed already counts in this step: from
        // rest, with gravity -10 and dt 0.1, the velocity becomes -1 and the particle moves -0.1.
        p.direction = p.direction + acceleration * dt;
        p.position = p.position + p.direction * dt;
    } else {
        p.angle += p.degreesPerSecond * dt;
        // Stopping at 0 keeps a shrinking radius from turning negative and throwing the particle
        // out on the opposite side.
        p.radius = std::max(0.0f, p.radius + p.deltaRadius * dt);
        p.position = {c.sourcePosition.x + std::cos(p.angle) * p.radius,
                      c.sourcePosition.y + std::sin(p.angle) * p.radius};
    }
    p.color = {clamp01(p.color.r + p.deltaColor.r * dt), clamp01(p.color.g + p.deltaColor.g * dt),
               clamp01(p.color.b + p.deltaColor.b * dt), clamp01(p.color.a + p.deltaColor.a * dt)};
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

void ParticleSystem::update(float dt) {
    // Written as a negation so that a NaN step is turned away along with zero and negative ones.
    if (!(dt > 0))
        return;
    // Age first, so a particle born this frame starts its life at the frame's end.
    for (size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive > 0) {
            advance(p, dt);
            ++i;
        } else {
            // The last particle fills the gap, and i stays put so that it gets its own turn: if A
            // dies in A, B, C, the list becomes C, B and C is handled next. List order is
            // therefore not kept.
            p = m_particles.back();
            m_particles.pop_back();
        }
    }

    size_t capacity = static_cast<size_t>(std::max(0, m_config.maxParticles));
    if (m_active && m_config.emissionRate > 0) {
        // The counter carries the remainder between frames. At 50 a second the interval is 0.02,
        // so a step of 0.05 emits two particles and leaves 0.01.
        float interval = 1 / m_config.emissionRate;
        if (m_particles.size() < capacity)
            m_emitCounter += dt;
        while (m_particles.size() < capacity && m_emitCounter >= interval) {
            emitParticle();
            m_emitCounter -= interval;
        }
        // A full emitter does not save up particles for later.
        if (m_particles.size() >= capacity)
            m_emitCounter = std::min(m_emitCounter, interval);
    }
    // The small tolerance absorbs rounding in the summed steps, which could otherwise cost an
    // extra frame of emission. A duration of 0 still gets one update.
    if (m_active) {
        m_elapsed += dt;
        if (m_config.duration >= 0 && m_elapsed + 1e-6 >= m_config.duration)
            stopSystem();
    }

    if (!m_active && m_particles.empty() && m_autoRemoveOnFinish && parent()) {
        // Keep this last: the parent may hold the final reference, so removal can destroy the
        // emitter.
        unscheduleUpdate();
        removeFromParent();
    }
}

void ParticleSystem::draw(DrawList& list, const AffineTransform& world) {
    if (m_particles.empty())
        return;
    Size textureSize = uiTextureSize(m_texture);
    // For an emitter moved without scaling or turning from x 100 to 130, a particle born at 100 is
    // shifted by -30, which cancels the move.
    Vec2 origin = m_positionType == PositionType::Free ? convertToWorldSpace({0, 0}) : Vec2();
    Color3B tint = displayedColor();
    float opacity = static_cast<float>(displayedOpacity()) / 255;
    for (const Particle& p : m_particles) {
        // Free particles stay where they were emitted: undo the emitter's travel since then.
        Vec2 centre = p.position;
        if (m_positionType == PositionType::Free)
            centre = centre + (p.emitterOrigin - origin);
        float half = p.size / 2;
        float radians = -p.rotation * kDegreesToRadians;  // clockwise degrees
        float cosine = std::cos(radians);
        float sine = std::sin(radians);
        const Vec2 corners[4] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
        // Corners start at the bottom left with y up, while texture rows count from the top, so
        // the bottom corners take the full height.
        const Vec2 texels[4] = {
            {0, textureSize.height}, {textureSize.width, textureSize.height}, {textureSize.width, 0}, {0, 0}};
        DrawQuad quad;
        quad.texture = m_texture;
        for (int i = 0; i < 4; ++i) {
            Vec2 local{centre.x + corners[i].x * cosine - corners[i].y * sine,
                       centre.y + corners[i].x * sine + corners[i].y * cosine};
            quad.vertices[i] = {world.apply(local), texels[i]};
        }
        // Scales a 0 to 1 channel to a byte and rounds: 0.5 with scale 255 gives 128. Passing the
        // tint as the scale multiplies it in.
        auto channel = [](float value, uint8_t scale) {
            return static_cast<uint8_t>(std::lround(clamp01(value) * static_cast<float>(scale)));
        };
        quad.color = {channel(p.color.r, tint.r), channel(p.color.g, tint.g), channel(p.color.b, tint.b),
                      channel(p.color.a * opacity, 255)};
        quad.blend = m_config.blendFunc;
        quad.node = this;
        list.addQuad(quad);
    }
}

}  // namespace engine
