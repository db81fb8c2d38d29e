#pragma once
// The texture cache: pictures by key. A picture loaded from a file is cached under the
// name it was asked for ("Room/Cards/cards.png"); pictures made elsewhere (a player's photo
// from the network) are added under a key of the caller's choice.
//
// addImageAsync reads and decodes on a worker thread; completions run on the main thread
// (through MainQueue) in the order the loads were asked for, even when a later picture
// decodes first. A missing or undecodable file completes with a null texture.
//
// Files with the same bytes under different names share one texture (decoded once, its pixels
// held once) while any name still holds it; its key is then the name it was first loaded as.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/texture.h"

namespace engine {

class TextureCache {
public:
    using Callback = std::function<void(TexturePtr texture)>;

    static TextureCache& instance();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Loads the file (resolved through FileUtils) on the worker; the callback runs on the main
    // thread with the texture or null. Already cached: the callback is still posted in order.
    void addImageAsync(const std::string& name, Callback callback);
    // Loads at once; null when the file is missing or undecodable.
    TexturePtr addImage(const std::string& name);
    // Adds a decoded picture under a key, replacing what the key held.
    TexturePtr addImage(const std::string& key, Image image);
    void addTexture(const std::string& key, TexturePtr texture);

    TexturePtr getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    size_t textureCount() const;

    // Waits for the worker to finish every load asked for so far (their completions are
    // posted to MainQueue, not run).
    void waitForPendingLoads();
    // Waits for the worker, empties the cache and drops the worker's queue.
    void resetForTesting();

private:
    TextureCache();
    // One worker takes the requests first come, first served, so completions are posted in
    // request order whatever each picture costs to decode.
    struct Request {
        std::string name;
        Callback callback;
    };
    void startWorkerLocked();
    void workerLoop();
    void complete(Request request, TexturePtr loaded);
    TexturePtr keepFirst(const std::string& key, TexturePtr texture);
    // What a file's bytes are, without the bytes: length and two independent 64-bit hashes.
    struct ContentKey {
        size_t size = 0;
        uint64_t hashA = 0;
        uint64_t hashB = 0;
        auto operator<=>(const ContentKey&) const = default;
    };
    static ContentKey contentKeyOf(const std::vector<uint8_t>& bytes);
    TexturePtr sameContentLoaded(const ContentKey& content);
    void rememberContent(const ContentKey& content, const TexturePtr& texture);
    TexturePtr loadFromFile(const std::string& name);

    mutable std::mutex cacheMutex_;
    std::map<std::string, TexturePtr> textures_;

    // Textures loaded from files, by their files' content; weak, so the cache's own release
    // rules stay as they are.
    std::mutex contentMutex_;
    std::map<ContentKey, std::weak_ptr<Texture>> byContent_;

    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::deque<Request> requests_;
    bool busy_ = false;  // the worker holds a request it has not posted yet
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace engine
