// Resource files arrive from disk and may be cut short or corrupted: every parser must either refuse
// the text or hand back values the renderer can trust, and never read outside it (ASan checks that).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/ui/BMFontData.h"
#include "engine/ui/ParticleConfig.h"
#include "engine/ui/SpriteSheetData.h"
#include "support/Fixtures.h"

using namespace engine;

namespace {

bool finite(float v) {
    return std::isfinite(v);
}

bool usableRect(const Rect& r) {
    return finite(r.origin.x) && finite(r.origin.y) && finite(r.size.width) && finite(r.size.height) &&
           r.size.width >= 0 && r.size.height >= 0;
}

// Every prefix of the text, and copies with one byte overwritten by characters that matter to the
// formats (delimiters, digits, signs, NUL, a high byte), at positions picked by a fixed seed.
std::vector<std::string> damagedCopies(const std::string& valid) {
    std::vector<std::string> copies;
    for (size_t cut = 0; cut < valid.size(); ++cut)
        copies.push_back(valid.substr(0, cut));
    const char replacements[] = {'\0', '<', '>', '/', '"', '=', ',', '{', '}', '-', '9', 'e', ' ', '\xff'};
    Rand48 random(20240611);
    for (int i = 0; i < 3000; ++i) {
        std::string copy = valid;
        const size_t at = size_t(random.next()) % copy.size();
        copy[at] = replacements[size_t(random.next()) % sizeof replacements];
        copies.push_back(std::move(copy));
    }
    return copies;
}

struct ParserCase {
    const char* what;
    std::string valid;
    // Parses the text; on success checks what came out and returns whether it is usable.
    std::function<bool(const std::string& text, bool& parsed)> parseAndCheck;
};

TEST(DamagedResources, ParsersRefuseOrReturnUsableValues) {
    const std::vector<ParserCase> cases = {
        {"sprite sheet", engine_ui_test::format2Sheet(),
         [](const std::string& text, bool& parsed) {
             SpriteSheetData sheet;
             std::string error;
             parsed = parseSpriteSheet(text, sheet, error);
             if (!parsed)
                 return !error.empty();
             for (const auto& frame : sheet.frames) {
                 if (!usableRect(frame.rect) || !finite(frame.offset.x) || !finite(frame.offset.y) ||
                     !finite(frame.originalSize.width) || !finite(frame.originalSize.height) ||
                     frame.originalSize.width < 0 || frame.originalSize.height < 0)
                     return false;
             }
             return sheet.skippedFrames >= 0;
         }},
        {"bitmap font", engine_ui_test::kernedFont(),
         [](const std::string& text, bool& parsed) {
             BMFontData font;
             std::string error;
             parsed = parseBMFont(text, font, error);
             if (!parsed)
                 return !error.empty();
             if (font.lineHeight <= 0)
                 return false;
             for (const auto& [id, glyph] : font.glyphs) {
                 if (glyph.id != id || !usableRect(glyph.rect))
                     return false;
             }
             return true;
         }},
        {"particles", engine_ui_test::gravityParticles(),
         [](const std::string& text, bool& parsed) {
             ParticleConfig config;
             int bad = 0;
             std::string error;
             parsed = parseParticleConfig(text, config, bad, error);
             if (!parsed)
                 return !error.empty();
             const float values[] = {config.duration,
                                     config.emissionRate,
                                     config.angle,
                                     config.lifespan,
                                     config.startSize,
                                     config.finishSize,
                                     config.speed,
                                     config.gravity.x,
                                     config.gravity.y,
                                     config.maxRadius,
                                     config.minRadius,
                                     config.rotatePerSecond,
                                     config.startColor.r,
                                     config.startColor.a,
                                     config.finishColor.g,
                                     config.sourcePosition.x,
                                     config.sourcePositionVariance.y};
             for (float v : values) {
                 if (!finite(v))
                     return false;
             }
             return config.maxParticles >= 0 && config.emissionRate >= 0 && config.lifespan >= 0 && bad >= 0;
         }},
    };
    for (const ParserCase& c : cases) {
        SCOPED_TRACE(c.what);
        bool parsed = false;
        ASSERT_TRUE(c.parseAndCheck(c.valid, parsed));
        ASSERT_TRUE(parsed) << "the undamaged text must parse";
        int refused = 0;
        for (const std::string& copy : damagedCopies(c.valid)) {
            ASSERT_TRUE(c.parseAndCheck(copy, parsed)) << "damaged text gave unusable values:\n" << copy;
            refused += parsed ? 0 : 1;
        }
        // Cutting the text short must be noticed at least for the shortest prefixes.
        EXPECT_GT(refused, 0);
    }
}

}  // namespace
