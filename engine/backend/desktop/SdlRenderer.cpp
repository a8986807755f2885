#include "engine/backend/desktop/SdlRenderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "engine/services/Log.h"
#include "engine/services/Texture2D.h"

namespace engine {

// What a Texture2D's backend slot holds: the SDL texture and which renderer made it. A renderer that
// goes away destroys its textures and clears `texture`, so a Texture2D outliving it frees nothing twice.
struct SdlRenderer::Handle {
    SDL_Texture* texture = nullptr;
    uint64_t owner = 0;
    SdlRenderer* renderer = nullptr;
    bool orphaned = false;  // its Texture2D is gone; the renderer frees the handle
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

std::string blendName(BlendFunc b) {
    return std::to_string(static_cast<int>(b.src)) + "/" + std::to_string(static_cast<int>(b.dst));
}

void releaseHandle(void* raw);

}  // namespace

SDL_BlendMode SdlRenderer::composeBlendMode(BlendFunc blend) {
    if (blend == BlendFunc::normal())
        return SDL_BLENDMODE_BLEND;
    // Alpha keeps the destination's coverage growing as with normal blending.
    return SDL_ComposeCustomBlendMode(sdlFactor(blend.src), sdlFactor(blend.dst), SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                      SDL_BLENDOPERATION_ADD);
}

SDL_BlendMode SdlRenderer::nearestBuiltInMode(BlendFunc blend) {
    if (blend.dst == BlendFactor::One)
        return SDL_BLENDMODE_ADD;  // additive and brightening both add light
    if (blend.src == BlendFactor::DstColor && blend.dst == BlendFactor::Zero)
        return SDL_BLENDMODE_MOD;
    if (blend.src == BlendFactor::Zero && blend.dst == BlendFactor::One)
        return SDL_BLENDMODE_NONE;
    return SDL_BLENDMODE_BLEND;
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : m_renderer(renderer), m_id(g_nextRendererId++) {
    static std::once_flag releaserSet;
    std::call_once(releaserSet, [] { Texture2D::setHandleReleaser(releaseHandle); });
}

SdlRenderer::~SdlRenderer() {
    for (Handle* h : m_handles) {
        if (h->texture)
            SDL_DestroyTexture(h->texture);
        if (h->orphaned) {
            delete h;
            continue;
        }
        // The Texture2D still points here and frees the handle when it goes.
        h->texture = nullptr;
        h->renderer = nullptr;
    }
    for (SDL_Texture* t : m_frameTemporaries)
        SDL_DestroyTexture(t);
}

namespace {

void releaseHandle(void* raw) {
    auto* h = static_cast<SdlRenderer::Handle*>(raw);
    if (!h)
        return;
    if (h->texture)
        SDL_DestroyTexture(h->texture);
    h->texture = nullptr;
    if (h->renderer) {
        h->orphaned = true;  // still listed by its renderer, which frees it at its next frame
    } else {
        delete h;
    }
}

}  // namespace

SDL_Texture* SdlRenderer::textureFor(const Texture2D* texture) {
    if (!texture || !texture->data() || texture->pixelsWide() <= 0 || texture->pixelsHigh() <= 0)
        return nullptr;
    auto* handle = static_cast<Handle*>(texture->backendHandle());
    if (handle && handle->owner == m_id && handle->texture)
        return handle->texture;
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
    SDL_UpdateTexture(made, nullptr, texture->data(), texture->pixelsWide() * 4);
    if (handle && handle->renderer && handle->renderer != this) {
        // Another live renderer owns the slot: draw from a copy for this frame only.
        m_frameTemporaries.push_back(made);
        return made;
    }
    if (!handle) {
        handle = new Handle;
        const_cast<Texture2D*>(texture)->setBackendHandle(handle);
    }
    handle->texture = made;
    handle->owner = m_id;
    handle->renderer = this;
    m_handles.insert(handle);
    return made;
}

SDL_BlendMode SdlRenderer::blendModeFor(BlendFunc blend, SDL_Texture* texture) {
    auto key = std::make_pair(static_cast<int>(blend.src), static_cast<int>(blend.dst));
    auto it = m_blendChoice.find(key);
    if (it != m_blendChoice.end())
        return it->second;
    SDL_BlendMode wanted = composeBlendMode(blend);
    // Probe once whether this renderer can do the custom mode.
    int result =
        texture ? SDL_SetTextureBlendMode(texture, wanted) : SDL_SetRenderDrawBlendMode(m_renderer, wanted);
    SDL_BlendMode chosen = wanted;
    if (result != 0) {
        chosen = nearestBuiltInMode(blend);
        m_approximated.insert(blendName(blend));
        log("renderer: blend %s not supported here, drawing it as the nearest built-in mode",
            blendName(blend).c_str());
    }
    m_blendChoice[key] = chosen;
    return chosen;
}

SDL_FPoint SdlRenderer::toPixels(Vec2 p) const {
    const Viewport& v = m_viewport;
    return SDL_FPoint{v.viewportPx.origin.x + p.x * v.scale,
                      v.viewportPx.origin.y + (v.designSize.height - p.y) * v.scale};
}

void SdlRenderer::beginFrame(const Viewport& viewport) {
    m_viewport = viewport;
    m_calls = 0;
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
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
}

void SdlRenderer::applyScissor(const DrawList& frame, int index) {
    if (index < 0 || static_cast<size_t>(index) >= frame.scissors().size()) {
        // Without a scissor, still keep drawing inside the letterboxed design area.
        const Rect& vp = m_viewport.viewportPx;
        SDL_Rect r{static_cast<int>(std::lround(vp.origin.x)), static_cast<int>(std::lround(vp.origin.y)),
                   static_cast<int>(std::lround(vp.size.width)),
                   static_cast<int>(std::lround(vp.size.height))};
        SDL_RenderSetClipRect(m_renderer, &r);
        return;
    }
    const Rect& s = frame.scissors()[static_cast<size_t>(index)];
    SDL_FPoint topLeft = toPixels({s.origin.x, s.origin.y + s.size.height});
    SDL_FPoint bottomRight = toPixels({s.origin.x + s.size.width, s.origin.y});
    SDL_Rect r{static_cast<int>(std::lround(topLeft.x)), static_cast<int>(std::lround(topLeft.y)),
               std::max(0, static_cast<int>(std::lround(bottomRight.x - topLeft.x))),
               std::max(0, static_cast<int>(std::lround(bottomRight.y - topLeft.y)))};
    SDL_RenderSetClipRect(m_renderer, &r);
}

void SdlRenderer::flush(SDL_Texture* texture, BlendFunc blend) {
    if (m_indices.empty())
        return;
    SDL_BlendMode mode = blendModeFor(blend, texture);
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

void SdlRenderer::submit(const DrawList& frame) {
    SDL_Texture* runTexture = nullptr;
    BlendFunc runBlend = BlendFunc::normal();
    int runScissor = -2;
    for (const DrawQuad& q : frame.quads()) {
        if (q.color.a == 0)
            continue;
        SDL_Texture* tex = textureFor(q.texture);
        if (q.texture && !tex)
            continue;  // nothing to draw it with; the texture logged once
        int scissor = q.scissorIndex;
        if (tex != runTexture || !(q.blend == runBlend) || scissor != runScissor) {
            flush(runTexture, runBlend);
            if (scissor != runScissor)
                applyScissor(frame, scissor);
            runTexture = tex;
            runBlend = q.blend;
            runScissor = scissor;
        }
        const float tw = q.texture ? static_cast<float>(q.texture->pixelsWide()) : 1.f;
        const float th = q.texture ? static_cast<float>(q.texture->pixelsHigh()) : 1.f;
        const SDL_Color colour{q.color.r, q.color.g, q.color.b, q.color.a};
        const int base = static_cast<int>(m_vertices.size());
        for (const DrawVertex& v : q.vertices) {
            SDL_Vertex out;
            out.position = toPixels(v.position);
            out.color = colour;
            out.tex_coord = SDL_FPoint{v.texel.x / tw, v.texel.y / th};
            m_vertices.push_back(out);
        }
        // Triangles (BL, BR, TL) and (BR, TR, TL): in this order SDL's software renderer recognises an
        // upright quad and copies it exactly; the order (BL, BR, TR)/(BL, TR, TL) misplaces the second half.
        const int quadIndices[6] = {0, 1, 3, 1, 2, 3};
        for (int i : quadIndices)
            m_indices.push_back(base + i);
    }
    flush(runTexture, runBlend);
    SDL_RenderSetClipRect(m_renderer, nullptr);
}

void SdlRenderer::endFrame() {
    if (m_present)
        SDL_RenderPresent(m_renderer);
}

bool SdlRenderer::readPixels(int& width, int& height, std::vector<uint8_t>& rgba) const {
    if (SDL_GetRendererOutputSize(m_renderer, &width, &height) != 0 || width <= 0 || height <= 0)
        return false;
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    return SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) == 0;
}

}  // namespace engine
