#pragma once
// The widgets a screen or dialog asks its layout file for, declared next to the code that asks
// (a constexpr list per layout), so that the layout test reads the very same list.
//
// Each entry names a widget path below the layout's root and the type it must have (the type
// name a layout file gives it: "Button", "TextField", "Text", "Node", ...).

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/base/log.h"
#include "engine/core/node.h"

struct LayoutWidget {
    std::string_view path;
    std::string_view type;
};

// One layout file and the widgets the code expects in it.
struct LayoutContract {
    std::string_view file;
    std::span<const LayoutWidget> widgets;
};

// The widget at `path` below `root` as a T; nullptr when it is missing or of another type.
// A required widget that is not there is logged with the layout's file name and its path.
template <class T>
std::shared_ptr<T> lookUpWidget(const engine::Node& root, std::string_view layoutFile,
                                std::string_view path, bool required = true) {
    std::shared_ptr<engine::Node> node = root.findByPath(path);
    std::shared_ptr<T> widget = std::dynamic_pointer_cast<T>(node);
    if (!widget && required) {
        engine::log("Layout %.*s: %s \"%.*s\"", static_cast<int>(layoutFile.size()),
                    layoutFile.data(), node ? "wrong type of widget" : "no widget",
                    static_cast<int>(path.size()), path.data());
    }
    return widget;
}
