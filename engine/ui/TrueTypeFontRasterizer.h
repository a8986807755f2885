#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/ui/FontRasterizer.h"

namespace engine {

class AssetSource;

// System-font text drawn from TrueType files in the resource pack (stb_truetype), on every target: it
// needs no platform library, so the phone, the browser and the desktop draw the same pixels. Names
// map onto Liberation Sans (Arial's metric twin): its bold face for names that ask for bold ("Arial
// Bold", "Arial-BoldMT"), the regular face for every other name. Sizes are design points, one pixel
// per point, rounded to whole pixels; lines are laid out as FreeType lays out a hinted font (ascent and
// line skip rounded up, advances and kerning rounded to whole pixels). A face the pack lacks (or whose
// file is damaged) is logged once, and its text is measured and drawn as the fixed-metrics boxes.
class TrueTypeFontRasterizer final : public FontRasterizer {
public:
    static constexpr const char* kRegularFile = "fonts/LiberationSans-Regular.ttf";
    static constexpr const char* kBoldFile = "fonts/LiberationSans-Bold.ttf";

    TrueTypeFontRasterizer();
    ~TrueTypeFontRasterizer() override;
    TrueTypeFontRasterizer(const TrueTypeFontRasterizer&) = delete;
    TrueTypeFontRasterizer& operator=(const TrueTypeFontRasterizer&) = delete;

    // The pack's font file a name resolves to.
    static std::string fontFileFor(const std::string& fontName);
    // True once the face for `fontName` has loaded from the pack (loads it on first ask).
    bool hasFace(const std::string& fontName);

    float lineHeight(const std::string& fontName, float fontSize) override;
    float measure(std::string_view text, const std::string& fontName, float fontSize) override;
    bool rasterize(const std::vector<TextLine>& lines, const std::string& fontName, float fontSize, int width,
                   int height, std::vector<uint8_t>& rgba) override;

private:
    struct Face;
    Face* face(const std::string& fontName);

    std::mutex m_mutex;
    std::map<std::string, std::unique_ptr<Face>> m_faces;  // by file; a face that failed is kept as null
    std::shared_ptr<const AssetSource> m_loadedFrom;
    FixedMetricsFontRasterizer m_fallback;
};

}  // namespace engine
