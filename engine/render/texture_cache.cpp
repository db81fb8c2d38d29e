#include "engine/render/texture_cache.h"

#include <string_view>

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

namespace {

// Two independent 64-bit hashes and the length: files are told apart by content without
// keeping their bytes. (Resource files are our own, so chance is the only source of a clash,
// and at 128 bits that does not happen.)
uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (uint8_t byte : bytes) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    return hash;
}

}  // namespace

TextureCache::ContentKey TextureCache::contentKeyOf(const std::vector<uint8_t>& bytes) {
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return {bytes.size(), fnv1a(bytes), std::hash<std::string_view>{}(view)};
}

TexturePtr TextureCache::sameContentLoaded(const ContentKey& content) {
    std::lock_guard lock(contentMutex_);
    const auto it = byContent_.find(content);
    if (it == byContent_.end()) {
        return nullptr;
    }
    TexturePtr texture = it->second.lock();
    if (!texture) {
        byContent_.erase(it);
    }
    return texture;
}

void TextureCache::rememberContent(const ContentKey& content, const TexturePtr& texture) {
    std::lock_guard lock(contentMutex_);
    std::erase_if(byContent_, [](const auto& entry) { return entry.second.expired(); });
    byContent_[content] = texture;
}

TexturePtr TextureCache::loadFromFile(const std::string& name) {
    const auto bytes = FileUtils::instance().getDataFromFile(name);
    if (!bytes) {
        log("TextureCache: %s not found", name.c_str());
        return nullptr;
    }
    // A picture shipped under two names (one card deck for two games) is decoded once and
    // its pixels held once: the second name gets the texture of the first.
    const ContentKey content = contentKeyOf(*bytes);
    if (TexturePtr same = sameContentLoaded(content)) {
        return same;
    }
    auto image = decodeImage(*bytes);
    if (!image) {
        log("TextureCache: %s could not be decoded", name.c_str());
        return nullptr;
    }
    TexturePtr texture = Texture::fromImage(name, std::move(*image));
    rememberContent(content, texture);
    return texture;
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
    std::lock_guard lock(contentMutex_);
    byContent_.clear();
}

}  // namespace engine
