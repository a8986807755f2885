#include "engine/backend/gles2/Gles2TextureStore.h"

#include <algorithm>
#include <cstring>

#include "engine/services/Log.h"
#include "engine/services/Texture2D.h"

namespace engine {
namespace {

// Pages are as big as this or as the GPU allows (ES 2.0 guarantees 64, phones give 2048 or more).
constexpr int kPreferredPageSize = 2048;
// The white block for untextured quads, at the top-left of every page.
constexpr int kWhiteBlock = 4;
constexpr int kBorder = 1;

bool sameBuffer(const std::weak_ptr<const std::vector<uint8_t>>& a,
                const std::shared_ptr<const std::vector<uint8_t>>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

Gles2TextureStore::Gles2TextureStore() = default;

Gles2TextureStore::~Gles2TextureStore() = default;

void Gles2TextureStore::start(bool smooth) {
    m_smooth = smooth;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    m_maxTextureSize = std::max<int>(maxSize, 64);
    m_pageSize = std::min(kPreferredPageSize, m_maxTextureSize);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void Gles2TextureStore::setSampling() {
    const GLint filter = m_smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void Gles2TextureStore::makePageTexture(Page& page) {
    glGenTextures(1, &page.texture);
    glBindTexture(GL_TEXTURE_2D, page.texture);
    setSampling();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_pageSize, m_pageSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const std::vector<uint8_t> white(size_t(kWhiteBlock) * kWhiteBlock * 4, 255);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWhiteBlock, kWhiteBlock, GL_RGBA, GL_UNSIGNED_BYTE,
                    white.data());
}

void Gles2TextureStore::resetPage(Page& page) {
    page.shelves.reset(kWhiteBlock);
    page.livePictures = 0;
}

int Gles2TextureStore::newPage() {
    Page page;
    makePageTexture(page);
    resetPage(page);
    m_pages.push_back(std::move(page));
    return int(m_pages.size()) - 1;
}

bool Gles2TextureStore::place(Entry& entry) {
    const int w = entry.width + 2 * kBorder, h = entry.height + 2 * kBorder;
    // Sheets as wide as half a page (and their border) still go in; only what no page holds stands alone.
    if (w > m_pageSize || h > m_pageSize - kWhiteBlock) {
        entry.page = -1;
        return true;
    }
    // Pages are few (a handful at most): try each, then open a new one.
    for (size_t i = 0; i < m_pages.size(); ++i) {
        int x = 0, y = 0;
        if (m_pages[i].shelves.allocate(m_pageSize, w, h, x, y)) {
            entry.page = int(i);
            entry.x = x + kBorder;
            entry.y = y + kBorder;
            ++m_pages[i].livePictures;
            return true;
        }
    }
    const int index = newPage();
    int x = 0, y = 0;
    if (!m_pages[size_t(index)].shelves.allocate(m_pageSize, w, h, x, y))
        return false;
    entry.page = index;
    entry.x = x + kBorder;
    entry.y = y + kBorder;
    ++m_pages[size_t(index)].livePictures;
    return true;
}

bool Gles2TextureStore::upload(Entry& entry, const std::vector<uint8_t>& rgba) {
    const int w = entry.width, h = entry.height;
    GpuPicture& gpu = entry.gpu;
    gpu.width = float(w);
    gpu.height = float(h);
    if (entry.page < 0) {
        if (w > m_maxTextureSize || h > m_maxTextureSize)
            return false;
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        setSampling();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        gpu.texture = name;
        gpu.inAtlas = false;
        gpu.originX = 0;
        gpu.originY = 0;
        gpu.invTextureWidth = 1.0f / float(w);
        gpu.invTextureHeight = 1.0f / float(h);
        return glGetError() == GL_NO_ERROR;
    }
    // The picture with its edge copied one texel outwards on every side.
    const int bw = w + 2 * kBorder, bh = h + 2 * kBorder;
    m_scratch.resize(size_t(bw) * size_t(bh) * 4);
    for (int row = 0; row < bh; ++row) {
        const int sourceRow = std::clamp(row - kBorder, 0, h - 1);
        const uint8_t* source = rgba.data() + size_t(sourceRow) * size_t(w) * 4;
        uint8_t* target = m_scratch.data() + size_t(row) * size_t(bw) * 4;
        std::memcpy(target, source, 4);
        std::memcpy(target + 4 * kBorder, source, size_t(w) * 4);
        std::memcpy(target + 4 * (kBorder + size_t(w)), source + size_t(w - 1) * 4, 4);
    }
    const Page& page = m_pages[size_t(entry.page)];
    glBindTexture(GL_TEXTURE_2D, page.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, entry.x - kBorder, entry.y - kBorder, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE,
                    m_scratch.data());
    gpu.texture = page.texture;
    gpu.inAtlas = true;
    gpu.originX = float(entry.x);
    gpu.originY = float(entry.y);
    gpu.invTextureWidth = 1.0f / float(m_pageSize);
    gpu.invTextureHeight = 1.0f / float(m_pageSize);
    return glGetError() == GL_NO_ERROR;
}

void Gles2TextureStore::forget(Entry& entry) {
    if (entry.page < 0) {
        if (entry.gpu.texture)
            glDeleteTextures(1, &entry.gpu.texture);
    } else if (size_t(entry.page) < m_pages.size() && m_pages[size_t(entry.page)].livePictures > 0) {
        --m_pages[size_t(entry.page)].livePictures;
    }
    entry.gpu.texture = 0;
}

const GpuPicture* Gles2TextureStore::pictureFor(const Texture2D* texture) {
    if (!texture || !texture->data() || texture->pixelsWide() <= 0 || texture->pixelsHigh() <= 0 ||
        m_pageSize == 0)
        return nullptr;
    const Texture2D::Pixels& pixels = texture->pixels();
    const void* key = pixels.get();
    if (key == m_lastKey && m_lastEntry && sameBuffer(m_lastEntry->source, pixels))
        return &m_lastEntry->gpu;
    auto found = m_entries.find(key);
    if (found != m_entries.end()) {
        if (sameBuffer(found->second.source, pixels) && found->second.gpu.texture) {
            m_lastKey = key;
            m_lastEntry = &found->second;
            return &found->second.gpu;
        }
        // Another buffer at the address of one that is gone.
        forget(found->second);
        m_entries.erase(found);
    }
    Entry entry;
    entry.source = pixels;
    entry.width = texture->pixelsWide();
    entry.height = texture->pixelsHigh();
    if (!place(entry) || !upload(entry, *pixels)) {
        forget(entry);
        if (!m_loggedFailure) {
            log("gles2: cannot upload %s (%dx%d); it is not drawn", texture->name().c_str(), entry.width,
                entry.height);
            m_loggedFailure = true;
        }
        return nullptr;
    }
    Entry& kept = m_entries.emplace(key, std::move(entry)).first->second;
    m_lastKey = key;
    m_lastEntry = &kept;
    return &kept.gpu;
}

bool Gles2TextureStore::whiteTexel(GLuint texture, GLuint& page, float& u, float& v) {
    if (m_pageSize == 0)
        return false;
    if (m_pages.empty())
        newPage();
    page = m_pages.front().texture;
    for (const Page& p : m_pages) {
        if (p.texture == texture) {
            page = texture;
            break;
        }
    }
    u = v = (float(kWhiteBlock) / 2) / float(m_pageSize);
    return true;
}

void Gles2TextureStore::sweep() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.source.expired()) {
            forget(it->second);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    m_lastKey = nullptr;
    m_lastEntry = nullptr;
    // A page nobody uses any more starts again from empty (its texture stays).
    for (Page& page : m_pages) {
        if (page.livePictures == 0)
            resetPage(page);
    }
    // Long-lived pictures scattered over pages of dead ones (labels come and go) would keep every page
    // alive: once a page more than after the last packing is open and less than half of the pages'
    // area is live, the live pictures are packed again.
    size_t liveArea = 0;
    for (const auto& [key, entry] : m_entries) {
        if (entry.page >= 0)
            liveArea += size_t(entry.width + 2 * kBorder) * size_t(entry.height + 2 * kBorder);
    }
    const size_t capacity = m_pages.size() * size_t(m_pageSize) * size_t(m_pageSize);
    if (m_pages.size() > 1 && m_pages.size() > m_pagesAfterPacking && liveArea * 2 < capacity)
        repack();
}

void Gles2TextureStore::repack() {
    m_lastKey = nullptr;
    m_lastEntry = nullptr;
    std::vector<std::pair<const void*, Entry*>> atlased;
    for (auto& [key, entry] : m_entries) {
        if (entry.page >= 0)
            atlased.emplace_back(key, &entry);
    }
    // Tallest first: the shelves fill evenly.
    std::sort(atlased.begin(), atlased.end(),
              [](const auto& a, const auto& b) { return a.second->height > b.second->height; });
    for (Page& page : m_pages)
        resetPage(page);
    for (auto& [key, entry] : atlased) {
        const std::shared_ptr<const std::vector<uint8_t>> pixels = entry->source.lock();
        entry->page = -1;
        const bool placed = pixels && place(*entry) && entry->page >= 0;
        if (!placed || !upload(*entry, *pixels)) {
            if (placed && m_pages[size_t(entry->page)].livePictures > 0)
                --m_pages[size_t(entry->page)].livePictures;
            m_entries.erase(key);
        }
    }
    // Pages left empty at the end give their memory back.
    while (m_pages.size() > 1 && m_pages.back().livePictures == 0) {
        glDeleteTextures(1, &m_pages.back().texture);
        m_pages.pop_back();
    }
    m_pagesAfterPacking = m_pages.size();
}

void Gles2TextureStore::rebuild() {
    m_lastKey = nullptr;
    m_lastEntry = nullptr;
    // The new context may have other limits: every live picture is placed and uploaded afresh, which
    // also packs the pages tight again.
    std::vector<Entry> live;
    live.reserve(m_entries.size());
    for (auto& [key, entry] : m_entries) {
        if (!entry.source.expired())
            live.push_back(std::move(entry));
    }
    m_entries.clear();
    m_pages.clear();
    start(m_smooth);
    for (Entry& entry : live) {
        const std::shared_ptr<const std::vector<uint8_t>> pixels = entry.source.lock();
        if (!pixels)
            continue;
        entry.gpu = GpuPicture{};
        if (!place(entry) || !upload(entry, *pixels)) {
            forget(entry);
            continue;
        }
        m_entries.emplace(pixels.get(), std::move(entry));
    }
    m_pagesAfterPacking = std::max<size_t>(m_pages.size(), 1);
}

void Gles2TextureStore::release() {
    for (auto& [key, entry] : m_entries) {
        if (entry.page < 0 && entry.gpu.texture)
            glDeleteTextures(1, &entry.gpu.texture);
    }
    for (Page& page : m_pages) {
        if (page.texture)
            glDeleteTextures(1, &page.texture);
    }
    m_entries.clear();
    m_pages.clear();
    m_lastKey = nullptr;
    m_lastEntry = nullptr;
}

}  // namespace engine
