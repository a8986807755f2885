#pragma once

#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/ui/ParticleConfig.h"

namespace engine {

class Texture2D;
class Rand48;

// Quad particles as described by a particle file: gravity mode (speed, gravity, radial and tangential
// acceleration) or radius mode (particles circling the emitter with a shrinking or growing radius).
// It emits maxParticles / lifespan particles a second for `duration` seconds (-1 = forever) and runs
// on the scheduler while on the stage. Every random draw comes from the engine's seedable generator.
class ParticleSystem : public Node {
public:
    enum class PositionType {
        Free,      // particles stay where they were emitted when the emitter moves
        Relative,  // particles move with the emitter
        Grouped = Relative,
    };

    struct Particle {
        Vec2 position;       // from the emitter's origin at emission (y up)
        Vec2 emitterOrigin;  // the emitter's world origin at emission (Free mode)
        ColorF color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        // Gravity mode.
        Vec2 direction;
        float radialAcceleration = 0, tangentialAcceleration = 0;
        // Radius mode (radians).
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };

    // A missing or malformed file logs one line and gives an emitter that emits nothing.
    static RefPtr<ParticleSystem> create(const std::string& plistFile);
    static RefPtr<ParticleSystem> createWithConfig(const ParticleConfig& config, Texture2D* texture);
    ~ParticleSystem() override;

    // Starts emitting afresh (live particles are dropped); stopSystem stops emitting and lets the live
    // particles finish.
    void resetSystem();
    void stopSystem();
    bool isActive() const { return m_active; }
    size_t particleCount() const { return m_particles.size(); }
    const std::vector<Particle>& particles() const { return m_particles; }

    // Remove the emitter from its parent once it has stopped and its last particle died.
    void setAutoRemoveOnFinish(bool remove) { m_autoRemoveOnFinish = remove; }
    bool isAutoRemoveOnFinish() const { return m_autoRemoveOnFinish; }
    void setPositionType(PositionType type) { m_positionType = type; }
    PositionType positionType() const { return m_positionType; }

    const ParticleConfig& config() const { return m_config; }
    void setDuration(float seconds) { m_config.duration = seconds < 0 ? -1 : seconds; }
    void setEmissionRate(float perSecond) { m_config.emissionRate = perSecond < 0 ? 0 : perSecond; }
    void setBlendFunc(BlendFunc blend) { m_config.blendFunc = blend; }
    BlendFunc blendFunc() const { return m_config.blendFunc; }
    Texture2D* texture() const { return m_texture; }

    // The generator draws come from (Rand48::shared() unless a test hands in its own).
    void setRandomSource(Rand48* random) { m_random = random; }

    void update(float dt) override;
    void draw(DrawList& list, const AffineTransform& world) override;
    void onEnter() override;

private:
    ParticleSystem() = default;
    void init(const ParticleConfig& config, Texture2D* texture);
    // A uniform draw in [-1, 1).
    float randomMinus1To1();
    void emitParticle();
    void advance(Particle& particle, float dt);

    ParticleConfig m_config;
    Texture2D* m_texture = nullptr;  // retained
    std::vector<Particle> m_particles;
    Rand48* m_random = nullptr;
    float m_emitCounter = 0;
    double m_elapsed = 0;
    bool m_active = false;
    bool m_autoRemoveOnFinish = false;
    PositionType m_positionType = PositionType::Free;
};

}  // namespace engine
