#pragma once
// The texture cache: pictures by key. A picture loaded from a file is cached under the
// name it was asked for ("Room/Cards/cards.png"); pictures made elsewhere (a player's photo
// from the network) are added under a key of the caller's choice.
//
// addImageAsync reads and decodes on a worker thread; completions run on the main thread
// (through MainQueue) in the order the loads were asked for, even when a later picture
// decodes first. A missing or undecodable file completes with a null texture.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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
    static TexturePtr loadFromFile(const std::string& name);

    mutable std::mutex cacheMutex_;
    std::map<std::string, TexturePtr> textures_;

    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::deque<Request> requests_;
    bool busy_ = false;  // the worker holds a request it has not posted yet
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace engine
