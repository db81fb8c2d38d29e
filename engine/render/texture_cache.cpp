#include "engine/render/texture_cache.h"

#include "engine/base/log.h"
#include "engine/base/main_queue.h"
#include "engine/platform/file_utils.h"

namespace engine {

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

TextureCache::TextureCache() {
    // The worker posts to the main queue until this cache is destroyed; constructing the queue
    // first makes it outlive the cache.
    (void)MainQueue::instance();
}

TextureCache::~TextureCache() {
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
        requests_.clear();
    }
    queueChanged_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
}

TexturePtr TextureCache::loadFromFile(const std::string& name) {
    const auto bytes = FileUtils::instance().getDataFromFile(name);
    if (!bytes) {
        log("TextureCache: %s not found", name.c_str());
        return nullptr;
    }
    auto image = decodeImage(*bytes);
    if (!image) {
        log("TextureCache: %s could not be decoded", name.c_str());
        return nullptr;
    }
    return Texture::fromImage(name, std::move(*image));
}

TexturePtr TextureCache::keepFirst(const std::string& key, TexturePtr texture) {
    std::lock_guard lock(cacheMutex_);
    auto [it, inserted] = textures_.try_emplace(key, texture);
    return it->second;
}

void TextureCache::addImageAsync(const std::string& name, Callback callback) {
    std::lock_guard lock(queueMutex_);
    if (stopping_) {
        return;
    }
    requests_.push_back({name, std::move(callback)});
    startWorkerLocked();
    queueChanged_.notify_all();
}

void TextureCache::startWorkerLocked() {
    if (!worker_.joinable()) {
        worker_ = std::thread([this] { workerLoop(); });
    }
}

void TextureCache::workerLoop() {
    for (;;) {
        Request request;
        {
            std::unique_lock lock(queueMutex_);
            queueChanged_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
            if (stopping_) {
                return;
            }
            request = std::move(requests_.front());
            requests_.pop_front();
            busy_ = true;
        }
        TexturePtr texture = getTextureForKey(request.name);
        if (!texture) {
            texture = loadFromFile(request.name);
        }
        complete(std::move(request), std::move(texture));
        {
            std::lock_guard lock(queueMutex_);
            busy_ = false;
        }
        queueChanged_.notify_all();
    }
}

void TextureCache::complete(Request request, TexturePtr loaded) {
    // Cached on the main thread, with the completion, so a texture never appears in the cache
    // before the frame that reports it. A texture added meanwhile under the same key wins.
    runOnMainThread([this, name = std::move(request.name), callback = std::move(request.callback),
                     loaded = std::move(loaded)]() mutable {
        TexturePtr texture = loaded ? keepFirst(name, std::move(loaded)) : nullptr;
        if (callback) {
            callback(texture);
        }
    });
}

TexturePtr TextureCache::addImage(const std::string& name) {
    if (auto cached = getTextureForKey(name)) {
        return cached;
    }
    auto texture = loadFromFile(name);
    return texture ? keepFirst(name, std::move(texture)) : nullptr;
}

TexturePtr TextureCache::addImage(const std::string& key, Image image) {
    auto texture = Texture::fromImage(key, std::move(image));
    addTexture(key, texture);
    return texture;
}

void TextureCache::addTexture(const std::string& key, TexturePtr texture) {
    if (!texture) {
        return;
    }
    std::lock_guard lock(cacheMutex_);
    textures_[key] = std::move(texture);
}

TexturePtr TextureCache::getTextureForKey(const std::string& key) const {
    std::lock_guard lock(cacheMutex_);
    const auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    std::lock_guard lock(cacheMutex_);
    textures_.erase(key);
}

void TextureCache::removeAllTextures() {
    std::lock_guard lock(cacheMutex_);
    textures_.clear();
}

size_t TextureCache::textureCount() const {
    std::lock_guard lock(cacheMutex_);
    return textures_.size();
}

void TextureCache::waitForPendingLoads() {
    std::unique_lock lock(queueMutex_);
    queueChanged_.wait(lock, [this] { return stopping_ || (requests_.empty() && !busy_); });
}

void TextureCache::resetForTesting() {
    waitForPendingLoads();
    removeAllTextures();
}

}  // namespace engine
