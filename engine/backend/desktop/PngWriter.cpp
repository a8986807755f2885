// writePng (DesktopPlatform.h) through stb_image_write, whose functions stay inside this file.
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include "engine/backend/desktop/DesktopPlatform.h"

namespace engine {

// Refuses a buffer too small for the image, then encodes it as tightly packed RGBA rows, top row
// first; error may be null and is written only on failure.
bool writePng(const std::string& file, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error) {
    // A 2x3 image needs 24 bytes; a longer buffer passes and its tail is ignored.
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        if (error)
            *error = "no pixels";
        return false;
    }
    const bool ok = stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
    if (!ok && error)
        *error = "cannot write " + file;
    return ok;
}

}  // namespace engine
