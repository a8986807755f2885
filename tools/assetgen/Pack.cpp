/*
 * Encodes canvases and writes the text files that describe them. Sheets and fonts share one path:
 * a list of frames goes through pack, which settles the atlas size and one spot per frame, the
 * frames are drawn there, and the descriptor is written once the picture has been saved. Spots and
 * frames are matched by index, so the list must keep its order from packing to the last line of
 * text. Particle files need no atlas and mix a few manifest values into a fixed effect. Failures
 * come back as false.
 */
#include "Pack.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace assetgen {

// Folders that exist already count as success, because create_directories sets ec on failure and
// not when there was nothing to make. Taking an error_code also turns a failure into a return
// value instead of an exception.
bool makeParentDirs(const std::string& file) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    return !ec;
}

bool writeTextFile(const std::string& file, const std::string& content) {
    if (!makeParentDirs(file))
        return false;
    // Binary mode keeps every newline a single byte on any platform. A failed open needs no check
    // of its own: the stream stays in its failed state, the insertion does nothing and the result
    // is false.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out);
}

bool writePicture(const std::string& file, const Canvas& canvas) {
    if (!makeParentDirs(file))
        return false;
    auto pixels = canvas.toRgba8();
    // Case matters here, and at least one character must come before the extension: "a.jpg"
    // becomes a JPEG, while "a.JPG" is encoded as PNG like any other name.
    bool jpg = file.size() > 4 && file.compare(file.size() - 4, 4, ".jpg") == 0;
    if (jpg) {
        // Photos have no transparency: flatten onto black.
        std::vector<uint8_t> rgb(static_cast<size_t>(canvas.width() * canvas.height() * 3));
        // Scales each channel by its pixel's alpha and drops the alpha byte. The product is an
        // int, so it cannot overflow a byte midway: 200 at alpha 128 gives 25600 / 255 = 100.
        for (size_t i = 0; i < rgb.size() / 3; ++i) {
            for (int k = 0; k < 3; ++k)
                rgb[i * 3 + k] = static_cast<uint8_t>(pixels[i * 4 + k] * pixels[i * 4 + 3] / 255);
        }
        return stbi_write_jpg(file.c_str(), canvas.width(), canvas.height(), 3, rgb.data(), 85) != 0;
    }
    // The last argument is the length of a row in bytes, four per pixel with no padding between
    // rows. Like the JPEG writer, it returns 0 on failure.
    return stbi_write_png(file.c_str(), canvas.width(), canvas.height(), 4, pixels.data(),
                          canvas.width() * 4) != 0;
}

namespace {

// Top left corner of the picture itself in the atlas, already past its margin.
struct Placement {
    int x = 0, y = 0;
};

// Shelf packing, tallest first; returns the atlas size (power-of-two width).
std::pair<int, int> pack(const std::vector<SheetFrame>& frames, std::vector<Placement>& out) {
    // Indices are sorted and the frames stay where they are, so out[i] still belongs to frames[i]
    // for the callers.
    std::vector<size_t> order(frames.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return frames[a].picture.height() > frames[b].picture.height(); });
    // Sizes count a margin of one pixel on each side, hence the + 2 here and in the placing loop.
    long area = 0;
    int widest = 1;
    for (const auto& f : frames) {
        area += static_cast<long>(f.picture.width() + 2) * (f.picture.height() + 2);
        widest = std::max(widest, f.picture.width() + 2);
    }
    // Doubles until a square of this width would hold the total area and the widest frame fits in
    // a row. Frames of 100x50 and 30x20 need 102 * 52 + 32 * 22 = 6008, more than 64 * 64, so the
    // width becomes 128.
    int width = 64;
    while (static_cast<long>(width) * width < area || width < widest)
        width *= 2;
    out.assign(frames.size(), Placement{});
    int x = 0, y = 0, shelf = 0;
    for (size_t i : order) {
        int fw = frames[i].picture.width() + 2, fh = frames[i].picture.height() + 2;
        // Starts a new shelf below the tallest frame of the current one. The width is at least
        // that of the widest frame, so a frame always fits on a fresh shelf. In the example above,
        // 102 + 32 exceeds 128 and the second frame lands at (1, 53).
        if (x + fw > width) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        // Skipping the margin leaves two empty pixels between neighbours, which keeps texture
        // filtering from mixing their edges.
        out[i] = Placement{x + 1, y + 1};
        x += fw;
        shelf = std::max(shelf, fh);
    }
    // Rounded up to a power of two on its own, so the atlas need not be square. The example fills
    // 52 + 22 = 74 rows and gets 128; an empty list gives 64x1.
    int height = 1;
    while (height < y + shelf)
        height *= 2;
    return {width, height};
}

// Builds the nested form used in sheet plists: rect(1, 53, 30, 20) gives {{1,53},{30,20}}.
std::string rect(int x, int y, int w, int h) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," +
           std::to_string(h) + "}}";
}

// Leaves the plist element open, so whoever starts with this head must close it after the dict.
const char* kPlistHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

}  // namespace

// Saves the texture before the plist, so a failed encode does not produce a new plist for it.
// textureFile is where the picture is saved, while textureName is what the plist calls it.
bool writeSheet(const std::string& plistFile, const std::string& textureFile, const std::string& textureName,
                std::vector<SheetFrame>& frames) {
    std::vector<Placement> places;
    auto [aw, ah] = pack(frames, places);
    Canvas atlas(aw, ah);
    for (size_t i = 0; i < frames.size(); ++i)
        atlas.draw(frames[i].picture, places[i].x, places[i].y);
    if (!writePicture(textureFile, atlas))
        return false;
    std::ostringstream p;
    p << kPlistHead << "<dict>\n  <key>frames</key>\n  <dict>\n";
    for (size_t i = 0; i < frames.size(); ++i) {
        // Frames are stored whole and upright, so the offset is zero and the source rectangle
        // covers the full picture.
        int w = frames[i].picture.width(), h = frames[i].picture.height();
        p << "    <key>" << frames[i].name << "</key>\n    <dict>\n"
          << "      <key>frame</key><string>" << rect(places[i].x, places[i].y, w, h) << "</string>\n"
          << "      <key>offset</key><string>{0,0}</string>\n"
          << "      <key>rotated</key><false/>\n"
          << "      <key>sourceColorRect</key><string>" << rect(0, 0, w, h) << "</string>\n"
          << "      <key>sourceSize</key><string>{" << w << "," << h << "}</string>\n"
          << "    </dict>\n";
    }
    p << "  </dict>\n  <key>metadata</key>\n  <dict>\n"
      << "    <key>format</key><integer>2</integer>\n"
      << "    <key>realTextureFileName</key><string>" << textureName << "</string>\n"
      << "    <key>size</key><string>{" << aw << "," << ah << "}</string>\n"
      << "    <key>textureFileName</key><string>" << textureName << "</string>\n"
      << "  </dict>\n</dict>\n</plist>\n";
    return writeTextFile(plistFile, p.str());
}

// Renders the characters 32 to 126 as frames, packs them into one page and lists them in the .fnt.
// Without a face the font is bold, and any value other than "bold" gives the regular one. At the
// default size of 32 the rim is 32 / 16 = 2 pixels.
bool writeBitmapFont(const std::string& fntFile, const assets::ManifestEntry& entry, TextRenderer& text) {
    int size = entry.intValue("size", 32);
    bool bold = entry.value("face", "bold") == "bold";
    Rgba fill = parseColour(entry.value("fill"), Rgba{1, 1, 1, 1});
    Rgba edge = parseColour(entry.value("edge"), Rgba{0, 0, 0, 1});
    // A thicker rim (outline=) keeps labels that rise over one another readable: the top one hides
    // the ones below instead of blending with them.
    int outline = std::max(1, entry.intValue("outline", size / 16));
    TTF_Font* font = text.font(size, bold, 0);
    if (!font)
        return false;
    std::vector<SheetFrame> glyphs;
    std::vector<int> advances, minYs;
    // No character may be skipped: the char lines at the end work out the code as 32 plus the
    // index. That is why the space gets a 1x1 blank picture as its frame.
    for (int ch = 32; ch < 127; ++ch) {
        std::string s(1, static_cast<char>(ch));
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        // Of these metrics just the advance is used; width and height come from the rendered
        // picture, which includes the rim.
        TTF_GlyphMetrics(font, static_cast<Uint16>(ch), &minx, &maxx, &miny, &maxy, &advance);
        // Vertical gradient on the glyph body, lighter at the top.
        Canvas g = ch == ' ' ? Canvas(1, 1) : text.render(s, size, bold, fill, outline, edge);
        if (ch != ' ') {
            Canvas shaded(g.width(), g.height());
            for (int y = 0; y < g.height(); ++y) {
                for (int x = 0; x < g.width(); ++x) {
                    Rgba p = g.at(x, y);
                    // Runs from 0 in the top row to almost 1 in the bottom one. A pixel counts as
                    // glyph body when its channels add up to clearly more than the rim's: with
                    // white on black, 3 against 0.05. Rim pixels keep their colour.
                    float t = static_cast<float>(y) / static_cast<float>(std::max(1, g.height()));
                    Rgba c = p.r + p.g + p.b > edge.r + edge.g + edge.b + 0.05f
                                 ? mix(lighten(p, 0.3f), darken(p, 0.1f), t)
                                 : p;
                    shaded.blendPixel(x, y, withAlpha(c, 1), p.a);
                }
            }
            g = std::move(shaded);
        }
        glyphs.push_back(SheetFrame{s, std::move(g)});
        // The rim widens the glyph, so the step to the next character grows with it.
        advances.push_back(advance + outline);
    }
    std::string page = assets::fontPagePath(fntFile);
    // The .fnt names its page without a folder.
    std::string pageName = std::filesystem::path(page).filename().string();
    std::vector<Placement> places;
    auto [aw, ah] = pack(glyphs, places);
    Canvas atlas(aw, ah);
    for (size_t i = 0; i < glyphs.size(); ++i)
        atlas.draw(glyphs[i].picture, places[i].x, places[i].y);
    if (!writePicture(page, atlas))
        return false;
    // rise=R: the glyphs sit R pixels above the middle of a line taller by 2R, for a label the game
    // places where its text would cover something (the pool's amount over the ball history).
    const int rise = std::max(0, entry.intValue("rise", 0));
    // The baseline ignores rise, which is what lifts the text: the extra 2R rows all fall below
    // the glyphs. With a line skip of 37, an outline of 2 and a rise of 5 the line is 37 + 4 + 10
    // = 51 high, and its middle moves down from 20.5 to 25.5.
    int lineHeight = TTF_FontLineSkip(font) + 2 * outline + 2 * rise;
    int base = TTF_FontAscent(font) + outline;
    std::ostringstream f;
    f << "info face=\"" << (bold ? "Liberation Sans Bold" : "Liberation Sans") << "\" size=" << size
      << " bold=" << (bold ? 1 : 0)
      << " italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1 outline="
      << outline << "\n";
    f << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << aw << " scaleH=" << ah
      << " pages=1 packed=0\n";
    f << "page id=0 file=\"" << pageName << "\"\n";
    f << "chars count=" << glyphs.size() << "\n";
    for (size_t i = 0; i < glyphs.size(); ++i) {
        int ch = 32 + static_cast<int>(i);
        // A space is listed with no size, so it moves the pen and draws nothing.
        int w = ch == ' ' ? 0 : glyphs[i].picture.width();
        int h = ch == ' ' ? 0 : glyphs[i].picture.height();
        f << "char id=" << ch << " x=" << places[i].x << " y=" << places[i].y << " width=" << w
          << " height=" << h << " xoffset=0 yoffset=0 xadvance=" << advances[i] << " page=0 chnl=15\n";
    }
    return writeTextFile(fntFile, f.str());
}

// Takes the two colours and the texture name from the entry; the motion, sizes and timing are the
// same for each particle file.
bool writeParticle(const std::string& plistFile, const assets::ManifestEntry& entry) {
    Rgba start = parseColour(entry.value("fill"), Rgba{1, 0.85f, 0.3f, 1});
    Rgba finish = parseColour(entry.value("fill2"), Rgba{1, 0.4f, 0.6f, 1});
    std::ostringstream p;
    auto real = [&](const char* key, double v) {
        p << "  <key>" << key << "</key><real>" << v << "</real>\n";
    };
    p << kPlistHead << "<dict>\n";
    // A short golden burst of stars: gravity mode, additive blending.
    real("angle", 90);
    // 180 either way around 90 covers the full circle, so stars fly off in all directions.
    real("angleVariance", 180);
    p << "  <key>blendFuncSource</key><integer>1</integer>\n  "
         "<key>blendFuncDestination</key><integer>1</integer>\n";
    real("duration", 0.6);
    p << "  <key>emitterType</key><integer>0</integer>\n";
    // Alpha runs from 1 at the start to 0 here, so stars fade out instead of vanishing at once.
    real("finishColorAlpha", 0);
    real("finishColorBlue", finish.b);
    real("finishColorGreen", finish.g);
    real("finishColorRed", finish.r);
    real("finishColorVarianceAlpha", 0);
    real("finishColorVarianceBlue", 0);
    real("finishColorVarianceGreen", 0);
    real("finishColorVarianceRed", 0);
    real("finishParticleSize", 8);
    real("finishParticleSizeVariance", 4);
    real("gravityx", 0);
    real("gravityy", -120);
    p << "  <key>maxParticles</key><integer>40</integer>\n";
    // Emission lasts 0.6 seconds and a star lives at most 0.8 + 0.3, so the burst is over after
    // about 1.7 seconds.
    real("particleLifespan", 0.8);
    real("particleLifespanVariance", 0.3);
    real("radialAccelVariance", 0);
    real("radialAcceleration", 0);
    real("rotatePerSecond", 0);
    real("rotatePerSecondVariance", 0);
    real("rotationEnd", 180);
    real("rotationEndVariance", 90);
    real("rotationStart", 0);
    real("rotationStartVariance", 90);
    real("sourcePositionVariancex", 10);
    real("sourcePositionVariancey", 10);
    real("sourcePositionx", 0);
    real("sourcePositiony", 0);
    real("speed", 140);
    real("speedVariance", 60);
    real("startColorAlpha", 1);
    real("startColorBlue", start.b);
    real("startColorGreen", start.g);
    real("startColorRed", start.r);
    real("startColorVarianceAlpha", 0);
    real("startColorVarianceBlue", 0.1);
    real("startColorVarianceGreen", 0.1);
    real("startColorVarianceRed", 0.1);
    // Even the smallest start, 26 - 8 = 18, is above the largest finish, 8 + 4 = 12, so stars
    // always shrink.
    real("startParticleSize", 26);
    real("startParticleSizeVariance", 8);
    real("tangentialAccelVariance", 0);
    real("tangentialAcceleration", 0);
    p << "  <key>textureFileName</key><string>" << entry.value("texture") << "</string>\n";
    p << "</dict>\n</plist>\n";
    return writeTextFile(plistFile, p.str());
}

}  // namespace assetgen
