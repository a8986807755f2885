#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    std::string error;  // empty on success
};

// Decodes PNG, JPEG, BMP, TGA and GIF bytes to RGBA8. Thread-safe.
DecodedImage decodeImage(const std::vector<uint8_t>& bytes);

}  // namespace engine
