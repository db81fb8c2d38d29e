#pragma once
// The window's built-in text face: 5 x 7 pixel glyphs for printable ASCII in 6 x 8 cells (one
// blank column to the right, one blank row below). Characters outside ASCII are drawn as a
// hollow box, so a Korean label still shows how long it is; '\n' starts a new line.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct BitmapFont {
    static constexpr int kGlyphWidth = 5;
    static constexpr int kGlyphHeight = 7;
    static constexpr int kCellWidth = 6;
    static constexpr int kCellHeight = 8;
};

// Seven rows, top first; bit 4 is the leftmost pixel of a row.
using GlyphRows = std::array<uint8_t, BitmapFont::kGlyphHeight>;

// The glyph of a code point: its own for printable ASCII, a blank for space and tab, the
// box for everything else.
const GlyphRows& glyphFor(char32_t codePoint);

// The text split into lines of code points. A broken UTF-8 sequence counts one character per
// byte, like the text field's length.
std::vector<std::u32string> splitTextLines(std::string_view utf8);

// A picture of the text: white, opaque glyph pixels on a transparent ground, RGBA8, one cell
// per character; width and height are 0 for empty text.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};
GlyphBitmap rasterizeText(std::string_view utf8);

}  // namespace engine
