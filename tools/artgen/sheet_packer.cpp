/*
 * Packs frames into rows in one pass, tracking the next free x, the row's top and its tallest
 * frame.
 */
#include "tools/artgen/sheet_packer.h"

#include <algorithm>

namespace artgen {

Packing packFrames(const std::vector<Size>& sizes, int maxWidth, int gap) {
    Packing packing;
    int x = 0, y = 0, rowHeight = 0;
    for (const Size& s : sizes) {
        // Testing x > 0 keeps an overwide frame from leaving an empty row above it. With the
        // defaults, two 600x100 frames land at (0,0) and (0,102), giving a 600x202 sheet.
        if (x > 0 && x + s.w > maxWidth) {
            x = 0;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        packing.frames.push_back({x, y, s.w, s.h});
        packing.width = std::max(packing.width, x + s.w);
        packing.height = std::max(packing.height, y + s.h);
        rowHeight = std::max(rowHeight, s.h);
        x += s.w + gap;
    }
    return packing;
}

}  // namespace artgen
