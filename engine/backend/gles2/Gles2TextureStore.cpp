/*
 * Turns decoded pictures into GL textures on demand. pictureFor asks the atlas for a place, has
 * pageTexture supply the page's texture and uploads the pixels; a picture that fits no page goes
 * through ownPictureFor into a texture of its own. AtlasPages decides places and page sizes, and
 * m_pageTextures follows it by page index, a differing side being the sign that a texture must be
 * made again. start has to run first, because without m_atlas no picture is given. Outgrown
 * textures wait in m_replaced until frameDrawn.
 */
#include "engine/backend/gles2/Gles2TextureStore.h"

#include <algorithm>

#include "engine/backend/gles2/Gles2Functions.h"
#include "engine/services/Log.h"
#include "engine/services/Texture2D.h"

namespace engine {
namespace {

// Pages are as big as this or as the GPU allows (ES 2.0 guarantees 64, phones give 2048 or more).
constexpr int kPreferredPageSize = 2048;
// The first page starts this small and doubles as pictures come: a first frame of a few pictures makes
// a texture as big as they need, not a whole page.
constexpr int kFirstPageSize = 512;

}  // namespace

Gles2TextureStore::Gles2TextureStore() = default;

Gles2TextureStore::~Gles2TextureStore() = default;

void Gles2TextureStore::start(bool smooth) {
    m_smooth = smooth;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // The floor keeps the size search below valid even if the query leaves maxSize at 0.
    m_maxTextureSize = std::max<int>(maxSize, 64);
    // A power of two, so that texel positions divide into texture coordinates exactly and the first
    // page's doubling ends at the full size.
    const int limit = std::min(kPreferredPageSize, m_maxTextureSize);
    int side = 64;
    // Ends at the largest power of two within the limit: a limit of 1500 goes 64, 128, 256, 512,
    // 1024 and stops, since 2048 would pass it.
    while (side * 2 <= limit)
        side *= 2;
    // An atlas whose page size still matches is kept with all its places, which is what lets
    // rebuild upload the pictures where they were.
    if (m_atlas && m_atlas->pageSize() != side) {
        log("gles2: this context takes atlas pages of %d texels, not %d; pictures are placed again as they "
            "are drawn",
            side, m_atlas->pageSize());
        m_atlas.reset();
    }
    if (!m_atlas)
        openAtlas(side);
    // RGBA8 rows are a multiple of 4 bytes at any width, so this alignment reads them without
    // padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void Gles2TextureStore::openAtlas(int pageSize) {
    // The first side never exceeds the full one: pages of 2048 start at 512, pages of 256 start at
    // 256.
    m_atlas = std::make_unique<AtlasPages>(pageSize, std::min(kFirstPageSize, pageSize));
}

void Gles2TextureStore::setSampling() {
    // Acts on the texture bound at the time, so callers bind first. The minifying filter must be
    // set because GL's default one expects mipmaps, and a texture without them would be
    // incomplete.
    const GLint filter = m_smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GLuint Gles2TextureStore::pageTexture(size_t page, bool* filled) {
    if (filled)
        *filled = false;
    // The atlas opens pages on its own, so the index may lie past the end; added entries have name
    // 0, meaning no texture yet.
    if (m_pageTextures.size() <= page)
        m_pageTextures.resize(page + 1);
    const int side = m_atlas->pageSize(page);
    if (m_pageTextures[page].name && m_pageTextures[page].side == side)
        return m_pageTextures[page].name;
    // The page grew: quads batched earlier in this frame still draw from the smaller texture.
    if (m_pageTextures[page].name)
        m_replaced.push_back(m_pageTextures[page].name);
    // Cleared before the new texture is attempted: if that fails, the entry holds no name and the
    // next call tries again, instead of returning one queued for deletion.
    m_pageTextures[page] = PageTexture{};
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    setSampling();
    // Only reserves storage; the texels are undefined until the white block and the pictures are
    // written.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const std::vector<uint8_t> white = AtlasPages::whiteBlock();
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, AtlasPages::kWhiteBlock, AtlasPages::kWhiteBlock, GL_RGBA,
                    GL_UNSIGNED_BYTE, white.data());
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return 0;
    }
    m_pageTextures[page] = PageTexture{name, side};
    // A packing uploads each picture at its new place itself.
    if (!m_sweeping) {
        m_atlas->uploadPage(page,
                            [this, name](const AtlasPages::Pixels& pixels, const AtlasPages::Place& place) {
                                uploadInto(name, pixels, place);
                            });
        if (filled)
            *filled = true;
    }
    return name;
}

void Gles2TextureStore::uploadInto(GLuint page, const AtlasPages::Pixels& pixels,
                                   const AtlasPages::Place& place) {
    // pageTexture gives 0 on failure, and sweep passes its result straight in, so that case ends
    // here.
    if (!page || !pixels)
        return;
    glBindTexture(GL_TEXTURE_2D, page);
    // The callback's x and y count from the picture's place, hence the offsets added before
    // writing to the page.
    AtlasPages::uploadBordered(pixels->data(), place.width, place.height, m_bordered,
                               [&](int x, int y, int w, int h, const uint8_t* texels) {
                                   glTexSubImage2D(GL_TEXTURE_2D, 0, place.x + x, place.y + y, w, h, GL_RGBA,
                                                   GL_UNSIGNED_BYTE, texels);
                               });
}

void Gles2TextureStore::dropPageTextures(size_t keep) {
    // Removing from the back keeps the indices of the remaining pages. Deletion is immediate, not
    // deferred through m_replaced, so no batched quad may still need these pages.
    while (m_pageTextures.size() > keep) {
        if (m_pageTextures.back().name)
            glDeleteTextures(1, &m_pageTextures.back().name);
        m_pageTextures.pop_back();
    }
}

bool Gles2TextureStore::uploadOwn(const std::vector<uint8_t>& rgba, int width, int height, GpuPicture& gpu) {
    if (width > m_maxTextureSize || height > m_maxTextureSize)
        return false;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    setSampling();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        return false;
    }
    // Written only on success. The reset leaves the origin at 0 and inAtlas false, as the picture
    // fills its texture. The divisions below rely on pictureFor having refused sizes of zero or
    // less.
    gpu = GpuPicture{};
    gpu.texture = name;
    gpu.width = float(width);
    gpu.height = float(height);
    gpu.invTextureWidth = 1.0f / float(width);
    gpu.invTextureHeight = 1.0f / float(height);
    return true;
}

void Gles2TextureStore::logFailure(const Texture2D& texture) {
    // One flag serves the whole store: after the first failure, other pictures fail silently.
    if (m_loggedFailure)
        return;
    log("gles2: cannot upload %s (%dx%d); it is not drawn", texture.name().c_str(), texture.pixelsWide(),
        texture.pixelsHigh());
    m_loggedFailure = true;
}

const GpuPicture* Gles2TextureStore::ownPictureFor(const Texture2D& texture) {
    const Texture2D::Pixels& pixels = texture.pixels();
    auto found = m_own.find(pixels.get());
    if (found != m_own.end()) {
        // The map is keyed by the pixel buffer's address, which can be reused once a buffer is
        // freed. The weak pointer tells the two apart, because it no longer locks to the buffer
        // now there.
        if (found->second.source.lock() == pixels)
            return &found->second.gpu;
        // Another buffer at the address of one that is gone.
        glDeleteTextures(1, &found->second.gpu.texture);
        m_own.erase(found);
    }
    OwnPicture own;
    own.source = pixels;
    if (!uploadOwn(*pixels, texture.pixelsWide(), texture.pixelsHigh(), own.gpu)) {
        logFailure(texture);
        return nullptr;
    }
    // The pointer stays good while the map grows, since rehashing an unordered_map does not move
    // its elements; erasing the entry ends it. A failed upload stores nothing, so the next draw
    // tries again.
    return &m_own.emplace(pixels.get(), std::move(own)).first->second.gpu;
}

const GpuPicture* Gles2TextureStore::pictureFor(const Texture2D* texture) {
    if (!texture || !m_atlas || !texture->data() || texture->pixelsWide() <= 0 || texture->pixelsHigh() <= 0)
        return nullptr;
    if (!m_atlas->fits(texture->pixelsWide(), texture->pixelsHigh()))
        return ownPictureFor(*texture);
    bool placedNow = false;
    const AtlasPages::Place* place = m_atlas->placeFor(*texture, placedNow);
    if (!place)
        return nullptr;
    const size_t index = size_t(place->page);
    // Read after placeFor, which may have just grown the page.
    const int side = m_atlas->pageSize(index);
    // A page new or grown for this picture gets its texture made with every picture on it, this one too.
    bool filled = false;
    const GLuint page = pageTexture(index, &filled);
    if (!page) {
        logFailure(*texture);
        return nullptr;
    }
    if (placedNow && !filled)
        uploadInto(page, texture->pixels(), *place);
    m_picture.texture = page;
    m_picture.inAtlas = true;
    m_picture.originX = float(place->x);
    m_picture.originY = float(place->y);
    m_picture.width = float(place->width);
    m_picture.height = float(place->height);
    // Scaled by the side the page has now, not its full one: texel 128 is at 0.25 on a side of 512
    // but at 0.125 once the page is 1024. Quads batched before a growth therefore need the old
    // texture.
    m_picture.invTextureWidth = m_picture.invTextureHeight = 1.0f / float(side);
    return &m_picture;
}

bool Gles2TextureStore::whiteTexel(GLuint texture, GLuint& page, float& u, float& v) {
    if (!m_atlas)
        return false;
    m_atlas->openFirstPage();
    size_t index = 0;
    // A name matching no page, be it 0, a picture's own texture or one already replaced, leaves
    // the index at the first page.
    for (size_t i = 0; texture && i < m_pageTextures.size(); ++i) {
        if (m_pageTextures[i].name == texture) {
            index = i;
            break;
        }
    }
    const GLuint name = pageTexture(index);
    if (!name)
        return false;
    page = name;
    // One value serves both axes because the block sits in the corner at 0, 0 of a square page.
    u = v = m_atlas->whiteTexel(index);
    return true;
}

void Gles2TextureStore::frameDrawn() {
    if (m_replaced.empty())
        return;
    glDeleteTextures(GLsizei(m_replaced.size()), m_replaced.data());
    m_replaced.clear();
}

void Gles2TextureStore::sweep() {
    if (!m_atlas)
        return;
    for (auto it = m_own.begin(); it != m_own.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.gpu.texture);
            it = m_own.erase(it);
        } else {
            ++it;
        }
    }
    // While set, pageTexture makes textures without filling them; otherwise pictures reported to
    // the callback below would be uploaded twice.
    m_sweeping = true;
    m_atlas->sweep([this](const AtlasPages::Pixels& pixels, const AtlasPages::Place& place) {
        uploadInto(pageTexture(size_t(place.page)), pixels, place);
    });
    m_sweeping = false;
    // Pages closed at the end give their memory back.
    dropPageTextures(m_atlas->pageCount());
}

void Gles2TextureStore::rebuild() {
    // Every GL name died with the old context.
    m_pageTextures.clear();
    // Names are dropped without glDeleteTextures, as the new context may already use the same
    // numbers for other textures.
    m_replaced.clear();
    // Must be read before start, which may replace the atlas.
    const int pageSizeBefore = pageSize();
    start(m_smooth);
    if (pageSize() != pageSizeBefore) {
        // Placed again as they are drawn, in the new pages or textures of their own.
        m_own.clear();
        return;
    }
    for (size_t page = 0; page < m_atlas->pageCount(); ++page) {
        // Pages without live pictures get their texture when something next asks for it.
        if (m_atlas->livePictures(page) > 0)
            pageTexture(page);
    }
    for (auto it = m_own.begin(); it != m_own.end();) {
        const AtlasPages::Pixels pixels = it->second.source.lock();
        // The size comes from the record, since the buffer alone does not carry it. A picture that
        // is gone or fails to upload loses its entry.
        const int width = int(it->second.gpu.width), height = int(it->second.gpu.height);
        if (pixels && uploadOwn(*pixels, width, height, it->second.gpu)) {
            ++it;
        } else {
            it = m_own.erase(it);
        }
    }
}

void Gles2TextureStore::release() {
    for (const auto& [key, own] : m_own)
        glDeleteTextures(1, &own.gpu.texture);
    m_own.clear();
    dropPageTextures(0);
    frameDrawn();
    // A fresh atlas forgets every place, so pictures drawn later are placed and uploaded anew
    // without another start.
    if (m_atlas)
        openAtlas(m_atlas->pageSize());
}

}  // namespace engine
