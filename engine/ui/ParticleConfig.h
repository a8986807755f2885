#pragma once

#include <string>
#include <string_view>

#include "engine/core/Geometry.h"

namespace engine {

struct ColorF {
    float r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const ColorF&) const = default;
};

// What a Particle Designer style plist describes. Defaults make a harmless, empty emitter.
struct ParticleConfig {
    enum class EmitterType { Gravity = 0, Radius = 1 };

    int maxParticles = 0;
    // Seconds the emitter emits; -1 means forever.
    float duration = -1;
    EmitterType emitterType = EmitterType::Gravity;
    // Particles per second: the file's "emissionRate" when it has one, else maxParticles / lifespan.
    float emissionRate = 0;
    // The file's "positionType" when present: 0 free, 1 relative, 2 grouped.
    int positionType = 0;

    float angle = 0, angleVariance = 0;
    float lifespan = 0, lifespanVariance = 0;
    ColorF startColor, startColorVariance, finishColor, finishColorVariance;
    float startSize = 0, startSizeVariance = 0;
    // -1 means "keep the start size".
    float finishSize = 0, finishSizeVariance = 0;
    float rotationStart = 0, rotationStartVariance = 0, rotationEnd = 0, rotationEndVariance = 0;
    Vec2 sourcePosition, sourcePositionVariance;

    // Gravity mode.
    Vec2 gravity;
    float speed = 0, speedVariance = 0;
    float radialAcceleration = 0, radialAccelerationVariance = 0;
    float tangentialAcceleration = 0, tangentialAccelerationVariance = 0;
    bool rotationIsDir = false;

    // Radius mode.
    float maxRadius = 0, maxRadiusVariance = 0;
    float minRadius = 0, minRadiusVariance = 0;
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;

    BlendFunc blendFunc = BlendFunc::normal();
    std::string textureFileName;
    bool hasEmbeddedTexture = false;
};

// Parses a particle plist. Returns false with `error` set when the text is no plist dictionary;
// otherwise every missing or out-of-range value falls back to a safe default and is counted in
// `badValues` (so a caller can log one line).
bool parseParticleConfig(std::string_view plistText, ParticleConfig& out, int& badValues, std::string& error);

// Maps the OpenGL blend-factor numbers the files store onto ours; false for unknown numbers.
bool blendFactorFromGL(int glValue, BlendFactor& out);

}  // namespace engine
