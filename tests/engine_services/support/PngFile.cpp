/*
 * Fills an RGBA buffer in memory and has stb_image_write, compiled privately into this translation
 * unit, write it out as a PNG.
 */
#include "PngFile.h"

#include <stdexcept>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace test_support {

void writeSolidPng(const std::string& path, int width, int height, engine::Color4B fill,
                   engine::Color4B corner) {
    std::vector<unsigned char> rgba;
    for (int i = 0; i < width * height; ++i) {
        engine::Color4B colour = i == 0 ? corner : fill;
        rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, colour.a});
    }
    // The last argument is the row stride in bytes, four per pixel without padding: 120 for a
    // 30-pixel row.
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace test_support
