/*
 * Implements an in-memory picture and the shapes drawn into it. Pixels sit row by row in one
 * buffer, four bytes each in the order r, g, b, a. Rectangles, outlines and rounded rectangles are
 * built from fillRect, while circles, triangles and blit go pixel by pixel through set. Those two
 * methods do the clipping for all the others, and both overwrite the old pixel, alpha included.
 */
#include "tools/artgen/canvas.h"

#include <algorithm>
#include <cstdlib>

namespace artgen {

Canvas::Canvas(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 4) {
    fillRect(0, 0, width, height, fill);
}

Rgba Canvas::at(int x, int y) const {
    // Reading outside the picture gives transparent black.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {0, 0, 0, 0};
    // In a picture 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Canvas::set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void Canvas::fillRect(int x, int y, int w, int h, Rgba c) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
    // An empty column range must stop here, since x0 may lie beyond the row and the pointer below
    // could then index past the buffer. An empty row range simply skips the loop.
    if (x0 >= x1)
        return;
    for (int py = y0; py < y1; ++py) {
        uint8_t* p = &pixels_[(static_cast<size_t>(py) * width_ + x0) * 4];
        for (int px = x0; px < x1; ++px, p += 4) {
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
}

// The border grows inwards from the rectangle. Corners are painted twice, which is harmless
// because fillRect overwrites.
void Canvas::strokeRect(int x, int y, int w, int h, int thickness, Rgba c) {
    fillRect(x, y, w, thickness, c);
    fillRect(x, y + h - thickness, w, thickness, c);
    fillRect(x, y, thickness, h, c);
    fillRect(x + w - thickness, y, thickness, h, c);
}

void Canvas::fillRoundRect(int x, int y, int w, int h, int radius, Rgba c) {
    // Capping at half the shorter side keeps the corner bands from overlapping.
    radius = std::clamp(radius, 0, std::min(w, h) / 2);
    const long r2 = static_cast<long>(radius) * radius;
    for (int py = y; py < y + h; ++py) {
        // Rows inside the corner bands are inset by how far the corner arc leaves the edge.
        const int dy = std::max({y + radius - py - 1, py - (y + h - radius), 0});
        // With radius 4 the top row has dy 3. Inset 0 gives 9 + 9 = 18, over 16, and inset 1 gives
        // 4 + 9 = 13, so the row starts one pixel in.
        int inset = 0;
        while (inset < radius) {
            const int dx = radius - inset - 1;
            if (static_cast<long>(dx) * dx + static_cast<long>(dy) * dy <= r2)
                break;
            ++inset;
        }
        fillRect(x + inset, py, w - 2 * inset, 1, c);
    }
}

void Canvas::fillCircle(int cx, int cy, int radius, Rgba c) {
    // For radius 2 the limit is 6 instead of 4, which lets in offset (2, 1) with 5 but not (2, 2)
    // with 8.
    const long r2 = static_cast<long>(radius) * radius + radius;  // rounder small circles
    for (int py = cy - radius; py <= cy + radius; ++py)
        for (int px = cx - radius; px <= cx + radius; ++px) {
            const long dx = px - cx, dy = py - cy;
            if (dx * dx + dy * dy <= r2)
                set(px, py, c);
        }
}

void Canvas::fillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, Rgba c) {
    // Edge functions in doubled coordinates so that pixel centres (px + 0.5) stay integral.
    auto edge = [](long ax, long ay, long bx, long by, long px, long py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    const long ax = 2L * x0, ay = 2L * y0, bx = 2L * x1, by = 2L * y1, qx = 2L * x2, qy = 2L * y2;
    // The sign tells which way round the corners were given, and zero means they lie on one line.
    const long area = edge(ax, ay, bx, by, qx, qy);
    if (area == 0)
        return;
    const int minX = std::min({x0, x1, x2}), maxX = std::max({x0, x1, x2});
    const int minY = std::min({y0, y1, y2}), maxY = std::max({y0, y1, y2});
    for (int py = minY; py <= maxY; ++py) {
        for (int px = minX; px <= maxX; ++px) {
            const long sx = 2L * px + 1, sy = 2L * py + 1;
            long e0 = edge(ax, ay, bx, by, sx, sy);
            long e1 = edge(bx, by, qx, qy, sx, sy);
            long e2 = edge(qx, qy, ax, ay, sx, sy);
            // Flipping the signs lets the same test work for either corner order.
            if (area < 0) {
                e0 = -e0;
                e1 = -e1;
                e2 = -e2;
            }
            // Zero counts as inside, so a centre exactly on an edge shared by two triangles is
            // painted by both.
            if (e0 >= 0 && e1 >= 0 && e2 >= 0)
                set(px, py, c);
        }
    }
}

void Canvas::blit(const Canvas& src, int x, int y) {
    // Transparent source pixels replace what was there too, and parts beyond the edge are dropped
    // by set.
    for (int py = 0; py < src.height(); ++py)
        for (int px = 0; px < src.width(); ++px) set(x + px, y + py, src.at(px, py));
}

}  // namespace artgen
