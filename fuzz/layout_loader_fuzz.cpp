// The layout loader on any text: a node tree and timeline, or nothing, never a fault. A tree
// that loads is walked and its timeline played from its first frame for up to kMostFrames
// frames, which touches every node its tracks name. The loader's log lines (one for nearly
// every input, "Layout: cannot load ...") are formatted but not written.

#include <cstdint>
#include <string>

#include "engine/base/log.h"
#include "engine/layout/layout_loader.h"
#include "engine/layout/timeline.h"

namespace {

// Ten seconds at 60 frames a second: a timeline may declare any length, an input's time may not.
constexpr int kMostFrames = 600;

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
    static const bool quiet = (engine::setLogToStandardError(false), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const engine::LoadedLayout layout = engine::LayoutLoader::loadFromString(text, "fuzz.json");
    if (!layout.root) {
        return 0;
    }
    (void)countNodes(*layout.root, 0);
    if (layout.timeline) {
        layout.timeline->startWithTarget(layout.root.get());
        layout.timeline->gotoFrameAndPlay(0, false);
        for (int frame = 0; frame < kMostFrames && layout.timeline->isPlaying(); ++frame) {
            layout.timeline->step(1.0f / 60.0f);
        }
        layout.timeline->stop();
    }
    return 0;
}
