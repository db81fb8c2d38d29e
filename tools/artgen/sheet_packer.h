#pragma once

#include <vector>

#include "tools/artgen/manifest.h"

namespace artgen {

struct Placement {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Packing {
    int width = 0, height = 0;
    std::vector<Placement> frames;  // in the order of the sizes given
};

// Places frames left to right in rows (a new row when the next frame would pass maxWidth), in
// the given order, with a gap between neighbours so that filtering never bleeds one frame into
// the next. Deterministic: the same sizes give the same placements.
Packing packFrames(const std::vector<Size>& sizes, int maxWidth = 1024, int gap = 2);

}  // namespace artgen
