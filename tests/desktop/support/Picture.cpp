/*
 * Decodes pictures into rows of 8-bit RGB and measures them, so that tests can judge colours by
 * place or compare two renderings. Picture::load fills the buffer, and mean and missShare read it
 * through the bounds-checked at. The remaining functions write a one-colour PNG and pick picture
 * paths out of a tour's output.
 */
#include "Picture.h"

#include <algorithm>

// Our own decoder and encoder for the checks, independent of stb_image_write that wrote the pictures.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image.h>
#include <stb_image_write.h>

#include <regex>

#include "support/TextLines.h"

namespace desktoptest {

bool Picture::load(const std::string& file, std::string* error) {
    int w = 0, h = 0, channels = 0;
    // The last argument asks for three channels whatever the file holds, so a pixel takes 3 bytes
    // in m_rgb. A failed load leaves the earlier picture in place.
    unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &channels, 3);
    if (!pixels) {
        if (error)
            *error = stbi_failure_reason() ? stbi_failure_reason() : "cannot decode";
        return false;
    }
    m_width = w;
    m_height = h;
    m_rgb.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    stbi_image_free(pixels);
    return true;
}

Rgb Picture::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return {};
    // At width 960, pixel (2, 1) starts at byte (1 * 960 + 2) * 3 = 2886.
    const uint8_t* p =
        &m_rgb[(static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 3];
    return {p[0], p[1], p[2]};
}

// Points outside the picture count as black and darken the mean; an empty rectangle gives black.
Rgb Picture::mean(int x0, int y0, int x1, int y1) const {
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            Rgb c = at(x, y);
            r += c.r;
            g += c.g;
            b += c.b;
            ++n;
        }
    }
    if (n == 0)
        return {};
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

bool writeSolidPng(const std::string& file, int width, int height, Rgb colour) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = static_cast<uint8_t>(colour.r);
        rgb[i + 1] = static_cast<uint8_t>(colour.g);
        rgb[i + 2] = static_cast<uint8_t>(colour.b);
    }
    return stbi_write_png(file.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

std::vector<std::string> tourPictures(const std::string& output) {
    // The slash required after the prefix keeps out lines such as "tour: FAILED: ...".
    static const std::regex written(R"(^tour: (/.*\.png)$)");
    std::vector<std::string> pictures;
    for (const std::string& line : linesOf(output)) {
        std::smatch m;
        if (std::regex_match(line, m, written))
            pictures.push_back(m[1]);
    }
    return pictures;
}

double missShare(const Picture& a, const Picture& b, int channelTolerance) {
    // The largest channel difference decides: (10, 10, 10) against (10, 19, 10) gives 9, a miss at
    // tolerance 8 unless a neighbour fits.
    auto worst = [](const Rgb& p, const Rgb& q) {
        return std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
    };
    long misses = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // Neighbours are clamped to b's edge, so the search does not match against the black
            // that at gives outside.
            const Rgb p = a.at(x, y);
            // Most pixels match in place; only the others look around.
            bool matched = worst(p, b.at(x, y)) <= channelTolerance;
            for (int dy = -1; dy <= 1 && !matched; ++dy)
                for (int dx = -1; dx <= 1 && !matched; ++dx)
                    matched = worst(p, b.at(std::clamp(x + dx, 0, b.width() - 1),
                                            std::clamp(y + dy, 0, b.height() - 1))) <= channelTolerance;
            misses += matched ? 0 : 1;
        }
    }
    // a must have at least one pixel, as its area is the divisor.
    return double(misses) / (double(a.width()) * double(a.height()));
}

}  // namespace desktoptest
