/*
 * Keeps parsed layout documents by path in one process-wide instance, with mutex_ held for each
 * lookup or change. A caller tries find first and, on nullptr, parses the text itself and hands
 * the result to keep.
 */
#include "engine/layout/parsed_layout_cache.h"

namespace engine {

ParsedLayoutCache& ParsedLayoutCache::instance() {
    static ParsedLayoutCache cache;
    return cache;
}

ParsedLayoutCache::Document ParsedLayoutCache::find(const std::string& path,
                                                    const std::string& text) const {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(path);
    if (found == entries_.end() || found->second.text != text) {
        return nullptr;
    }
    return found->second.document;
}

void ParsedLayoutCache::keep(const std::string& path, const std::string& text, Document document) {
    if (text.size() > kMaxTextBytes || document == nullptr) {
        return;
    }
    std::lock_guard lock(mutex_);
    // Only a new path can trigger the wipe: with 128 entries held, replacing a known path leaves
    // the other 127 alone.
    if (entries_.size() >= kMaxEntries && entries_.find(path) == entries_.end()) {
        entries_.clear();
    }
    entries_[path] = Entry{text, std::move(document)};
}

void ParsedLayoutCache::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

std::size_t ParsedLayoutCache::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace engine
