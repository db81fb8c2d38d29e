/*
 * Loads a layout with its timeline, reading each path the loader requests through FileUtils.
 */
#include "scenes/entry/layout_file.h"

#include "engine/platform/file_utils.h"

engine::LoadedLayout loadLayoutFile(const std::string& name) {
    return engine::LayoutLoader::loadWithTimeline(name, [](const std::string& path) {
        return engine::FileUtils::instance().getStringFromFile(path);
    });
}
