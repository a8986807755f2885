#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/ShelfPacker.h"

namespace engine {

class Texture2D;

// Where a picture lives on the GPU: a texture and the picture's place in it, in texels.
struct GpuPicture {
    GLuint texture = 0;
    bool inAtlas = false;  // shares its texture (an atlas page) with other pictures
    float originX = 0;     // the picture's top-left texel inside `texture`
    float originY = 0;
    float width = 0;  // the picture's own size
    float height = 0;
    float invTextureWidth = 1;  // 1 / size of `texture`, for normalised coordinates
    float invTextureHeight = 1;
};

// The GL textures behind the decoded pictures (Texture2D) a frame draws. Pictures that fit a page go
// into shared atlas pages, so that quads of different pictures still go out in one draw call; bigger
// ones get a texture of their own, sized as the picture (ES 2.0 allows any size when sampled with
// clamp-to-edge and without mipmaps, which is how every texture here is set up). Atlas entries carry a
// one-texel border copied from their edge, so smooth sampling never reads a neighbour.
//
// Entries are keyed by the picture's pixel buffer and hold it weakly: a picture that is gone frees its
// place at the next sweep, and after the context is lost every picture still alive is uploaded again
// from its kept pixels. Each page keeps a small white block for untextured quads. GL thread only.
class Gles2TextureStore {
public:
    Gles2TextureStore();
    ~Gles2TextureStore();
    Gles2TextureStore(const Gles2TextureStore&) = delete;
    Gles2TextureStore& operator=(const Gles2TextureStore&) = delete;

    // Needs the context current: reads its limits. `smooth` picks linear sampling (else nearest).
    void start(bool smooth);
    bool started() const { return m_pageSize > 0; }

    // The picture for `texture`, uploaded on first use; nullptr when it has no pixels or cannot be
    // uploaded (logged once). Valid until the next sweep or rebuild.
    const GpuPicture* pictureFor(const Texture2D* texture);
    // The white block of the page `texture` (or of the first page when `texture` is not a page).
    // Texel centre in normalised coordinates; false when no page can be made.
    bool whiteTexel(GLuint texture, GLuint& page, float& u, float& v);

    // Frees the places of pictures that are gone, empties pages nobody uses any more, and packs the live
    // pictures again when most of the pages' room is dead (never during a frame's batching).
    void sweep();
    // The context was lost: every GL name is forgotten (it died with the context) and every picture
    // still alive is uploaded again into the current context.
    void rebuild();
    // Deletes every GL texture (the context must still be current) and forgets the pictures.
    void release();

    size_t pictureCount() const { return m_entries.size(); }
    size_t pageCount() const { return m_pages.size(); }
    int pageSize() const { return m_pageSize; }

private:
    struct Page {
        GLuint texture = 0;
        ShelfPacker shelves;
        size_t livePictures = 0;
    };
    struct Entry {
        std::weak_ptr<const std::vector<uint8_t>> source;
        int width = 0;
        int height = 0;
        int page = -1;  // index into m_pages; -1: a texture of its own
        int x = 0;      // the picture's top-left texel in its page (inside the border)
        int y = 0;
        GpuPicture gpu;
    };

    bool upload(Entry& entry, const std::vector<uint8_t>& rgba);
    bool place(Entry& entry);
    int newPage();
    void resetPage(Page& page);
    void makePageTexture(Page& page);
    void setSampling();
    void forget(Entry& entry);
    void repack();

    std::unordered_map<const void*, Entry> m_entries;
    std::vector<Page> m_pages;
    std::vector<uint8_t> m_scratch;
    int m_pageSize = 0;
    int m_maxTextureSize = 0;
    bool m_smooth = false;
    bool m_loggedFailure = false;
    size_t m_pagesAfterPacking = 1;  // pages in use after the last packing
    // The last lookup, since runs of quads share a picture.
    const void* m_lastKey = nullptr;
    Entry* m_lastEntry = nullptr;
};

}  // namespace engine
