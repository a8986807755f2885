#pragma once

#include <SDL.h>

#include <cstdint>
#include <set>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

namespace engine {

class Texture2D;

// Draws the frame's draw list with SDL_Renderer: one SDL_RenderGeometry call per run of quads that share
// texture, blend function and scissor. Works on a window's renderer and on the software renderer of an
// offscreen surface alike, so headless runs can take screenshots with the very same code.
// Textures are uploaded on first use from the Texture2D's pixels and kept in its backend handle.
//
// Blend functions follow BlendMath (SoftwareBlend.h): the source is weighted by its alpha once. Normal
// and additive map onto SDL's built-in modes exactly; any other function (brightening) is a custom SDL
// mode drawn from a premultiplied copy of the texture, and where the renderer refuses custom modes (the
// software renderer does) those quads are blended by hand on the pixels read back from the target.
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
    // Textures uploaded from now on are sampled smoothly (a window scaled to any size) or by nearest
    // texel (the default: offscreen frames come out the same whatever hints the process has set).
    void setSmoothScaling(bool smooth) { m_smoothScaling = smooth; }
    // The last frame's pixels, RGBA8 rows top first (read back from the target).
    bool readPixels(int& width, int& height, std::vector<uint8_t>& rgba) const;

    SDL_Renderer* sdl() const { return m_renderer; }
    // The SDL texture drawn for `texture`, uploaded on first use; nullptr when it has no pixels.
    SDL_Texture* textureFor(const Texture2D* texture);
    size_t geometryCallsLastFrame() const { return m_calls; }
    // Quads of the last frame that were blended by hand because the renderer refused their mode.
    size_t softwareBlendedLastFrame() const { return m_softwareQuads; }

    // How a blend function is drawn.
    enum class BlendPath {
        BuiltIn,  // an SDL built-in mode on the straight texture
        Custom,   // an SDL custom mode on the premultiplied copy
        Software  // by hand, on read-back pixels (the renderer refused the custom mode)
    };
    struct BlendPlan {
        BlendPath path = BlendPath::BuiltIn;
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    };
    // The plan before asking the renderer: built-in where one matches exactly, else custom.
    static BlendPlan preferredPlan(BlendFunc blend);
    // What this renderer does with `blend` (asks the renderer once per function).
    BlendPlan planFor(BlendFunc blend, SDL_Texture* probe);

    // What a texture's backend slot holds (defined in the .cpp).
    struct Handle;

private:
    SDL_Texture* premultipliedTextureFor(const Texture2D* texture);
    SDL_Texture* upload(const Texture2D* texture, bool premultiplied);
    void flush(SDL_Texture* texture, SDL_BlendMode mode);
    SDL_Rect clipRectFor(const DrawList& frame, int index) const;
    void blendBySoftware(const DrawQuad& quad, const SDL_Rect& clip);
    SDL_FPoint toPixels(Vec2 design) const;

    SDL_Renderer* m_renderer;
    uint64_t m_id;
    Viewport m_viewport;
    bool m_present = true;
    bool m_software = false;
    bool m_smoothScaling = false;  // SDL's software renderer (copies upright quads by whole texels)
    size_t m_calls = 0;
    size_t m_softwareQuads = 0;
    std::vector<SDL_Vertex> m_vertices;
    std::vector<int> m_indices;
    std::set<Handle*> m_handles;
    std::vector<SDL_Texture*> m_frameTemporaries;
    // Plans by (source factor, destination factor); asked of the renderer on first use.
    static constexpr int kFactors = 7;
    BlendPlan m_plans[kFactors][kFactors];
    bool m_planned[kFactors][kFactors] = {};
    // The read-back pixels and the texture that writes them back, for hand-blended quads.
    std::vector<uint8_t> m_scratch;
    SDL_Texture* m_scratchTexture = nullptr;
    int m_scratchWidth = 0;
    int m_scratchHeight = 0;
};

}  // namespace engine
