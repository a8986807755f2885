#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/AtlasPages.h"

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
// into shared atlas pages (placed by AtlasPages, which also frees, empties and packs the pages again),
// so that quads of different pictures still go out in one draw call; bigger ones get a texture of their
// own, sized as the picture (ES 2.0 allows any size when sampled with clamp-to-edge and without
// mipmaps, which is how every texture here is set up).
//
// The first page's texture starts small and is made again, twice as big, with its pictures uploaded
// again, when the page grows: a frame's earlier quads were batched from the old texture, which is
// deleted once the frame is drawn (frameDrawn). After the context is lost every picture still alive is
// uploaded again from its kept pixels, at the place it had. GL thread only.
class Gles2TextureStore {
public:
    Gles2TextureStore();
    ~Gles2TextureStore();
    Gles2TextureStore(const Gles2TextureStore&) = delete;
    Gles2TextureStore& operator=(const Gles2TextureStore&) = delete;

    // Needs the context current: reads its limits. `smooth` picks linear sampling (else nearest).
    void start(bool smooth);
    bool started() const { return m_atlas != nullptr; }

    // The picture for `texture`, uploaded on first use; nullptr when it has no pixels or cannot be
    // uploaded (logged once). Valid until the next call.
    const GpuPicture* pictureFor(const Texture2D* texture);
    // The white block of the page `texture` (or of the first page when `texture` is not a page).
    // Texel centre in normalised coordinates; false when no page can be made.
    bool whiteTexel(GLuint texture, GLuint& page, float& u, float& v);
    // The frame's draw calls are out: textures replaced during it (by a page that grew) are deleted.
    void frameDrawn();

    // Frees the places of pictures that are gone, empties pages nobody uses any more, and packs the live
    // pictures again when most of the pages' room is dead (never during a frame's batching).
    void sweep();
    // The context was lost: every GL name is forgotten (it died with the context) and every picture
    // still alive is uploaded again into the current context.
    void rebuild();
    // Deletes every GL texture (the context must still be current) and forgets the pictures.
    void release();

    size_t pictureCount() const { return (m_atlas ? m_atlas->pictureCount() : 0) + m_own.size(); }
    size_t pageCount() const { return m_atlas ? m_atlas->pageCount() : 0; }
    // The full side of a page, and the side `page` has now.
    int pageSize() const { return m_atlas ? m_atlas->pageSize() : 0; }
    int pageSize(size_t page) const { return m_atlas ? m_atlas->pageSize(page) : 0; }

private:
    struct PageTexture {
        GLuint name = 0;
        int side = 0;
    };
    // A picture too big for a page, in a texture of its own.
    struct OwnPicture {
        std::weak_ptr<const std::vector<uint8_t>> source;
        GpuPicture gpu;
    };

    void openAtlas(int pageSize);
    // The texture of `page` at the size the page has now. One made now (a new page, one that grew, after
    // a lost context) gets every picture of the page uploaded, and then `filled` is set (not while a
    // packing uploads each picture itself). 0 when it cannot be made.
    GLuint pageTexture(size_t page, bool* filled = nullptr);
    void uploadInto(GLuint page, const AtlasPages::Pixels& pixels, const AtlasPages::Place& place);
    void dropPageTextures(size_t keep);
    const GpuPicture* ownPictureFor(const Texture2D& texture);
    bool uploadOwn(const std::vector<uint8_t>& rgba, int width, int height, GpuPicture& gpu);
    void setSampling();
    void logFailure(const Texture2D& texture);

    std::unique_ptr<AtlasPages> m_atlas;
    std::vector<PageTexture> m_pageTextures;  // by page index
    std::vector<GLuint> m_replaced;           // deleted at frameDrawn
    std::unordered_map<const void*, OwnPicture> m_own;
    std::vector<uint8_t> m_bordered;
    GpuPicture m_picture;  // what pictureFor gave last for an atlas picture
    int m_maxTextureSize = 0;
    bool m_smooth = false;
    bool m_sweeping = false;  // a packing uploads every picture itself
    bool m_loggedFailure = false;
};

}  // namespace engine
