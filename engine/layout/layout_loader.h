#pragma once
// Builds a node tree (and its timeline) from a layout file: our JSON format, described in
// resources/README.md, under the file names the client asks for ("Loading/Loading.csb").
// A missing or invalid file is logged as "Layout: cannot load <path>: <reason>" and gives
// nullptr.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/node.h"
#include "engine/layout/timeline.h"

namespace engine {

struct LoadedLayout {
    std::shared_ptr<Node> root;
    std::shared_ptr<Timeline> timeline;  // nullptr when the file has none
};

class LayoutLoader {
public:
    // Returns the file's content, or nothing when it cannot be read. The platform's file
    // helper plugs its search paths in here; the default reads the path as given.
    using FileReader = std::function<std::optional<std::string>(const std::string& path)>;

    static std::shared_ptr<Node> load(const std::string& path);
    static std::shared_ptr<Node> load(const std::string& path, const FileReader& reader);
    // The file's timeline, not yet running; nullptr when the file has none or fails.
    static std::shared_ptr<Timeline> loadTimeline(const std::string& path);
    static std::shared_ptr<Timeline> loadTimeline(const std::string& path,
                                                  const FileReader& reader);
    // Both in one read (the timeline is not yet running).
    static LoadedLayout loadWithTimeline(const std::string& path);
    static LoadedLayout loadWithTimeline(const std::string& path, const FileReader& reader);
    // From the text itself; `name` only names it in the log.
    static LoadedLayout loadFromString(const std::string& text, const std::string& name);

    static void setDefaultReader(FileReader reader);
    static FileReader defaultReader();
    // Reads a file by its path as given.
    static std::optional<std::string> readPlainFile(const std::string& path);
};

}  // namespace engine
