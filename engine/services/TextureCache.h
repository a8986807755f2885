#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/services/CallbackTarget.h"
#include "engine/services/Texture2D.h"

namespace engine {

// Textures by resource path. Pictures are decoded (PNG, JPEG, ... through stb_image) either at once on
// the game thread or on a worker thread with the callback delivered on the game thread through
// TaskQueue. A picture that cannot be loaded logs one line and yields a placeholder of the size the
// registered size provider knows for the path (else 64 × 64), cached like a real texture.
// Game thread only, apart from the worker's decoding.
class TextureCache {
public:
    using Callback = std::function<void(Texture2D* texture)>;
    // The size a resource is meant to have (the asset manifest knows it), for placeholders.
    using SizeProvider = std::function<std::optional<Size>(const std::string& path)>;
    // Whether a callback aimed at `target` should still run.
    using TargetAliveCheck = std::function<bool(Ref* target)>;

    static TextureCache& shared();

    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Never null: a failed load gives the placeholder.
    Texture2D* addImage(const std::string& path);
    // Loads off the game thread; `callback` runs exactly once on the game thread with the texture (or the
    // placeholder) unless its target is gone by then: `target` (may be null) is retained while waiting,
    // and a callback whose target is no longer alive is dropped. By default a target is gone when only
    // this cache still holds it, or when it is a node that was on the stage and has left it.
    void addImageAsync(const std::string& path, Ref* target, Callback callback);

    // Starts decoding `path` on the worker ahead of its first use (a start-up decodes its first screen's
    // pictures while the window opens): addImage then takes the decoded pixels, waiting for the worker
    // only while it is decoding that very picture, instead of decoding again on the game thread.
    void prefetch(const std::string& path);

    Texture2D* textureForKey(const std::string& path) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& path);
    void removeAllTextures();

    // What a purge released: how many textures and the bytes of their decoded pixels.
    struct Released {
        size_t textures = 0;
        size_t bytes = 0;
    };
    // Releases the textures only this cache holds (no sprite, frame or font uses them) that nobody asked
    // for during the last `keepPurges` purges: the engine purges after each scene change, so a picture a
    // gone screen used goes, while one the game asks for again every round stays. 0 releases every
    // unused texture. A released texture is loaded again on its next request.
    Released removeUnusedTextures(unsigned keepPurges = 0);
    size_t textureCount() const { return m_textures.size(); }
    // After the rendering surface was re-created: every backend handle is stale, so it is dropped and the
    // renderer uploads the kept pixels again on next use.
    void reloadAllTextures();

    void setPlaceholderSizeProvider(SizeProvider provider);
    // Told (on the game thread) of each picture that is missing or cannot be decoded, once per path as
    // the placeholder is made: a host can tell the player the game's files are damaged.
    using DamageObserver = std::function<void(const std::string& path, const std::string& what)>;
    void setDamageObserver(DamageObserver observer);
    void setTargetAliveCheck(TargetAliveCheck check);

    // Loads queued or decoding on the worker, not yet handed to the game thread.
    size_t pendingAsyncLoads() const;
    // Joins the worker. Every callback still waiting is dropped (textures decoded by then still enter the
    // cache when the game thread drains its queue); the cache can be used again afterwards.
    void shutdown();

    static constexpr int kPlaceholderSide = 64;

private:
    struct Decoded;
    struct Waiter {
        CallbackTarget target;
        Callback callback;
    };

    static Decoded loadAndDecode(const std::string& path);
    void workerLoop();
    // What the worker decoded or is decoding for `path`, taken away from it (game thread); nullptr
    // when `path` is not on the worker's way. A load still queued is decoded here instead.
    std::shared_ptr<Decoded> takeFromWorker(const std::string& path);
    // Game thread: a decode of the worker has come through the queue.
    void adoptDecoded(const std::string& path);
    Texture2D* insert(const std::string& path, RefPtr<Texture2D> texture);
    RefPtr<Texture2D> makeTexture(const std::string& path, Decoded decoded);
    bool firstFailure(const std::string& path) { return m_reportedFailures.insert(path).second; }
    RefPtr<Texture2D> makePlaceholder(const std::string& path);
    void deliver(const std::string& path, Texture2D* texture);
    bool targetAlive(const Waiter& waiter) const;

    struct Entry {
        RefPtr<Texture2D> texture;
        uint64_t lastUse = 0;  // the purge count when it was last asked for or seen in use
    };
    Texture2D* use(const std::string& path);

    std::map<std::string, Entry> m_textures;
    // Paths whose failure was logged: a placeholder released and made again says nothing new.
    std::set<std::string> m_reportedFailures;
    uint64_t m_purges = 0;
    // Callbacks waiting per path being loaded on the worker (game thread only).
    std::map<std::string, std::vector<Waiter>> m_waiting;
    SizeProvider m_sizeProvider;
    DamageObserver m_damageObserver;
    TargetAliveCheck m_aliveCheck;

    mutable std::mutex m_workerMutex;
    std::condition_variable m_workAvailable;
    std::deque<std::string> m_queue;
    // The path the worker is decoding, and what it decoded that the game thread has not taken yet.
    std::string m_decoding;
    std::map<std::string, std::shared_ptr<Decoded>> m_decoded;
    std::condition_variable m_decodeDone;
    size_t m_inFlight = 0;
    bool m_stopping = false;
    std::thread m_worker;
};

}  // namespace engine
