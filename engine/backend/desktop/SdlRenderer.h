#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

namespace engine {

class Texture2D;

// Draws the frame's draw list with SDL_Renderer: one SDL_RenderGeometry call per run of quads that share
// texture, blend function and scissor. Works on a window's renderer and on the software renderer of an
// offscreen surface alike, so headless runs can take screenshots with the very same code.
// Textures are uploaded on first use from the Texture2D's pixels and kept in its backend handle.
class SdlRenderer final : public Renderer {
public:
    // `renderer` is not owned; it must outlive this object.
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void beginFrame(const Viewport& viewport) override;
    void submit(const DrawList& frame) override;
    void endFrame() override;

    // Presents each frame at endFrame (window) or leaves it in the target (offscreen).
    void setPresentOnEndFrame(bool present) { m_present = present; }
    // The last frame's pixels, RGBA8 rows top first (read back from the target).
    bool readPixels(int& width, int& height, std::vector<uint8_t>& rgba) const;

    SDL_Renderer* sdl() const { return m_renderer; }
    size_t geometryCallsLastFrame() const { return m_calls; }
    // Blend functions that the renderer cannot do and that were drawn with the nearest mode instead.
    const std::set<std::string>& approximatedBlends() const { return m_approximated; }

    // Maps a blend function to an SDL mode (custom where possible); public for tests.
    static SDL_BlendMode composeBlendMode(BlendFunc blend);
    static SDL_BlendMode nearestBuiltInMode(BlendFunc blend);

    // What a texture's backend slot holds (defined in the .cpp).
    struct Handle;

private:
    SDL_Texture* textureFor(const Texture2D* texture);
    SDL_BlendMode blendModeFor(BlendFunc blend, SDL_Texture* texture);
    void flush(SDL_Texture* texture, BlendFunc blend);
    void applyScissor(const DrawList& frame, int index);
    SDL_FPoint toPixels(Vec2 design) const;

    SDL_Renderer* m_renderer;
    uint64_t m_id;
    Viewport m_viewport;
    bool m_present = true;
    size_t m_calls = 0;
    std::vector<SDL_Vertex> m_vertices;
    std::vector<int> m_indices;
    std::set<Handle*> m_handles;
    std::vector<SDL_Texture*> m_frameTemporaries;
    std::map<std::pair<int, int>, SDL_BlendMode> m_blendChoice;
    std::set<std::string> m_approximated;
};

}  // namespace engine
