/*
 * Lays out and draws short texts in a fixed pixel alphabet. Character lookups all go through
 * findGlyph, which hasGlyph and drawLine share. drawFitted ties the rest together: for each scale,
 * wrap splits the text by lineWidth, blockHeight measures the result, and drawLine paints the
 * lines on the Canvas as filled squares. The two measuring functions must use the same steps as
 * the drawing code, or centred text drifts. No state is kept between calls.
 */
#include "tools/artgen/bitmap_font.h"

#include <array>
#include <cstdint>

namespace artgen::font {
namespace {

// Rows run from top to bottom and use the low five bits. In 'L', 0b10000 lights the left column
// alone and the final 0b11111 lights the full width.
struct Glyph {
    char ch;
    std::array<uint8_t, kGlyphHeight> rows;  // bit 4 is the leftmost column
};

// clang-format off
constexpr Glyph kGlyphs[] = {
    {'A', {0b01110, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'B', {0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110}},
    {'C', {0b01110, 0b10001, 0b10000, 0b10000, 0b10000, 0b10001, 0b01110}},
    {'D', {0b11110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b11110}},
    {'E', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111}},
    {'F', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'G', {0b01110, 0b10001, 0b10000, 0b10111, 0b10001, 0b10001, 0b01111}},
    {'H', {0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'I', {0b01110, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'J', {0b00111, 0b00010, 0b00010, 0b00010, 0b00010, 0b10010, 0b01100}},
    {'K', {0b10001, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010, 0b10001}},
    {'L', {0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b11111}},
    {'M', {0b10001, 0b11011, 0b10101, 0b10101, 0b10001, 0b10001, 0b10001}},
    {'N', {0b10001, 0b10001, 0b11001, 0b10101, 0b10011, 0b10001, 0b10001}},
    {'O', {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'P', {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'Q', {0b01110, 0b10001, 0b10001, 0b10001, 0b10101, 0b10010, 0b01101}},
    {'R', {0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001}},
    {'S', {0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110}},
    {'T', {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100}},
    {'U', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'V', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100}},
    {'W', {0b10001, 0b10001, 0b10001, 0b10101, 0b10101, 0b10101, 0b01010}},
    {'X', {0b10001, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001, 0b10001}},
    {'Y', {0b10001, 0b10001, 0b01010, 0b00100, 0b00100, 0b00100, 0b00100}},
    {'Z', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b11111}},
    {'0', {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110}},
    {'1', {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'2', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111}},
    {'3', {0b11111, 0b00010, 0b00100, 0b00010, 0b00001, 0b10001, 0b01110}},
    {'4', {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010}},
    {'5', {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110}},
    {'6', {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110}},
    {'7', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000}},
    {'8', {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110}},
    {'9', {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
    {'.', {0, 0, 0, 0, 0, 0b01100, 0b01100}},
    {',', {0, 0, 0, 0, 0b01100, 0b00100, 0b01000}},
    {':', {0, 0b01100, 0b01100, 0, 0b01100, 0b01100, 0}},
    {'-', {0, 0, 0, 0b11111, 0, 0, 0}},
    {'+', {0, 0b00100, 0b00100, 0b11111, 0b00100, 0b00100, 0}},
    {'=', {0, 0, 0b11111, 0, 0b11111, 0, 0}},
    {'_', {0, 0, 0, 0, 0, 0, 0b11111}},
    {'/', {0b00001, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b10000}},
    {'!', {0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0, 0b00100}},
    {'?', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0, 0b00100}},
    {'\'', {0b00100, 0b00100, 0b01000, 0, 0, 0, 0}},
    {'%', {0b11000, 0b11001, 0b00010, 0b00100, 0b01000, 0b10011, 0b00011}},
    {'#', {0b01010, 0b01010, 0b11111, 0b01010, 0b11111, 0b01010, 0b01010}},
    {'$', {0b00100, 0b01111, 0b10100, 0b01110, 0b00101, 0b11110, 0b00100}},
    {'&', {0b01100, 0b10010, 0b10100, 0b01000, 0b10101, 0b10010, 0b01101}},
    {'*', {0, 0b00100, 0b10101, 0b01110, 0b10101, 0b00100, 0}},
    {'(', {0b00010, 0b00100, 0b01000, 0b01000, 0b01000, 0b00100, 0b00010}},
    {')', {0b01000, 0b00100, 0b00010, 0b00010, 0b00010, 0b00100, 0b01000}},
    {'<', {0b00010, 0b00100, 0b01000, 0b10000, 0b01000, 0b00100, 0b00010}},
    {'>', {0b01000, 0b00100, 0b00010, 0b00001, 0b00010, 0b00100, 0b01000}},
};
// clang-format on

const Glyph* findGlyph(char c) {
    // The table holds capitals only, so without this folding lower-case letters would have no
    // glyph. For example, 'g' becomes 'G'.
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    for (const Glyph& g : kGlyphs)
        if (g.ch == c)
            return &g;
    // Null means the character is not in the table. A space does have an entry, with empty rows,
    // so it counts as drawable.
    return nullptr;
}

}  // namespace

bool hasGlyph(char c) {
    return findGlyph(c) != nullptr;
}

// The character is returned as it was written, before any folding to capitals. Empty text gives 0.
char firstMissingGlyph(std::string_view text) {
    for (char c : text)
        if (!hasGlyph(c))
            return c;
    return 0;
}

int lineWidth(std::string_view line, int scale) {
    if (line.empty())
        return 0;
    // Each character takes five columns and a gap, and the gap after the last one is dropped. "AB"
    // at scale 2 is (2 * 6 - 1) * 2 = 22 pixels wide. Empty text is handled above because the
    // formula would give a negative width.
    return (static_cast<int>(line.size()) * kAdvance - 1) * scale;
}

int blockHeight(size_t lines, int scale) {
    if (lines == 0)
        return 0;
    // The gap below the last line is left out: two lines at scale 3 take (2 * 9 - 2) * 3 = 48
    // pixels.
    return (static_cast<int>(lines) * (kGlyphHeight + kLineGap) - kLineGap) * scale;
}

// The point (x, y) is the top left corner of the first character.
void drawLine(Canvas& canvas, std::string_view line, int x, int y, int scale, Rgba colour) {
    for (char c : line) {
        if (const Glyph* g = findGlyph(c)) {
            // Column 0 tests bit 4 and column 4 tests bit 0. Each set bit becomes a square of
            // scale by scale pixels, and clear bits leave the canvas as it was.
            for (int row = 0; row < kGlyphHeight; ++row)
                for (int col = 0; col < kGlyphWidth; ++col)
                    if (g->rows[row] & (1u << (kGlyphWidth - 1 - col)))
                        canvas.fillRect(x + col * scale, y + row * scale, scale, scale, colour);
        }
        // The position advances even when no glyph was found, leaving a blank cell, so the drawn
        // width still matches lineWidth.
        x += kAdvance * scale;
    }
}

// Greedy wrapping: each word joins the current line if the result still fits, otherwise it starts
// a new one. With maxWidth 20 at scale 1, "AB CD" would need 29 pixels, so it becomes two lines of
// 11.
std::vector<std::string> wrap(std::string_view text, int maxWidth, int scale) {
    std::vector<std::string> lines;
    std::string current;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t space = text.find(' ', pos);
        const size_t end = space == std::string_view::npos ? text.size() : space;
        const std::string_view word = text.substr(pos, end - pos);
        // After the last word this lies past the end of the text, which ends the loop.
        pos = end + 1;
        // Leading, trailing or repeated spaces produce empty words. Skipping them leaves single
        // spaces between words.
        if (word.empty())
            continue;
        // One word that is too wide rejects the whole text, dropping lines already collected. It
        // also ensures that a word alone always fits, so the branch below never pushes an empty
        // line.
        if (lineWidth(word, scale) > maxWidth)
            return {};
        const std::string joined =
            current.empty() ? std::string(word) : current + " " + std::string(word);
        if (lineWidth(joined, scale) <= maxWidth) {
            current = joined;
        } else {
            lines.push_back(current);
            current = std::string(word);
        }
    }
    if (!current.empty())
        lines.push_back(current);
    return lines;
}

int drawFitted(Canvas& canvas, std::string_view text, int x, int y, int w, int h, int maxScale,
               Rgba colour) {
    // Take "AB CD" in a box of 40 by 20 with maxScale 2. At scale 2 it wraps to two lines, 32
    // pixels high, which is too tall. At scale 1 it is one line of 29 by 7, drawn 5 pixels in and
    // 6 down, and 1 is returned.
    for (int scale = maxScale; scale >= 1; --scale) {
        const std::vector<std::string> lines = wrap(text, w, scale);
        // An empty result means either a word that is too wide or a text with no words. The latter
        // fails at every scale, so blank text returns 0.
        if (lines.empty() || blockHeight(lines.size(), scale) > h)
            continue;
        int lineY = y + (h - blockHeight(lines.size(), scale)) / 2;
        for (const std::string& line : lines) {
            // Each line is centred by its own width. An odd leftover pixel goes to the right, as
            // it goes to the bottom for the block.
            drawLine(canvas, line, x + (w - lineWidth(line, scale)) / 2, lineY, scale, colour);
            lineY += (kGlyphHeight + kLineGap) * scale;
        }
        return scale;
    }
    return 0;
}

}  // namespace artgen::font
