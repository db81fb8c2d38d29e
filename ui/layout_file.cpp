/*
 * Reads layouts through a callback that fetches each path from the shared FileUtils; a null root
 * reports failure, and callers must test it before use.
 */
#include "ui/layout_file.h"

#include "engine/platform/file_utils.h"

engine::LoadedLayout loadLayoutFile(const std::string& name) {
    return engine::LayoutLoader::loadWithTimeline(name, [](const std::string& path) {
        return engine::FileUtils::instance().getStringFromFile(path);
    });
}

engine::LoadedLayout attachLayoutFile(engine::Node& parent, const std::string& name) {
    engine::LoadedLayout layout = loadLayoutFile(name);
    if (layout.root) {
        parent.addChild(layout.root);
    }
    return layout;
}
