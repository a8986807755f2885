/*
 * Builds textures from RGBA bytes held in memory and reads single pixels back from them. Creation
 * checks or generates the bytes, then freezes them in a shared constant buffer that the texture
 * keeps. One process-wide releaser gets the renderer's handle when a texture that still has one is
 * destroyed.
 */
#include "engine/services/Texture2D.h"

#include <algorithm>

namespace engine {
namespace {

// Never destroyed: textures cached by singletons die during exit, possibly after this would have.
Texture2D::HandleReleaser& handleReleaser() {
    static auto* releaser = new Texture2D::HandleReleaser;
    return *releaser;
}

}  // namespace

RefPtr<Texture2D> Texture2D::createWithPixels(int width, int height, std::vector<uint8_t> rgba,
                                              const std::string& name) {
    return RefPtr<Texture2D>(newWithPixels(width, height, std::move(rgba), name));
}

Texture2D* Texture2D::newWithPixels(int width, int height, std::vector<uint8_t> rgba,
                                    const std::string& name) {
    // Widening to size_t before multiplying keeps large sizes from overflowing int; a 2 by 3
    // texture needs exactly 24 bytes.
    bool fits = width > 0 && height > 0 &&
                rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (!fits) {
        // Bad input still yields an object, 0 by 0 with null pixels, rather than a null pointer.
        return new Texture2D(0, 0, nullptr, name, false);
    }
    auto pixels = std::make_shared<const std::vector<uint8_t>>(std::move(rgba));
    return new Texture2D(width, height, std::move(pixels), name, false);
}

RefPtr<Texture2D> Texture2D::createPlaceholder(int width, int height, const std::string& name) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    constexpr int kSquare = 8;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Squares alternate by the parity of their column plus row: (8, 0) gives 1 + 0, grey,
            // and (8, 8) gives 1 + 1, magenta.
            bool magenta = ((x / kSquare) + (y / kSquare)) % 2 == 0;
            uint8_t* pixel =
                &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            pixel[0] = magenta ? 255 : 128;
            pixel[1] = magenta ? 0 : 128;
            pixel[2] = magenta ? 255 : 128;
            pixel[3] = 255;
        }
    }
    auto pixels = std::make_shared<const std::vector<uint8_t>>(std::move(rgba));
    return RefPtr<Texture2D>(new Texture2D(width, height, std::move(pixels), name, true));
}

Texture2D::Texture2D(int width, int height, Pixels pixels, std::string name, bool placeholder)
    : m_width(width),
      m_height(height),
      m_pixels(std::move(pixels)),
      m_name(std::move(name)),
      m_placeholder(placeholder) {}

Texture2D::~Texture2D() {
    // An empty releaser tests false, so until one is set the handle is left alone.
    if (m_backendHandle && handleReleaser()) {
        handleReleaser()(m_backendHandle);
    }
}

Color4B Texture2D::pixelAt(int x, int y) const {
    // An empty texture has null pixels, so every coordinate reads as transparent.
    if (!m_pixels || x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return {0, 0, 0, 0};
    }
    const uint8_t* pixel =
        m_pixels->data() +
        (static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4;
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

void Texture2D::setHandleReleaser(HandleReleaser releaser) {
    handleReleaser() = std::move(releaser);
}

}  // namespace engine
