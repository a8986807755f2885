/*
 * Packs pictures into shared square pages and keeps the record of where each one went. A request
 * goes through placeFor, which answers from the last hit, then from the map, and otherwise has put
 * find room by trying the open pages, growing one or opening another. Liveness rests on weak
 * pointers plus a count per page, which sweep turns into emptied pages or a repack. Places store
 * page indexes, so an open page keeps its position in the list until a repack rewrites the places.
 */
#include "engine/render/AtlasPages.h"

#include <algorithm>
#include <cstring>

#include "engine/services/Texture2D.h"

namespace engine {
namespace {

// Compares owners, not addresses, which also works once the weak_ptr has expired. The weak_ptr
// keeps its control block allocated, so a new buffer at a dead one's address still compares as
// different.
bool sameBuffer(const std::weak_ptr<const std::vector<uint8_t>>& a,
                const std::shared_ptr<const std::vector<uint8_t>>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

// m_pageSize is declared first, so the clamp already sees its raised value. With 2048 and 512 the
// first page can go through 512, 1024 and 2048; with 2048 and 0 it opens at 2048.
AtlasPages::AtlasPages(int pageSize, int firstPageSize)
    : m_pageSize(std::max(pageSize, 64)),
      m_firstPageSize(firstPageSize > 0 ? std::clamp(firstPageSize, 64, m_pageSize) : m_pageSize) {}

// Leaves `side` alone, so a page that has grown keeps its size when it is emptied.
void AtlasPages::reset(Page& page) {
    page.shelves.reset(kWhiteBlock);
    page.livePictures = 0;
}

void AtlasPages::open(int side) {
    m_pages.emplace_back();
    reset(m_pages.back());
    m_pages.back().side = side;
}

void AtlasPages::openFirstPage() {
    if (m_pages.empty())
        open(m_firstPageSize);
}

bool AtlasPages::put(Place& place, bool growing) {
    if (!fits(place.width, place.height))
        return false;
    const int w = place.width + 2 * kBorder, h = place.height + 2 * kBorder;
    // Pages are few (a handful at most): try each, then open a new one.
    for (size_t i = 0; i <= m_pages.size(); ++i) {
        // The round past the existing pages opens one. That also raises the size in the loop
        // condition, so a failure on the new page must break out below.
        const bool opened = i == m_pages.size();
        if (opened)
            open(growing && i == 0 ? m_firstPageSize : m_pageSize);
        Page& page = m_pages[i];
        int x = 0, y = 0;
        bool placed = page.shelves.allocate(page.side, w, h, x, y);
        // A page that grows keeps its shelves: they get longer, and there is room for more below.
        while (!placed && page.side < m_pageSize) {
            // Example: a 200 × 100 picture needs 202 × 102 with its border. A fresh page of 64
            // doubles to 128, still too narrow, then to 256, where the shelf below the white block
            // takes it at (0, 4) and the place becomes (1, 5).
            page.side *= 2;
            placed = page.shelves.allocate(page.side, w, h, x, y);
        }
        if (placed) {
            place.page = int(i);
            place.x = x + kBorder;
            place.y = y + kBorder;
            ++page.livePictures;
            return true;
        }
        if (opened)
            break;
    }
    return false;
}

// Only the count goes down: the shelf room comes back when the whole page is reset or repacked.
// Call it before erasing the entry.
void AtlasPages::forget(const Entry& entry) {
    const size_t page = size_t(entry.place.page);
    if (entry.place.page >= 0 && page < m_pages.size() && m_pages[page].livePictures > 0)
        --m_pages[page].livePictures;
}

const AtlasPages::Place* AtlasPages::placeFor(const Texture2D& texture, bool& placedNow) {
    placedNow = false;
    const Pixels& pixels = texture.pixels();
    if (!pixels || texture.pixelsWide() <= 0 || texture.pixelsHigh() <= 0)
        return nullptr;
    const void* key = pixels.get();
    // The address is only a quick filter; the owner check rejects a new buffer that reuses it.
    if (key == m_lastKey && m_lastEntry && sameBuffer(m_lastEntry->source, pixels))
        return &m_lastEntry->place;
    auto found = m_entries.find(key);
    if (found != m_entries.end()) {
        if (sameBuffer(found->second.source, pixels)) {
            m_lastKey = key;
            m_lastEntry = &found->second;
            return &found->second.place;
        }
        // Another buffer at the address of one that is gone.
        forget(found->second);
        m_entries.erase(found);
    }
    Entry entry;
    entry.source = pixels;
    entry.place.width = texture.pixelsWide();
    entry.place.height = texture.pixelsHigh();
    // The entry joins the map only after put succeeds, so a picture that is left out leaves no
    // record and is tried again at its next request.
    if (!put(entry.place, true))
        return nullptr;
    placedNow = true;
    // An unordered_map keeps its elements in place when it rehashes, so the returned pointer and
    // m_lastEntry hold until this entry is erased.
    Entry& kept = m_entries.emplace(key, std::move(entry)).first->second;
    m_lastKey = key;
    m_lastEntry = &kept;
    return &kept.place;
}

void AtlasPages::uploadPage(size_t page, const Upload& upload) const {
    for (const auto& [key, entry] : m_entries) {
        if (entry.place.page != int(page))
            continue;
        // The lock keeps the pixels alive during the upload; a picture already released is
        // skipped.
        if (const Pixels pixels = entry.source.lock())
            upload(pixels, entry.place);
    }
}

bool AtlasPages::sweep(const Upload& upload) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.source.expired()) {
            forget(it->second);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    // The remembered entry may have just been erased, so the shortcut is dropped before anyone can
    // follow it.
    m_lastKey = nullptr;
    m_lastEntry = nullptr;
    for (Page& page : m_pages) {
        if (page.livePictures == 0)
            reset(page);
    }
    // Long-lived pictures scattered over pages of dead ones (labels come and go) would keep every page
    // open.
    size_t liveArea = 0;
    for (const auto& [key, entry] : m_entries)
        liveArea += size_t(entry.place.width + 2 * kBorder) * size_t(entry.place.height + 2 * kBorder);
    size_t capacity = 0;
    for (const Page& page : m_pages)
        capacity += size_t(page.side) * size_t(page.side);
    // Two pages of 2048 hold 8,388,608 texels, so they are repacked when live pictures with their
    // borders take less than 4,194,304. Comparing with the count after the last packing stops a
    // set that cannot get smaller from being repacked at each sweep.
    if (m_pages.size() > 1 && m_pages.size() > m_pagesAfterPacking && liveArea * 2 < capacity) {
        repack(upload);
        return true;
    }
    // Empty pages at the end are closed.
    while (m_pages.size() > 1 && m_pages.back().livePictures == 0)
        m_pages.pop_back();
    return false;
}

// Rebuilds the pages from nothing and overwrites each place inside its existing entry. The
// collected pointers stay good because erasing one map entry does not move the others.
void AtlasPages::repack(const Upload& upload) {
    std::vector<std::pair<const void*, Entry*>> live;
    for (auto& [key, entry] : m_entries)
        live.emplace_back(key, &entry);
    // Tallest first: the shelves fill evenly.
    std::sort(live.begin(), live.end(), [](const auto& a, const auto& b) {
        // Equal heights fall back to the key, which gives the sort a strict order without ties.
        return a.second->place.height != b.second->place.height
                   ? a.second->place.height > b.second->place.height
                   : a.first < b.first;
    });
    m_pages.clear();
    for (auto& [key, entry] : live) {
        const Pixels pixels = entry->source.lock();
        // Packed again in pages of the full size: a page growing meanwhile would lose earlier uploads.
        if (!pixels || !put(entry->place, false)) {
            // No forget here: the old counts went with the cleared pages, and a failed put added
            // none.
            m_entries.erase(key);
            continue;
        }
        if (upload)
            upload(pixels, entry->place);
    }
    m_pagesAfterPacking = std::max<size_t>(m_pages.size(), 1);
}

// `scratch` is refilled between calls, so `upload` must be done with the texels before it returns.
// The top and bottom strips include the corners, which is why the side strips span only the
// picture's own rows.
void AtlasPages::uploadBordered(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& scratch,
                                const RectUpload& upload) {
    upload(0, 0, width, height, rgba);
    const size_t rowBytes = size_t(width) * 4;
    const int borderedWidth = width + 2 * kBorder;
    // Top and bottom: the first and last rows, their end texels repeated outwards, kBorder times over.
    scratch.resize(std::max(size_t(borderedWidth) * kBorder, size_t(height) * kBorder) * 4);
    for (const int sourceRow : {0, height - 1}) {
        const uint8_t* source = rgba + size_t(sourceRow) * rowBytes;
        for (int line = 0; line < kBorder; ++line) {
            uint8_t* target = scratch.data() + size_t(line) * size_t(borderedWidth) * 4;
            for (int i = 0; i < kBorder; ++i) {
                std::memcpy(target + 4 * size_t(i), source, 4);
                std::memcpy(target + 4 * size_t(kBorder + width + i), source + rowBytes - 4, 4);
            }
            std::memcpy(target + 4 * size_t(kBorder), source, rowBytes);
        }
        upload(-kBorder, sourceRow == 0 ? -kBorder : height, borderedWidth, kBorder, scratch.data());
    }
    // Left and right: the first and last column of each row, repeated outwards.
    for (const int sourceColumn : {0, width - 1}) {
        for (int row = 0; row < height; ++row) {
            const uint8_t* source = rgba + size_t(row) * rowBytes + size_t(sourceColumn) * 4;
            for (int i = 0; i < kBorder; ++i)
                std::memcpy(scratch.data() + (size_t(row) * kBorder + size_t(i)) * 4, source, 4);
        }
        upload(sourceColumn == 0 ? -kBorder : width, 0, kBorder, height, scratch.data());
    }
}

// Opaque white in four channels: 4 × 4 × 4 = 64 bytes.
std::vector<uint8_t> AtlasPages::whiteBlock() {
    return std::vector<uint8_t>(size_t(kWhiteBlock) * kWhiteBlock * 4, 255);
}

}  // namespace engine
