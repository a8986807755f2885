#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "engine/backend/desktop/SdlQuadShapes.h"
#include "engine/render/AtlasPages.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

namespace engine {

class Texture2D;

// Draws the frame's draw list with SDL_Renderer: one SDL_RenderGeometry call per run of quads that share
// texture, blend function and scissor. Works on a window's renderer and on the software renderer of an
// offscreen surface alike, so headless runs can take screenshots with the very same code.
// Pictures go into shared atlas pages (AtlasPages) on first use, so quads of different pictures share a
// run; a picture too big for a page, and a quad that must sample its own texture (below), uses a texture
// of the picture's own, uploaded on first use and kept in the Texture2D's backend handle.
//
// With the atlas on SDL's software renderer (not its default, see setAtlas) a run of upright quads comes
// out as one SDL_RenderCopyEx per quad would draw them (SDL copies each such pair of triangles as a
// rectangle, mirrored or not). A turned quad is one SDL_RenderCopyEx of its picture's own texture: SDL's
// triangles would copy a quarter turn unturned and stray from the phone's picture at other angles. Quads cut
// to a scissor by hand, or showing a part of a texel, sample the picture's own texture too, and solid
// rectangles are blended fills.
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
    // Whether pictures are drawn from the shared atlas pages. On by default where a GPU draws (each call
    // costs there); off on SDL's software renderer, where a copy is as much work in a batch as alone and
    // one SDL_RenderCopyEx per picture is the quickest (a frame of the real round screen: 93 fps against
    // 78 from the atlas, whose single big surface SDL's blitters handle more slowly).
    void setAtlas(bool on) { m_atlasOn = on; }
    bool atlasOn() const { return m_atlasOn; }
    // Atlas pages open now and pictures placed in them (for tests).
    size_t atlasPageCount() const { return m_pageTextures.size(); }
    size_t atlasPictureCount() const { return m_atlas->pictureCount(); }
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
    // A picture's place in an atlas page texture.
    struct AtlasSource {
        SDL_Texture* texture = nullptr;
        float originX = 0;
        float originY = 0;
        float inverseSize = 1;  // 1 / page side
    };
    bool atlasSourceFor(const Texture2D* texture, AtlasSource& source);
    // The texture of `page` at the size the page has now; a page that grew gets a new one, holding its
    // pictures again (the old one lasts the frame: quads queued before still draw from it), and then
    // `filled` is set.
    SDL_Texture* pageTexture(size_t page, bool* filled = nullptr);
    void uploadToPage(const AtlasPages::Pixels& pixels, const AtlasPages::Place& place);
    void uploadInto(SDL_Texture* page, const AtlasPages::Pixels& pixels, const AtlasPages::Place& place);
    void sweepAtlas();
    // Texture coordinates of `quad` in its picture's atlas page; false when the picture is in none.
    bool atlasCorners(const DrawQuad& quad, SDL_Vertex corners[4], SDL_Texture*& texture);
    // The texture a quad is drawn from (its corners' texture coordinates set for it); nullptr for a solid
    // quad drawn untextured, or when a picture's texture cannot be made.
    // On the software renderer: a whole-texel rectangle whose picture is turned on the screen.
    static bool asTurnedCopy(const SDL_Vertex corners[4], const DrawVertex (&design)[4], RectangleCopy& copy);
    void drawCopy(SDL_Texture* texture, const RectangleCopy& copy, SDL_BlendMode mode, SDL_Color colour);
    SDL_Texture* sourceFor(const DrawQuad& quad, SDL_Vertex corners[4], ClipFit fit, BlendPlan plan,
                           SDL_Texture* own, SDL_Texture* runTexture);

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
    uint64_t m_frames = 0;
    bool m_atlasOn = true;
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
    std::unique_ptr<AtlasPages> m_atlas;
    std::vector<SDL_Texture*> m_pageTextures;
    std::vector<int> m_pageSides;  // each page texture's side
    bool m_sweeping = false;       // a repacking uploads every picture itself
    std::vector<uint8_t> m_bordered;
    int m_scratchWidth = 0;
    int m_scratchHeight = 0;
};

}  // namespace engine
