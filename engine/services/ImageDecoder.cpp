/*
 * Decodes an image file held in memory into four bytes per pixel with stb_image, which is compiled
 * into this source file with static linkage and only the listed formats. A failure leaves the size
 * at zero and the pixels empty, with the reason in the error field.
 */
#include "engine/services/ImageDecoder.h"

#include <limits>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_GIF
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace engine {

DecodedImage decodeImage(const std::vector<uint8_t>& bytes) {
    DecodedImage image;
    // stb_image takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        image.error = "empty or oversized file";
        return image;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        image.error = reason ? reason : "undecodable";
        return image;
    }
    image.width = width;
    image.height = height;
    // Copied so that the vector owns the pixels and stb_image's buffer can be freed; a 2 by 3
    // image takes 24 bytes.
    image.rgba.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(pixels);
    return image;
}

}  // namespace engine
