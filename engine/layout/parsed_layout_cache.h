#pragma once
// The parsed documents of the layout files read so far. A screen is built again from its file
// each time the player comes back to it; parsing the JSON was most of that work. Files do not
// change while the client runs, but a document is reused only for the very same text, so a
// file that did change is parsed anew. Bounded: when full it starts over.

#include <cstddef>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>

namespace engine {

class ParsedLayoutCache {
public:
    using Document = std::shared_ptr<const nlohmann::json>;

    static constexpr std::size_t kMaxEntries = 128;
    // Larger texts are parsed each time: the cache would hold them twice.
    static constexpr std::size_t kMaxTextBytes = 1u << 20;

    static ParsedLayoutCache& instance();

    // The document parsed from exactly `text` under `path`, or nullptr.
    Document find(const std::string& path, const std::string& text) const;
    void keep(const std::string& path, const std::string& text, Document document);
    void clear();
    std::size_t size() const;

private:
    struct Entry {
        std::string text;
        Document document;
    };

    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace engine
