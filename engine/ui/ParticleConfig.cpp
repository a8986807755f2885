/*
 * Turns the text of a particle plist into a ParticleConfig. parseParticleConfig has parsePlist
 * build a value tree, then reads named entries of its root dictionary through a small Reader that
 * checks ranges and tallies unusable values in the caller's counter. A malformed document fails
 * the whole parse, while an out-of-range value costs just that field its default. The emission
 * rate has to be read after the particle limit and the lifespan, because its default is computed
 * from them.
 */
#include "engine/ui/ParticleConfig.h"

#include <cmath>

#include "engine/ui/PlistValue.h"

namespace engine {
namespace {

// Bounds the count before the cast to int, and with it the storage a ParticleSystem reserves for
// one file.
constexpr int kMaxParticles = 10000;
constexpr float kMaxMagnitude = 1e6f;

// Borrows the dictionary and the counter by reference, so both must outlive the reader.
class Reader {
public:
    Reader(const PlistValue& dict, int& badValues) : m_dict(dict), m_badValues(badValues) {}

    // A number within [low, high]; `fallback` (and a tally) when present but unusable, plain
    // `fallback` when absent.
    float number(std::string_view key, float fallback, float low = -kMaxMagnitude,
                 float high = kMaxMagnitude) {
        const PlistValue* value = m_dict.find(key);
        if (!value)
            return fallback;
        auto number = value->number();
        // The bounds are inclusive and guard the file's value, not the fallback. With bounds 0 to
        // 1, a stored 1 passes, while 1.5 adds one to the tally and yields the fallback.
        if (!number || *number < low || *number > high) {
            ++m_badValues;
            return fallback;
        }
        return static_cast<float>(*number);
    }

    // Builds four keys from the prefix, so startColor reads startColorRed, startColorGreen,
    // startColorBlue and startColorAlpha. A missing channel becomes 0, which for alpha means fully
    // transparent, and each unusable channel is tallied on its own.
    ColorF color(std::string_view prefix) {
        std::string base(prefix);
        return {number(base + "Red", 0, 0, 1), number(base + "Green", 0, 0, 1),
                number(base + "Blue", 0, 0, 1), number(base + "Alpha", 0, 0, 1)};
    }

    BlendFactor blend(std::string_view key, BlendFactor fallback) {
        const PlistValue* value = m_dict.find(key);
        if (!value)
            return fallback;
        auto number = value->number();
        BlendFactor factor;
        // A number without a counterpart here counts as a bad value, just like text that is no
        // number.
        if (!number || !blendFactorFromGL(static_cast<int>(*number), factor)) {
            ++m_badValues;
            return fallback;
        }
        return factor;
    }

private:
    const PlistValue& m_dict;
    int& m_badValues;
};

}  // namespace

// Leaves `out` untouched for an unknown number, so a caller must test the result before reading
// it.
bool blendFactorFromGL(int glValue, BlendFactor& out) {
    switch (glValue) {
        case 0:
            out = BlendFactor::Zero;
            return true;
        case 1:
            out = BlendFactor::One;
            return true;
        case 0x0300:
            out = BlendFactor::SrcColor;
            return true;
        case 0x0302:
            out = BlendFactor::SrcAlpha;
            return true;
        case 0x0303:
            out = BlendFactor::OneMinusSrcAlpha;
            return true;
        case 0x0306:
            out = BlendFactor::DstColor;
            return true;
        case 0x0307:
            out = BlendFactor::OneMinusDstColor;
            return true;
        default:
            return false;
    }
}

bool parseParticleConfig(std::string_view plistText, ParticleConfig& out, int& badValues,
                         std::string& error) {
    // Both outputs are reset before parsing, so a failed call leaves defaults behind instead of
    // values from an earlier file.
    out = {};
    badValues = 0;
    auto root = parsePlist(plistText, error);
    if (!root)
        return false;
    if (!root->isDict()) {
        error = "not a dictionary";
        return false;
    }
    Reader read(*root, badValues);
    out.maxParticles = static_cast<int>(read.number("maxParticles", 0, 0, kMaxParticles));
    float duration = read.number("duration", -1, -1, kMaxMagnitude);
    // Folds everything from -1 up to 0 into the one marker for endless emission: -0.5 becomes -1,
    // while 0 stays 0.
    out.duration = duration < 0 ? -1 : duration;
    out.emitterType = read.number("emitterType", 0, 0, 1) >= 1 ? ParticleConfig::EmitterType::Radius
                                                               : ParticleConfig::EmitterType::Gravity;
    out.angle = read.number("angle", 0);
    out.angleVariance = read.number("angleVariance", 0);
    out.lifespan = read.number("particleLifespan", 0, 0, kMaxMagnitude);
    out.lifespanVariance = read.number("particleLifespanVariance", 0, 0, kMaxMagnitude);
    out.startColor = read.color("startColor");
    out.startColorVariance = read.color("startColorVariance");
    out.finishColor = read.color("finishColor");
    out.finishColorVariance = read.color("finishColorVariance");
    out.startSize = read.number("startParticleSize", 0, -1, kMaxMagnitude);
    out.startSizeVariance = read.number("startParticleSizeVariance", 0, 0, kMaxMagnitude);
    // A missing finish size becomes -1, not the struct's 0, so particles keep their start size
    // instead of shrinking to nothing.
    out.finishSize = read.number("finishParticleSize", -1, -1, kMaxMagnitude);
    out.finishSizeVariance = read.number("finishParticleSizeVariance", 0, 0, kMaxMagnitude);
    out.rotationStart = read.number("rotationStart", 0);
    out.rotationStartVariance = read.number("rotationStartVariance", 0);
    out.rotationEnd = read.number("rotationEnd", 0);
    out.rotationEndVariance = read.number("rotationEndVariance", 0);
    out.sourcePosition = {read.number("sourcePositionx", 0), read.number("sourcePositiony", 0)};
    out.sourcePositionVariance = {read.number("sourcePositionVariancex", 0, 0, kMaxMagnitude),
                                  read.number("sourcePositionVariancey", 0, 0, kMaxMagnitude)};
    out.gravity = {read.number("gravityx", 0), read.number("gravityy", 0)};
    out.speed = read.number("speed", 0);
    out.speedVariance = read.number("speedVariance", 0);
    out.radialAcceleration = read.number("radialAcceleration", 0);
    out.radialAccelerationVariance = read.number("radialAccelVariance", 0);
    out.tangentialAcceleration = read.number("tangentialAcceleration", 0);
    out.tangentialAccelerationVariance = read.number("tangentialAccelVariance", 0);
    out.rotationIsDir = read.number("rotationIsDir", 0, 0, 1) != 0;
    out.maxRadius = read.number("maxRadius", 0);
    out.maxRadiusVariance = read.number("maxRadiusVariance", 0);
    out.minRadius = read.number("minRadius", 0);
    out.minRadiusVariance = read.number("minRadiusVariance", 0);
    out.rotatePerSecond = read.number("rotatePerSecond", 0);
    out.rotatePerSecondVariance = read.number("rotatePerSecondVariance", 0);
    out.blendFunc = {read.blend("blendFuncSource", BlendFactor::SrcAlpha),
                     read.blend("blendFuncDestination", BlendFactor::OneMinusSrcAlpha)};
    if (const PlistValue* texture = root->find("textureFileName"))
        out.textureFileName = texture->text();
    // Records just that embedded data exists; ParticleSystem::create logs it and loads
    // textureFileName instead.
    if (const PlistValue* data = root->find("textureImageData"))
        out.hasEmbeddedTexture = !data->text().empty();
    // The computed rate also replaces an out-of-range one. With maxParticles 200 and lifespan 4 it
    // is 50 a second. A lifespan of 0 gives 0, which avoids the division and keeps the emitter
    // from emitting.
    out.emissionRate = read.number("emissionRate",
                                   out.lifespan > 0 ? static_cast<float>(out.maxParticles) / out.lifespan : 0,
                                   0, kMaxMagnitude);
    out.positionType = static_cast<int>(read.number("positionType", 0, 0, 2));
    return true;
}

}  // namespace engine
