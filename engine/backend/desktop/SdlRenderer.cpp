#include "engine/backend/desktop/SdlRenderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "engine/backend/desktop/SdlQuadShapes.h"
#include "engine/backend/desktop/SoftwareBlend.h"
#include "engine/services/Log.h"
#include "engine/services/Texture2D.h"

namespace engine {

// What a Texture2D's backend slot holds: the SDL textures and which renderer made them. A renderer that
// goes away destroys its textures and clears them, so a Texture2D outliving it frees nothing twice.
struct SdlRenderer::Handle {
    SDL_Texture* texture = nullptr;
    SDL_Texture* premultiplied = nullptr;  // made on first use by a custom blend mode
    uint64_t owner = 0;
    SdlRenderer* renderer = nullptr;
    bool orphaned = false;  // its Texture2D is gone; the renderer frees the handle

    void destroyTextures() {
        if (texture)
            SDL_DestroyTexture(texture);
        if (premultiplied)
            SDL_DestroyTexture(premultiplied);
        texture = nullptr;
        premultiplied = nullptr;
    }
};

namespace {

std::atomic<uint64_t> g_nextRendererId{1};

SDL_BlendFactor sdlFactor(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero:
            return SDL_BLENDFACTOR_ZERO;
        case BlendFactor::One:
            return SDL_BLENDFACTOR_ONE;
        case BlendFactor::SrcAlpha:
            return SDL_BLENDFACTOR_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha:
            return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DstColor:
            return SDL_BLENDFACTOR_DST_COLOR;
        case BlendFactor::OneMinusDstColor:
            return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
        case BlendFactor::SrcColor:
            return SDL_BLENDFACTOR_SRC_COLOR;
    }
    return SDL_BLENDFACTOR_ONE;
}

bool weighsSourceOnce(BlendFactor f) {
    return f == BlendFactor::One || f == BlendFactor::SrcAlpha;
}

int factorIndex(BlendFactor f) {
    return std::clamp(static_cast<int>(f), 0, 6);
}

void releaseHandle(void* raw);

// Pages as big as this or as the renderer allows, a power of two so that texel positions divide into
// texture coordinates exactly. One such page holds a whole round screen, whose frame is then 4 draw calls
// (on two 2048 pages its quads alternate between them: 16). A start does not pay for the big texture
// (125 ms on a software GL driver): pages start small and grow as pictures come (below).
constexpr int kPreferredPageSide = 4096;
// The first page starts this small and doubles as pictures come: the first frame makes a texture as big
// as its few pictures need (1024 for a full-screen background), not a whole page.
constexpr int kFirstPageSide = 512;
// Released pictures leave their pages this often.
constexpr uint64_t kSweepEveryFrames = 30;

int atlasPageSide(const SDL_RendererInfo* info) {
    int limit = kPreferredPageSide;
    if (info && info->max_texture_width > 0)
        limit = std::min(limit, info->max_texture_width);
    if (info && info->max_texture_height > 0)
        limit = std::min(limit, info->max_texture_height);
    int side = 64;
    while (side * 2 <= limit)
        side *= 2;
    return side;
}

}  // namespace

SdlRenderer::BlendPlan SdlRenderer::preferredPlan(BlendFunc blend) {
    if (weighsSourceOnce(blend.src) && blend.dst == BlendFactor::OneMinusSrcAlpha)
        return {BlendPath::BuiltIn, SDL_BLENDMODE_BLEND};  // P + D(1 - a)
    if (weighsSourceOnce(blend.src) && blend.dst == BlendFactor::One)
        return {BlendPath::BuiltIn, SDL_BLENDMODE_ADD};  // P + D
    // The premultiplied copy carries the source's alpha, so a source factor of SrcAlpha becomes One.
    const SDL_BlendFactor source =
        blend.src == BlendFactor::SrcAlpha ? SDL_BLENDFACTOR_ONE : sdlFactor(blend.src);
    // Alpha grows as with normal blending, so the frame stays opaque.
    return {BlendPath::Custom, SDL_ComposeCustomBlendMode(
                                   source, sdlFactor(blend.dst), SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                   SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD)};
}

SdlRenderer::BlendPlan SdlRenderer::planFor(BlendFunc blend, SDL_Texture* probe) {
    const int s = factorIndex(blend.src), d = factorIndex(blend.dst);
    if (m_planned[s][d])
        return m_plans[s][d];
    BlendPlan plan = preferredPlan(blend);
    if (plan.path == BlendPath::Custom) {
        // Ask once whether this renderer does the custom mode.
        const int result = probe ? SDL_SetTextureBlendMode(probe, plan.mode)
                                 : SDL_SetRenderDrawBlendMode(m_renderer, plan.mode);
        if (result != 0) {
            plan = {BlendPath::Software, SDL_BLENDMODE_NONE};
            log("renderer: blend %d/%d is not an SDL mode here; blending those quads by hand", s, d);
        }
    }
    m_plans[s][d] = plan;
    m_planned[s][d] = true;
    return plan;
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : m_renderer(renderer), m_id(g_nextRendererId++) {
    SDL_RendererInfo info{};
    const bool known = SDL_GetRendererInfo(renderer, &info) == 0;
    m_software = known && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    m_atlas = std::make_unique<AtlasPages>(atlasPageSide(known ? &info : nullptr), kFirstPageSide);
    m_atlasOn = !m_software;
    static std::once_flag releaserSet;
    std::call_once(releaserSet, [] { Texture2D::setHandleReleaser(releaseHandle); });
}

SdlRenderer::~SdlRenderer() {
    for (Handle* h : m_handles) {
        h->destroyTextures();
        if (h->orphaned) {
            delete h;
            continue;
        }
        // The Texture2D still points here and frees the handle when it goes.
        h->renderer = nullptr;
    }
    for (SDL_Texture* t : m_frameTemporaries)
        SDL_DestroyTexture(t);
    for (SDL_Texture* t : m_pageTextures) {
        if (t)
            SDL_DestroyTexture(t);
    }
    if (m_scratchTexture)
        SDL_DestroyTexture(m_scratchTexture);
}

namespace {

void releaseHandle(void* raw) {
    auto* h = static_cast<SdlRenderer::Handle*>(raw);
    if (!h)
        return;
    h->destroyTextures();
    if (h->renderer) {
        h->orphaned = true;  // still listed by its renderer, which frees it at its next frame
    } else {
        delete h;
    }
}

}  // namespace

SDL_Texture* SdlRenderer::upload(const Texture2D* texture, bool premultiplied) {
    SDL_Texture* made = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                          texture->pixelsWide(), texture->pixelsHigh());
    if (!made) {
        static bool logged = false;
        if (!logged) {
            log("renderer: cannot create a texture for %s: %s", texture->name().c_str(), SDL_GetError());
            logged = true;
        }
        return nullptr;
    }
    SDL_SetTextureScaleMode(made, m_smoothScaling ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    const int pitch = texture->pixelsWide() * 4;
    if (!premultiplied) {
        SDL_UpdateTexture(made, nullptr, texture->data(), pitch);
        return made;
    }
    const size_t bytes = static_cast<size_t>(pitch) * static_cast<size_t>(texture->pixelsHigh());
    std::vector<uint8_t> copy(texture->data(), texture->data() + bytes);
    for (size_t i = 0; i < bytes; i += 4) {
        const unsigned a = copy[i + 3];
        for (size_t c = 0; c < 3; ++c)
            copy[i + c] = static_cast<uint8_t>((copy[i + c] * a + 127) / 255);
    }
    SDL_UpdateTexture(made, nullptr, copy.data(), pitch);
    return made;
}

SDL_Texture* SdlRenderer::textureFor(const Texture2D* texture) {
    if (!texture || !texture->data() || texture->pixelsWide() <= 0 || texture->pixelsHigh() <= 0)
        return nullptr;
    auto* handle = static_cast<Handle*>(texture->backendHandle());
    if (handle && handle->owner == m_id && handle->texture)
        return handle->texture;
    SDL_Texture* made = upload(texture, false);
    if (!made)
        return nullptr;
    if (handle && handle->renderer && handle->renderer != this) {
        // Another live renderer owns the slot: draw from a copy for this frame only.
        m_frameTemporaries.push_back(made);
        return made;
    }
    if (!handle) {
        handle = new Handle;
        const_cast<Texture2D*>(texture)->setBackendHandle(handle);
    }
    if (handle->owner != m_id)
        handle->destroyTextures();  // made by a renderer that is gone (its objects already freed)
    handle->texture = made;
    handle->owner = m_id;
    handle->renderer = this;
    m_handles.insert(handle);
    return made;
}

SDL_Texture* SdlRenderer::premultipliedTextureFor(const Texture2D* texture) {
    if (!textureFor(texture))
        return nullptr;
    auto* handle = static_cast<Handle*>(texture->backendHandle());
    if (!handle || handle->renderer != this) {
        SDL_Texture* made = upload(texture, true);
        if (made)
            m_frameTemporaries.push_back(made);
        return made;
    }
    if (!handle->premultiplied)
        handle->premultiplied = upload(texture, true);
    return handle->premultiplied;
}

SDL_FPoint SdlRenderer::toPixels(Vec2 p) const {
    const Viewport& v = m_viewport;
    return SDL_FPoint{v.viewportPx.origin.x + p.x * v.scale,
                      v.viewportPx.origin.y + (v.designSize.height - p.y) * v.scale};
}

void SdlRenderer::beginFrame(const Viewport& viewport) {
    m_viewport = viewport;
    m_calls = 0;
    m_softwareQuads = 0;
    for (SDL_Texture* t : m_frameTemporaries)
        SDL_DestroyTexture(t);
    m_frameTemporaries.clear();
    // Forget handles whose texture was released.
    for (auto it = m_handles.begin(); it != m_handles.end();) {
        if ((*it)->orphaned) {
            delete *it;
            it = m_handles.erase(it);
        } else {
            ++it;
        }
    }
    if (++m_frames % kSweepEveryFrames == 0)
        sweepAtlas();
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
}

SDL_Texture* SdlRenderer::pageTexture(size_t page, bool* filled) {
    if (filled)
        *filled = false;
    if (m_pageTextures.size() <= page) {
        m_pageTextures.resize(page + 1, nullptr);
        m_pageSides.resize(page + 1, 0);
    }
    const int side = m_atlas->pageSize(page);
    SDL_Texture* had = m_pageTextures[page];
    if (had && m_pageSides[page] == side)
        return had;
    if (had)
        m_frameTemporaries.push_back(had);
    m_pageTextures[page] = nullptr;
    SDL_Texture* made =
        SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, side, side);
    if (!made) {
        static bool logged = false;
        if (!logged) {
            log("renderer: cannot create an atlas page of %dx%d: %s", side, side, SDL_GetError());
            logged = true;
        }
        return nullptr;
    }
    SDL_SetTextureScaleMode(made, m_smoothScaling ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    const std::vector<uint8_t> white = AtlasPages::whiteBlock();
    const SDL_Rect block{0, 0, AtlasPages::kWhiteBlock, AtlasPages::kWhiteBlock};
    SDL_UpdateTexture(made, &block, white.data(), AtlasPages::kWhiteBlock * 4);
    m_pageTextures[page] = made;
    m_pageSides[page] = side;
    if (had && !m_sweeping) {
        m_atlas->uploadPage(page,
                            [this, made](const AtlasPages::Pixels& pixels, const AtlasPages::Place& place) {
                                uploadInto(made, pixels, place);
                            });
        if (filled)
            *filled = true;
    }
    return made;
}

void SdlRenderer::uploadToPage(const AtlasPages::Pixels& pixels, const AtlasPages::Place& place) {
    uploadInto(pageTexture(size_t(place.page)), pixels, place);
}

void SdlRenderer::uploadInto(SDL_Texture* page, const AtlasPages::Pixels& pixels,
                             const AtlasPages::Place& place) {
    if (!page || !pixels)
        return;
    AtlasPages::uploadBordered(pixels->data(), place.width, place.height, m_bordered,
                               [&](int x, int y, int w, int h, const uint8_t* texels) {
                                   const SDL_Rect area{place.x + x, place.y + y, w, h};
                                   SDL_UpdateTexture(page, &area, texels, w * 4);
                               });
}

bool SdlRenderer::atlasSourceFor(const Texture2D* texture, AtlasSource& source) {
    if (!texture)
        return false;
    bool placedNow = false;
    const AtlasPages::Place* place = m_atlas->placeFor(*texture, placedNow);
    if (!place)
        return false;
    const size_t index = size_t(place->page);
    // A page that grew for this picture is filled again from all of its pictures, this one included.
    bool filled = false;
    SDL_Texture* page = pageTexture(index, &filled);
    if (!page)
        return false;
    if (placedNow && !filled)
        uploadInto(page, texture->pixels(), *place);
    source.texture = page;
    source.originX = float(place->x);
    source.originY = float(place->y);
    source.inverseSize = 1.0f / float(m_atlas->pageSize(index));
    return true;
}

void SdlRenderer::sweepAtlas() {
    m_sweeping = true;
    m_atlas->sweep([this](const AtlasPages::Pixels& pixels, const AtlasPages::Place& place) {
        uploadToPage(pixels, place);
    });
    m_sweeping = false;
    while (m_pageTextures.size() > std::max<size_t>(m_atlas->pageCount(), 1)) {
        if (m_pageTextures.back())
            SDL_DestroyTexture(m_pageTextures.back());
        m_pageTextures.pop_back();
        m_pageSides.pop_back();
    }
}

bool SdlRenderer::atlasCorners(const DrawQuad& q, SDL_Vertex corners[4], SDL_Texture*& texture) {
    AtlasSource source;
    if (!atlasSourceFor(q.texture, source))
        return false;
    // From the quad's own texel positions: whole texels land on exact page coordinates.
    for (int i = 0; i < 4; ++i) {
        corners[i].tex_coord = SDL_FPoint{(source.originX + q.vertices[i].texel.x) * source.inverseSize,
                                          (source.originY + q.vertices[i].texel.y) * source.inverseSize};
    }
    texture = source.texture;
    return true;
}

SDL_Rect SdlRenderer::clipRectFor(const DrawList& frame, int index) const {
    if (index < 0 || static_cast<size_t>(index) >= frame.scissors().size()) {
        // Without a scissor, still keep drawing inside the letterboxed design area.
        const Rect& vp = m_viewport.viewportPx;
        return SDL_Rect{
            static_cast<int>(std::lround(vp.origin.x)), static_cast<int>(std::lround(vp.origin.y)),
            static_cast<int>(std::lround(vp.size.width)), static_cast<int>(std::lround(vp.size.height))};
    }
    const Rect& s = frame.scissors()[static_cast<size_t>(index)];
    SDL_FPoint topLeft = toPixels({s.origin.x, s.origin.y + s.size.height});
    SDL_FPoint bottomRight = toPixels({s.origin.x + s.size.width, s.origin.y});
    return SDL_Rect{static_cast<int>(std::lround(topLeft.x)), static_cast<int>(std::lround(topLeft.y)),
                    std::max(0, static_cast<int>(std::lround(bottomRight.x - topLeft.x))),
                    std::max(0, static_cast<int>(std::lround(bottomRight.y - topLeft.y)))};
}

void SdlRenderer::flush(SDL_Texture* texture, SDL_BlendMode mode) {
    if (m_indices.empty())
        return;
    if (texture)
        SDL_SetTextureBlendMode(texture, mode);
    else
        SDL_SetRenderDrawBlendMode(m_renderer, mode);
    SDL_RenderGeometry(m_renderer, texture, m_vertices.data(), static_cast<int>(m_vertices.size()),
                       m_indices.data(), static_cast<int>(m_indices.size()));
    ++m_calls;
    m_vertices.clear();
    m_indices.clear();
}

void SdlRenderer::blendBySoftware(const DrawQuad& quad, const SDL_Rect& clip) {
    Vec2 corners[4];
    Vec2 texels[4];
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (int i = 0; i < 4; ++i) {
        const SDL_FPoint p = toPixels(quad.vertices[i].position);
        corners[i] = {p.x, p.y};
        texels[i] = quad.vertices[i].texel;
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    int outputW = 0, outputH = 0;
    SDL_GetRendererOutputSize(m_renderer, &outputW, &outputH);
    const int x0 = std::max({static_cast<int>(std::floor(minX)), clip.x, 0});
    const int y0 = std::max({static_cast<int>(std::floor(minY)), clip.y, 0});
    const int x1 = std::min({static_cast<int>(std::ceil(maxX)), clip.x + clip.w, outputW});
    const int y1 = std::min({static_cast<int>(std::ceil(maxY)), clip.y + clip.h, outputH});
    if (x1 <= x0 || y1 <= y0)
        return;
    const SDL_Rect box{x0, y0, x1 - x0, y1 - y0};
    if (box.w > m_scratchWidth || box.h > m_scratchHeight || !m_scratchTexture) {
        if (m_scratchTexture)
            SDL_DestroyTexture(m_scratchTexture);
        m_scratchWidth = std::max(box.w, m_scratchWidth);
        m_scratchHeight = std::max(box.h, m_scratchHeight);
        m_scratchTexture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                             m_scratchWidth, m_scratchHeight);
        if (!m_scratchTexture) {
            m_scratchWidth = m_scratchHeight = 0;
            return;
        }
        SDL_SetTextureBlendMode(m_scratchTexture, SDL_BLENDMODE_NONE);
    }
    m_scratch.resize(static_cast<size_t>(box.w) * static_cast<size_t>(box.h) * 4);
    // Reading back also carries out every draw queued so far, so the quad lands on what is under it.
    if (SDL_RenderReadPixels(m_renderer, &box, SDL_PIXELFORMAT_RGBA32, m_scratch.data(), box.w * 4) != 0)
        return;
    PixelBox pixels{m_scratch.data(), box.x, box.y, box.w, box.h};
    if (blendQuadInto(pixels, corners, texels, quad.texture, quad.color, quad.blend) == 0)
        return;
    const SDL_Rect source{0, 0, box.w, box.h};
    SDL_UpdateTexture(m_scratchTexture, &source, m_scratch.data(), box.w * 4);
    SDL_RenderSetClipRect(m_renderer, &box);
    SDL_RenderCopy(m_renderer, m_scratchTexture, &source, &box);
    // The copy must land before the scratch texture is written again.
    SDL_RenderFlush(m_renderer);
    ++m_softwareQuads;
}

void SdlRenderer::submit(const DrawList& frame) {
    // The current run: quads that go out in one SDL_RenderGeometry call.
    SDL_Texture* runTexture = nullptr;
    SDL_BlendMode runMode = SDL_BLENDMODE_BLEND;
    int runScissor = -2;  // no clip rectangle set yet
    SDL_Rect runClip{};
    for (const DrawQuad& q : frame.quads()) {
        if (q.color.a == 0)
            continue;
        if (q.texture && (!q.texture->data() || q.texture->pixelsWide() <= 0 || q.texture->pixelsHigh() <= 0))
            continue;  // nothing to draw it with
        AtlasSource atlas;
        const bool atlased = m_atlasOn && atlasSourceFor(q.texture, atlas);
        SDL_Texture* own = q.texture && !atlased ? textureFor(q.texture) : nullptr;
        if (q.texture && !atlased && !own)
            continue;  // the texture logged once
        const BlendPlan plan = planFor(q.blend, atlased ? atlas.texture : own);
        const int scissor = q.scissorIndex;
        const SDL_Rect clip = scissor == runScissor ? runClip : clipRectFor(frame, scissor);
        // SDL's software renderer fills untextured triangles with plain alpha blending whatever the mode
        // asks, so an additive solid quad is blended by hand there.
        const bool solidAddBySoftware = m_software && !q.texture && plan.mode == SDL_BLENDMODE_ADD;
        if (plan.path == BlendPath::Software || solidAddBySoftware) {
            flush(runTexture, runMode);
            blendBySoftware(q, clip);
            runScissor = -2;  // the hand-blended copy set its own clip rectangle
            continue;
        }
        SDL_Color colour{q.color.r, q.color.g, q.color.b, q.color.a};
        if (plan.path == BlendPath::Custom) {
            const unsigned a = colour.a;
            colour.r = static_cast<uint8_t>((colour.r * a + 127) / 255);
            colour.g = static_cast<uint8_t>((colour.g * a + 127) / 255);
            colour.b = static_cast<uint8_t>((colour.b * a + 127) / 255);
        }
        const float tw = q.texture ? static_cast<float>(q.texture->pixelsWide()) : 1.f;
        const float th = q.texture ? static_cast<float>(q.texture->pixelsHigh()) : 1.f;
        SDL_Vertex corners[4];
        for (int i = 0; i < 4; ++i) {
            const DrawVertex& v = q.vertices[i];
            corners[i] = SDL_Vertex{toPixels(v.position), colour, SDL_FPoint{v.texel.x / tw, v.texel.y / th}};
        }
        if (m_software && !q.texture && plan.path == BlendPath::BuiltIn) {
            // A solid rectangle (a dimmed screen): one blended fill instead of two triangles, each
            // blended through a scratch surface of its own.
            SDL_Rect rect;
            if (asWholePixelRect(corners, rect)) {
                flush(runTexture, runMode);
                if (scissor != runScissor) {
                    SDL_RenderSetClipRect(m_renderer, &clip);
                    runScissor = scissor;
                    runClip = clip;
                }
                SDL_SetRenderDrawBlendMode(m_renderer, plan.mode);
                SDL_SetRenderDrawColor(m_renderer, colour.r, colour.g, colour.b, colour.a);
                SDL_RenderFillRect(m_renderer, &rect);
                ++m_calls;
                continue;
            }
        }
        const bool cuttable = m_software && q.texture;
        const ClipFit fit = fitToClip(corners, clip, cuttable ? q.texture->pixelsWide() : 0,
                                      cuttable ? q.texture->pixelsHigh() : 0);
        if (fit == ClipFit::Outside)
            continue;
        RectangleCopy copy;
        if (m_software && q.texture && fit == ClipFit::Whole &&
            (m_atlasOn ? asTurnedCopy(corners, q.vertices, copy)
                       : asRectangleCopy(corners, q.vertices, copy))) {
            flush(runTexture, runMode);
            if (scissor != runScissor) {
                SDL_RenderSetClipRect(m_renderer, &clip);
                runScissor = scissor;
                runClip = clip;
            }
            drawCopy(own ? own : textureFor(q.texture), copy, plan.mode, colour);
            continue;
        }
        SDL_Texture* tex = sourceFor(q, corners, fit, plan, own, runTexture);
        if (q.texture && !tex)
            continue;
        if (tex != runTexture || plan.mode != runMode || scissor != runScissor) {
            flush(runTexture, runMode);
            if (scissor != runScissor)
                SDL_RenderSetClipRect(m_renderer, &clip);
            runTexture = tex;
            runMode = plan.mode;
            runScissor = scissor;
            runClip = clip;
        }
        const int base = static_cast<int>(m_vertices.size());
        m_vertices.insert(m_vertices.end(), corners, corners + 4);
        // Triangles (BL, BR, TL) and (BR, TR, TL): in this order SDL's software renderer recognises an
        // upright quad and copies it exactly; the order (BL, BR, TR)/(BL, TR, TL) misplaces the second half.
        const int quadIndices[6] = {0, 1, 3, 1, 2, 3};
        for (int i : quadIndices)
            m_indices.push_back(base + i);
    }
    flush(runTexture, runMode);
    SDL_RenderSetClipRect(m_renderer, nullptr);
}

bool SdlRenderer::asTurnedCopy(const SDL_Vertex corners[4], const DrawVertex (&design)[4],
                               RectangleCopy& copy) {
    // SDL's software renderer copies two triangles that make an upright rectangle without turning the
    // texture (a picture a quarter turned would come out unturned), and its triangles at other angles
    // stray from what the phone's renderer draws by more than a pixel's edge; SDL_RenderCopyEx turns the
    // copy as the phone does.
    return asRectangleCopy(corners, design, copy) && copy.angle != 0;
}

void SdlRenderer::drawCopy(SDL_Texture* texture, const RectangleCopy& copy, SDL_BlendMode mode,
                           SDL_Color colour) {
    if (!texture)
        return;
    SDL_SetTextureBlendMode(texture, mode);
    SDL_SetTextureColorMod(texture, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(texture, colour.a);
    SDL_RenderCopyExF(m_renderer, texture, &copy.source, &copy.target, copy.angle, nullptr, copy.flip);
    // Geometry of the same texture takes its colour from the vertices alone.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    ++m_calls;
}

SDL_Texture* SdlRenderer::sourceFor(const DrawQuad& q, SDL_Vertex corners[4], ClipFit fit, BlendPlan plan,
                                    SDL_Texture* own, SDL_Texture* runTexture) {
    if (!q.texture) {
        // A solid quad joins a run of an atlas page through the page's white block (the software
        // renderer keeps its solid triangles, which blend alike).
        const auto onPage = runTexture ? std::find(m_pageTextures.begin(), m_pageTextures.end(), runTexture)
                                       : m_pageTextures.end();
        if (m_software || onPage == m_pageTextures.end() || plan.path != BlendPath::BuiltIn)
            return nullptr;
        const float white = m_atlas->whiteTexel(size_t(onPage - m_pageTextures.begin()));
        for (int i = 0; i < 4; ++i)
            corners[i].tex_coord = SDL_FPoint{white, white};
        return runTexture;
    }
    if (plan.path == BlendPath::Custom)
        return premultipliedTextureFor(q.texture);  // a picture's own premultiplied copy
    // On the software renderer only upright whole-texel rectangles come from the atlas (SDL copies them
    // by whole texels, so the page gives the same pixels). Other triangles keep the picture's own texture
    // (SDL's triangle rasteriser loses precision over a texture as big as a page). So does a quad cut here
    // or showing part of a texel, with the coordinates worked out for it.
    RectangleCopy copy;
    const bool fromAtlas = !m_software || (fit == ClipFit::Whole &&
                                           asRectangleCopy(corners, q.vertices, copy) && copy.angle == 0);
    SDL_Texture* page = nullptr;
    if (!fromAtlas || !atlasCorners(q, corners, page))
        return own ? own : textureFor(q.texture);
    if (m_software) {
        // The corners move to the copy's rectangle (edges on pixel centres, as a copy is drawn), each
        // staying on its side.
        const SDL_FRect& t = copy.target;
        const float cx = t.x + t.w / 2, cy = t.y + t.h / 2;
        for (int i = 0; i < 4; ++i) {
            corners[i].position.x = corners[i].position.x < cx ? t.x : t.x + t.w;
            corners[i].position.y = corners[i].position.y < cy ? t.y : t.y + t.h;
        }
    }
    return page;
}

void SdlRenderer::endFrame() {
    if (m_present) {
        SDL_RenderPresent(m_renderer);
    } else {
        // Offscreen: SDL queues draw commands until something flushes them, so without this the target
        // would not hold the frame and the queue would grow with every frame.
        SDL_RenderFlush(m_renderer);
    }
}

bool SdlRenderer::readPixels(int& width, int& height, std::vector<uint8_t>& rgba) const {
    if (SDL_GetRendererOutputSize(m_renderer, &width, &height) != 0 || width <= 0 || height <= 0)
        return false;
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    return SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) == 0;
}

}  // namespace engine
