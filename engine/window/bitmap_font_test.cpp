// The built-in text face: glyph table, UTF-8 splitting, rasterised size.

#include "engine/window/bitmap_font.h"

#include <gtest/gtest.h>

#include <set>

namespace engine {
namespace {

// Covers '!' to '~' without a gap, so an art entry entered twice also shows: the character it
// displaced would be left with a blank glyph.
TEST(BitmapFontTest, EveryPrintableCharacterHasItsOwnGlyph) {
    // A Hangul syllable, outside ASCII, stands for the characters that get the box.
    const GlyphRows& box = glyphFor(0xAC00);
    std::set<GlyphRows> seen;
    for (char32_t c = U'!'; c <= U'~'; ++c) {
        const GlyphRows& rows = glyphFor(c);
        EXPECT_NE(rows, GlyphRows{}) << "blank glyph for '" << static_cast<char>(c) << "'";
        EXPECT_NE(rows, box) << "'" << static_cast<char>(c) << "' looks like the unknown box";
        // The insertion fails when the same rows are already in the set, which means two
        // characters are drawn alike.
        EXPECT_TRUE(seen.insert(rows).second)
            << "'" << static_cast<char>(c) << "' looks like another character";
    }
    EXPECT_EQ(glyphFor(U' '), GlyphRows{});
}

TEST(BitmapFontTest, TextSplitsIntoLinesOfCodePoints) {
    struct Case {
        const char* what;
        std::string_view text;
        std::vector<std::u32string> lines;
    };
    const Case cases[] = {
        {"plain", "ab", {U"ab"}},
        {"line breaks", "a\nbc\r\n", {U"a", U"bc", U""}},
        {"two-byte and three-byte characters", "\xc3\xa9\xea\xb0\x80", {U"\u00e9\uac00"}},
        {"a stray continuation byte", "a\x80z", {U"a\ufffdz"}},
        {"a truncated sequence at the end", "a\xea\xb0", {U"a\ufffd\ufffd"}},
        {"empty", "", {U""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitTextLines(c.text), c.lines) << c.what;
    }
}

TEST(BitmapFontTest, RasterisedTextHasOneCellPerCharacterOfTheLongestLine) {
    // The second line is the longer one: a three-byte character and "xyz" make four cells, so the
    // picture is 24 by 16.
    const GlyphBitmap two = rasterizeText("ab\n\xea\xb0\x80xyz");
    EXPECT_EQ(two.width, 4 * BitmapFont::kCellWidth);
    EXPECT_EQ(two.height, 2 * BitmapFont::kCellHeight);
    EXPECT_EQ(two.pixels.size(), static_cast<size_t>(two.width * two.height * 4));
    // The top-left pixel of 'a' is blank, the top row of the box is lit.
    EXPECT_EQ(two.pixels[3], 0);
    // One cell height down at column 0, 8 * 24 * 4 = 768. Adding 3 here, as in the check above,
    // reads the alpha byte.
    const size_t boxTopLeft = (static_cast<size_t>(BitmapFont::kCellHeight) * two.width) * 4;
    EXPECT_EQ(two.pixels[boxTopLeft + 3], 255);

    EXPECT_EQ(rasterizeText("").width, 0);
    EXPECT_EQ(rasterizeText("\n").width, 0);
}

}  // namespace
}  // namespace engine
