#pragma once

#include <cstdint>
#include <vector>

namespace artgen {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

// An RGBA picture in memory, rows top to bottom. Drawing clips to the picture, so shapes may
// reach past its edges.
class Canvas {
public:
    Canvas(int width, int height, Rgba fill = {0, 0, 0, 0});

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    Rgba at(int x, int y) const;

    void set(int x, int y, Rgba c);
    void fillRect(int x, int y, int w, int h, Rgba c);
    void strokeRect(int x, int y, int w, int h, int thickness, Rgba c);
    void fillRoundRect(int x, int y, int w, int h, int radius, Rgba c);
    void fillCircle(int cx, int cy, int radius, Rgba c);
    // Filled triangle; a pixel belongs to it when its centre lies inside.
    void fillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, Rgba c);
    // Copies another canvas in, pixel for pixel (no blending: sheets keep frames exact).
    void blit(const Canvas& src, int x, int y);

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
};

}  // namespace artgen
