#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

// Decoded pixels (RGBA8, rows top to bottom, tightly packed) kept in memory, so a renderer can upload
// them again whenever its surface is re-created. The pixels never change after creation and may be
// shared between textures. Game thread only, apart from the immutable pixels.
class Texture2D : public Ref {
public:
    using Pixels = std::shared_ptr<const std::vector<uint8_t>>;

    // `rgba` must hold width × height × 4 bytes; anything else gives an empty texture.
    static RefPtr<Texture2D> createWithPixels(int width, int height, std::vector<uint8_t> rgba,
                                              const std::string& name = "");
    // The same, unowned (reference count 0) for callers that manage the count by hand.
    static Texture2D* newWithPixels(int width, int height, std::vector<uint8_t> rgba,
                                    const std::string& name = "");
    // The stand-in for a picture that could not be loaded: a magenta and grey checkerboard.
    static RefPtr<Texture2D> createPlaceholder(int width, int height, const std::string& name);

    ~Texture2D() override;

    int pixelsWide() const { return m_width; }
    int pixelsHigh() const { return m_height; }
    Size contentSize() const { return {static_cast<float>(m_width), static_cast<float>(m_height)}; }
    // The resource path it was loaded from (or the name it was given).
    const std::string& name() const { return m_name; }
    bool placeholder() const { return m_placeholder; }
    const Pixels& pixels() const { return m_pixels; }
    const uint8_t* data() const { return m_pixels ? m_pixels->data() : nullptr; }
    // The colour of one pixel (for tests and hit checks); transparent outside.
    Color4B pixelAt(int x, int y) const;

    // A renderer caches its own object for the texture here (an SDL or GL texture). Dropped (without
    // release) by the cache's reloadAllTextures when the surface that owned it is gone.
    void* backendHandle() const { return m_backendHandle; }
    void setBackendHandle(void* handle) { m_backendHandle = handle; }
    // Called with a texture's handle when the texture is destroyed, so the renderer can free it.
    using HandleReleaser = std::function<void(void* handle)>;
    static void setHandleReleaser(HandleReleaser releaser);

private:
    Texture2D(int width, int height, Pixels pixels, std::string name, bool placeholder);

    int m_width = 0;
    int m_height = 0;
    Pixels m_pixels;
    std::string m_name;
    bool m_placeholder = false;
    void* m_backendHandle = nullptr;
};

}  // namespace engine
