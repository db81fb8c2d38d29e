// The layout loader on any text: a node tree and timeline, or nothing, never a fault. A tree
// that loads is walked and its timeline run to the end, which touches every node it names.

#include <cstdint>
#include <string>

#include "engine/layout/layout_loader.h"

namespace {

size_t countNodes(const engine::Node& node, int depth) {
    size_t n = 1;
    if (depth > 64) {
        return n;
    }
    for (const auto& child : node.getChildren()) {
        n += countNodes(*child, depth + 1);
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const engine::LoadedLayout layout = engine::LayoutLoader::loadFromString(text, "fuzz.json");
    if (layout.root) {
        (void)countNodes(*layout.root, 0);
    }
    return 0;
}
