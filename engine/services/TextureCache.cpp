/*
 * Keeps one texture per path and loads the absent ones, either on the calling thread or on a
 * single worker thread. The worker only reads and decodes: it leaves its result in m_decoded and
 * posts adoptDecoded() to the task queue, which builds the texture, stores it and calls the
 * waiters. The path queue, the results, the in-flight count and the stop flag are guarded by
 * m_workerMutex; the textures and the waiters are never touched by the worker and have no lock.
 * Textures nobody else holds leave through removeUnusedTextures(), which ages them by counting its
 * own calls.
 */
#include "engine/services/TextureCache.h"

#include <algorithm>

#include "engine/core/TaskQueue.h"
#include "engine/services/FileUtils.h"
#include "engine/services/ImageDecoder.h"
#include "engine/services/Log.h"

namespace engine {

// What a load hands over between threads: plain pixels and no Texture2D, which belongs to the game
// thread. A missing file and an undecodable one stay distinct, so makeTexture() can report them
// apart.
struct TextureCache::Decoded {
    DecodedImage image;
    bool fileFound = false;
};

// Runs on the worker as well as on the calling thread, so it must not touch the cache's members.
TextureCache::Decoded TextureCache::loadAndDecode(const std::string& path) {
    TextureCache::Decoded decoded;
    auto bytes = FileUtils::shared().readFile(path);
    if (!bytes) {
        return decoded;
    }
    decoded.fileFound = true;
    decoded.image = decodeImage(*bytes);
    return decoded;
}

TextureCache& TextureCache::shared() {
    static TextureCache instance;
    return instance;
}

TextureCache::TextureCache() {
    // Built first, so it is destroyed after this cache's worker has been joined.
    TaskQueue::shared();
    FileUtils::shared();
}

// A std::thread still joinable when destroyed ends the program, so the worker has to be joined
// here.
TextureCache::~TextureCache() {
    shutdown();
}

Texture2D* TextureCache::use(const std::string& path) {
    auto found = m_textures.find(path);
    if (found == m_textures.end()) {
        return nullptr;
    }
    found->second.lastUse = m_purges;
    return found->second.texture.get();
}

// A failed load is cached too, as a placeholder, so later calls return that without trying the
// file again until the entry is removed. The cache owns the result; a caller that keeps the
// pointer needs its own reference.
Texture2D* TextureCache::addImage(const std::string& path) {
    if (Texture2D* cached = use(path)) {
        return cached;
    }
    if (std::shared_ptr<Decoded> decoded = takeFromWorker(path)) {
        return insert(path, makeTexture(path, std::move(*decoded)));
    }
    return insert(path, makeTexture(path, loadAndDecode(path)));
}

void TextureCache::prefetch(const std::string& path) {
    // Looks the texture up without use(), so a prefetch does not make a cached texture count as
    // recently used.
    if (textureForKey(path) || m_waiting.count(path) != 0) {
        return;
    }
    addImageAsync(path, nullptr, nullptr);
}

// Gets the result of a load already asked for asynchronously, so that the same file is not decoded
// twice. The waiters stay in m_waiting for the posted adoptDecoded() to answer. On null,
// addImage() decodes the file itself.
std::shared_ptr<TextureCache::Decoded> TextureCache::takeFromWorker(const std::string& path) {
    if (m_waiting.count(path) == 0) {
        return nullptr;  // nothing asked for it off this thread
    }
    std::unique_lock lock(m_workerMutex);
    if (auto queued = std::find(m_queue.begin(), m_queue.end(), path); queued != m_queue.end()) {
        // Not started: decoded here, at once, rather than after the loads ahead of it. Its waiters
        // still hear from the queue, as if the worker had done it.
        m_queue.erase(queued);
        --m_inFlight;
        lock.unlock();
        auto decoded = std::make_shared<Decoded>(loadAndDecode(path));
        TaskQueue::shared().post([this, path] { adoptDecoded(path); });
        return decoded;
    }
    // Returns at once when the result is already in m_decoded. The stop flag is part of the
    // condition because a stopping worker drops its result.
    m_decodeDone.wait(lock, [&] { return m_decoding != path || m_stopping; });
    auto found = m_decoded.find(path);
    if (found == m_decoded.end()) {
        return nullptr;
    }
    std::shared_ptr<Decoded> decoded = std::move(found->second);
    m_decoded.erase(found);
    return decoded;
}

void TextureCache::adoptDecoded(const std::string& path) {
    std::shared_ptr<Decoded> decoded;
    {
        std::lock_guard lock(m_workerMutex);
        if (auto found = m_decoded.find(path); found != m_decoded.end()) {
            decoded = std::move(found->second);
            m_decoded.erase(found);
        }
    }
    // An addImage() may have taken the result and stored the texture before this task ran; the
    // waiters then get that texture.
    Texture2D* texture = textureForKey(path);
    if (!texture) {
        texture = insert(
            path, decoded ? makeTexture(path, std::move(*decoded)) : makeTexture(path, loadAndDecode(path)));
    }
    deliver(path, texture);
}

RefPtr<Texture2D> TextureCache::makeTexture(const std::string& path, Decoded decoded) {
    if (!decoded.fileFound) {
        if (firstFailure(path)) {
            log("texture: missing image %s; drawing a placeholder", path.c_str());
            if (m_damageObserver)
                m_damageObserver(path, "missing");
        }
        return makePlaceholder(path);
    }
    if (!decoded.image.error.empty()) {
        if (firstFailure(path)) {
            log("texture: cannot decode %s (%s); drawing a placeholder", path.c_str(),
                decoded.image.error.c_str());
            if (m_damageObserver)
                m_damageObserver(path, decoded.image.error);
        }
        return makePlaceholder(path);
    }
    return Texture2D::createWithPixels(decoded.image.width, decoded.image.height,
                                       std::move(decoded.image.rgba), path);
}

RefPtr<Texture2D> TextureCache::makePlaceholder(const std::string& path) {
    int width = kPlaceholderSide;
    int height = kPlaceholderSide;
    // The provider's size is taken whole or not at all: 9000 by 100 fails the upper limit, so both
    // sides fall back to kPlaceholderSide. The lower limit keeps the casts from giving 0.
    if (m_sizeProvider) {
        if (auto size = m_sizeProvider(path);
            size && size->width >= 1 && size->height >= 1 && size->width <= 8192 && size->height <= 8192) {
            width = static_cast<int>(size->width);
            height = static_cast<int>(size->height);
        }
    }
    return Texture2D::createPlaceholder(width, height, path);
}

Texture2D* TextureCache::insert(const std::string& path, RefPtr<Texture2D> texture) {
    Entry& slot = m_textures[path];
    slot.texture = std::move(texture);
    slot.lastUse = m_purges;
    return slot.texture.get();
}

void TextureCache::addImageAsync(const std::string& path, Ref* target, Callback callback) {
    Waiter waiter{CallbackTarget(target), std::move(callback)};

    if (use(path)) {
        // Already loaded: still answered from the queue, so callers see one order of events either way.
        TaskQueue::shared().post([this, path, waiter = std::move(waiter)]() mutable {
            // Looked up again rather than captured, since the texture may have been removed
            // between the post and this run.
            Texture2D* texture = textureForKey(path);
            if (!texture) {
                texture = addImage(path);
            }
            if (waiter.callback && targetAlive(waiter)) {
                waiter.callback(texture);
            }
        });
        return;
    }
    auto& waiters = m_waiting[path];
    waiters.push_back(std::move(waiter));
    // Only the first waiter queues the path: a second request makes the size 2 and shares the
    // first one's decode.
    if (waiters.size() > 1) {
        return;  // this path is already on its way
    }
    std::lock_guard lock(m_workerMutex);
    m_queue.push_back(path);
    ++m_inFlight;
    // Started at the first load, and again after a shutdown(). The path is queued before the
    // thread exists, so the new worker finds it even without the notification.
    if (!m_worker.joinable()) {
        m_worker = std::thread([this] { workerLoop(); });
    }
    m_workAvailable.notify_one();
}

void TextureCache::workerLoop() {
    std::unique_lock lock(m_workerMutex);
    for (;;) {
        m_workAvailable.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping) {
            return;
        }
        std::string path = std::move(m_queue.front());
        m_queue.pop_front();
        // Set under the same lock as the pop, so takeFromWorker() never finds the path in neither
        // place.
        m_decoding = path;
        lock.unlock();
        auto decoded = std::make_shared<Decoded>(loadAndDecode(path));
        lock.lock();
        m_decoding.clear();
        // Woken waiters need the mutex, which is held until the next wait, so they find the result
        // stored below.
        m_decodeDone.notify_all();
        if (m_stopping) {
            return;
        }
        --m_inFlight;
        m_decoded[path] = std::move(decoded);
        TaskQueue::shared().post([this, path] { adoptDecoded(path); });
    }
}

void TextureCache::deliver(const std::string& path, Texture2D* texture) {
    auto found = m_waiting.find(path);
    if (found == m_waiting.end()) {
        return;
    }
    // Moved out before any callback runs, so a callback can ask for the same path again without
    // disturbing this loop.
    std::vector<Waiter> waiters = std::move(found->second);
    m_waiting.erase(found);
    // The texture stays alive through the callbacks even if one of them clears the cache.
    RefPtr<Texture2D> keep(texture);
    for (auto& waiter : waiters) {
        if (waiter.callback && targetAlive(waiter)) {
            waiter.callback(texture);
        }
    }
}

// The installed check, when there is one, decides for waiters with a target; the others rely on
// the target's own alive().
bool TextureCache::targetAlive(const Waiter& waiter) const {
    if (m_aliveCheck && waiter.target.get()) {
        return m_aliveCheck(waiter.target.get());
    }
    return waiter.target.alive();
}

Texture2D* TextureCache::textureForKey(const std::string& path) const {
    auto found = m_textures.find(path);
    return found == m_textures.end() ? nullptr : found->second.texture.get();
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = m_textures.begin(); it != m_textures.end(); ++it) {
        if (it->second.texture.get() == texture) {
            m_textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& path) {
    m_textures.erase(path);
}

void TextureCache::removeAllTextures() {
    m_textures.clear();
    m_reportedFailures.clear();
}

void TextureCache::reloadAllTextures() {
    for (auto& [path, entry] : m_textures) {
        entry.texture->setBackendHandle(nullptr);
    }
}

// With keepPurges 2, a texture last used when m_purges was 7 survives the calls at 7 and 8 (ages 0
// and 1) and goes at 9. With 0, everything held by the cache alone goes at once.
TextureCache::Released TextureCache::removeUnusedTextures(unsigned keepPurges) {
    Released released;
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        Entry& entry = it->second;
        // The cache's own reference is the 1, so a higher count means someone else holds the
        // texture.
        if (entry.texture->referenceCount() > 1) {
            entry.lastUse = m_purges;  // held by a node, a frame or a font
            ++it;
        } else if (m_purges - entry.lastUse >= keepPurges) {
            ++released.textures;
            // Pixels shared with another texture stay with it.
            if (entry.texture->pixels() && entry.texture->pixels().use_count() == 1) {
                released.bytes += entry.texture->pixels()->size();
            }
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
    ++m_purges;
    return released;
}

void TextureCache::setDamageObserver(DamageObserver observer) {
    m_damageObserver = std::move(observer);
}

void TextureCache::setPlaceholderSizeProvider(SizeProvider provider) {
    m_sizeProvider = std::move(provider);
}

void TextureCache::setTargetAliveCheck(TargetAliveCheck check) {
    m_aliveCheck = std::move(check);
}

// Counts paths queued or being decoded; a result still waiting for adoptDecoded() is no longer
// included.
size_t TextureCache::pendingAsyncLoads() const {
    std::lock_guard lock(m_workerMutex);
    return m_inFlight;
}

void TextureCache::shutdown() {
    {
        std::lock_guard lock(m_workerMutex);
        m_stopping = true;
        m_queue.clear();
        // The worker leaves without decrementing once it sees the stop flag, so the count is
        // settled here.
        m_inFlight = 0;
    }
    m_workAvailable.notify_all();
    m_decodeDone.notify_all();
    // Joined with the mutex released, because the worker needs it to see the flag and return.
    if (m_worker.joinable()) {
        m_worker.join();
    }
    // Waiters still pending are dropped without a callback.
    m_waiting.clear();
    std::lock_guard lock(m_workerMutex);
    // Cleared only after the join, so that a later addImageAsync() can start a new worker that
    // does not quit at once.
    m_stopping = false;
}

}  // namespace engine
