#pragma once
// A PNG read back for checks on where things sit: colours of points and regions, not exact pixels.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace desktoptest {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

class Picture {
public:
    // False (and the decoder's reason in *error) when the file is not a decodable picture.
    bool load(const std::string& file, std::string* error = nullptr);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Pixel at (x, y), rows from the top; black outside the picture.
    Rgb at(int x, int y) const;
    // Share (0..1) of the pixels of the rectangle [x0, x1) x [y0, y1) that `test` accepts.
    template <typename Test>
    double share(int x0, int y0, int x1, int y1, Test test) const {
        long hits = 0, total = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                ++total;
                if (test(at(x, y)))
                    ++hits;
            }
        }
        return total ? static_cast<double>(hits) / static_cast<double>(total) : 0.0;
    }
    // Mean colour of a rectangle.
    Rgb mean(int x0, int y0, int x1, int y1) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_rgb;
};

inline bool nearBlack(const Rgb& c) {
    return c.r < 12 && c.g < 12 && c.b < 12;
}
inline bool nearWhite(const Rgb& c) {
    return c.r > 225 && c.g > 225 && c.b > 225;
}
// Sum of channel differences.
inline int colourDistance(const Rgb& a, const Rgb& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Two renderers' pictures of the same frame: the share (0..1) of the pixels of `a` for which `b` has,
// at the same place or one pixel away, a pixel within `channelTolerance` on every channel (nearest
// sampling of two renderers may put a texel's edge one pixel apart; 8-bit and float blending round
// differently).
double missShare(const Picture& a, const Picture& b, int channelTolerance);

// The pictures a screenshot tour says it wrote ("tour: /path.png" lines of its output), in order.
std::vector<std::string> tourPictures(const std::string& output);

// Writes a picture of one colour (PNG bytes, whatever the file's name says).
bool writeSolidPng(const std::string& file, int width, int height, Rgb colour);

}  // namespace desktoptest
