#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/artgen/canvas.h"

namespace artgen {

// A 5x7 bitmap font drawn at whole-number scales. Lower-case letters draw as capitals; any
// other character without a glyph is refused, so a label never silently loses a letter.
namespace font {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kAdvance = kGlyphWidth + 1;
constexpr int kLineGap = 2;

bool hasGlyph(char c);
// The first character of text without a glyph, or 0 when every character has one.
char firstMissingGlyph(std::string_view text);

int lineWidth(std::string_view line, int scale);
int blockHeight(size_t lines, int scale);

void drawLine(Canvas& canvas, std::string_view line, int x, int y, int scale, Rgba colour);

// The text broken at spaces into lines no wider than maxWidth at the given scale; empty when a
// single word is already too wide.
std::vector<std::string> wrap(std::string_view text, int maxWidth, int scale);

// Draws text centred in the box at the largest scale (up to maxScale) at which it fits, wrapping
// at spaces. Returns the scale used, 0 when it fits at no scale (then nothing is drawn).
int drawFitted(Canvas& canvas, std::string_view text, int x, int y, int w, int h, int maxScale,
               Rgba colour);

}  // namespace font
}  // namespace artgen
