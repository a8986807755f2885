#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/ShelfPacker.h"

namespace engine {

class Texture2D;

// Where pictures sit in shared atlas pages, so that a renderer draws the quads of many pictures from one
// texture in one call. Knows no graphics API: the renderer owns a texture per page and uploads a picture
// (bordered()) when it is placed. Pictures are placed the first time a renderer asks for them, on shelves
// in square pages; one that does not fit a page is left out (the renderer gives it a texture of its own).
// The first page may open smaller and double (its places stay where they are) until it has the full size
// before a second page opens: a first frame of a few pictures then waits for a small texture, not a full
// page (making a page of 2048 texels took a window's first frame 20-40 ms on a software GL driver).
//
// Entries are keyed by the picture's pixel buffer and hold it weakly: a picture that is released frees
// its place at the next sweep, a page whose pictures are all gone is empty again, and when most of the
// pages' room is dead the live pictures are packed again. Each page keeps a small white block at its
// top-left for untextured quads. One thread (the renderer's).
class AtlasPages {
public:
    struct Place {
        int page = -1;  // index of the page; -1: not in a page
        int x = 0;      // the picture's top-left texel in its page (inside its border)
        int y = 0;
        int width = 0;
        int height = 0;
    };
    using Pixels = std::shared_ptr<const std::vector<uint8_t>>;
    // Called for each picture placed again by a repacking, to upload it at its new place.
    using Upload = std::function<void(const Pixels& pixels, const Place& place)>;

    static constexpr int kBorder = 1;      // texels copied from a picture's edge around it
    static constexpr int kWhiteBlock = 4;  // side of the white block at each page's top-left

    // Pages of `pageSize` texels; the first opens at `firstPageSize` (a power of two up to pageSize; 0:
    // the full size) and grows.
    explicit AtlasPages(int pageSize, int firstPageSize = 0);

    // The place of `texture` (placed now when new: then `placedNow` is set and the caller uploads it);
    // nullptr when it has no pixels or does not fit a page. When placing it made its page bigger
    // (pageSize(page) changed), the caller makes the page's texture again and uploads every picture on
    // it (uploadPage), this one among them.
    const Place* placeFor(const Texture2D& texture, bool& placedNow);
    // Hands every live picture placed on `page` to `upload`.
    void uploadPage(size_t page, const Upload& upload) const;
    // Whether a width × height picture fits a page (else placeFor leaves it out).
    bool fits(int width, int height) const {
        return width + 2 * kBorder <= m_pageSize && height + 2 * kBorder <= m_pageSize - kWhiteBlock;
    }
    // Opens the first page, at its first size, when none is open: a renderer that draws untextured
    // quads from a page's white block needs one before any picture comes.
    void openFirstPage();

    // Frees the places of pictures that are gone and empties pages nobody uses any more. When more pages
    // are open than after the last packing and less than half of their room is live, packs the live
    // pictures again (each handed to `upload`) and returns true: every earlier place is then stale.
    bool sweep(const Upload& upload);

    // The full size of a page, and the size `page` has now.
    int pageSize() const { return m_pageSize; }
    int pageSize(size_t page) const { return page < m_pages.size() ? m_pages[page].side : m_pageSize; }
    size_t pageCount() const { return m_pages.size(); }
    size_t livePictures(size_t page) const { return page < m_pages.size() ? m_pages[page].livePictures : 0; }
    size_t pictureCount() const { return m_entries.size(); }
    // Texel centre of the white block of `page`, in normalised page coordinates.
    float whiteTexel(size_t page) const { return (float(kWhiteBlock) / 2) / float(pageSize(page)); }

    // Hands `upload` the rectangles that make `rgba` (width × height) with its edge copied kBorder texels
    // outwards on every side: the picture itself, straight from `rgba`, then the four edges, built in
    // `scratch`. Each as (x, y, w, h, texels) relative to the picture's top-left corner, its rows packed
    // (w × 4 bytes), which every renderer can upload as it is; no copy of the whole picture is made.
    using RectUpload = std::function<void(int x, int y, int w, int h, const uint8_t* texels)>;
    static void uploadBordered(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& scratch,
                               const RectUpload& upload);
    // The white block's pixels.
    static std::vector<uint8_t> whiteBlock();

private:
    struct Page {
        ShelfPacker shelves;
        size_t livePictures = 0;
        int side = 0;
    };
    struct Entry {
        std::weak_ptr<const std::vector<uint8_t>> source;
        Place place;
    };

    bool put(Place& place, bool growing);
    void open(int side);
    static void reset(Page& page);
    void forget(const Entry& entry);
    void repack(const Upload& upload);

    int m_pageSize;
    int m_firstPageSize;
    std::unordered_map<const void*, Entry> m_entries;
    std::vector<Page> m_pages;
    size_t m_pagesAfterPacking = 1;
    // The last lookup, since runs of quads share a picture.
    const void* m_lastKey = nullptr;
    Entry* m_lastEntry = nullptr;
};

}  // namespace engine
