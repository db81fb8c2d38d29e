/*
 * Turns UTF-8 text into a small RGBA picture using glyphs drawn in the source as strings. The art
 * is parsed into bit rows while compiling, so at run time a glyph is a table lookup with no setup
 * and no order of initialisation to respect. Text is first decoded and split into lines, then the
 * longest line fixes the picture's width, and each lit glyph bit is copied into its character's
 * cell. Bytes that do not decode become U+FFFD, which has no glyph of its own and so is drawn as
 * the box.
 */
#include "engine/window/bitmap_font.h"

#include <algorithm>
#include <utility>

namespace engine {
namespace {

// Drawn by hand: '#' is a lit pixel, rows are separated by spaces.
constexpr std::pair<char, const char*> kGlyphArt[] = {
    {'!', "..#.. ..#.. ..#.. ..#.. ..#.. ..... ..#.."},
    {'"', ".#.#. .#.#. ..... ..... ..... ..... ....."},
    {'#', ".#.#. .#.#. ##### .#.#. ##### .#.#. .#.#."},
    {'$', "..#.. .#### #.#.. .###. ..#.# ####. ..#.."},
    {'%', "##... ##..# ...#. ..#.. .#... #..## ...##"},
    {'&', ".##.. #..#. #.#.. .#... #.#.# #..#. .##.#"},
    {'\'', "..#.. ..#.. ..... ..... ..... ..... ....."},
    {'(', "...#. ..#.. .#... .#... .#... ..#.. ...#."},
    {')', ".#... ..#.. ...#. ...#. ...#. ..#.. .#..."},
    {'*', "..... ..#.. #.#.# .###. #.#.# ..#.. ....."},
    {'+', "..... ..#.. ..#.. ##### ..#.. ..#.. ....."},
    {',', "..... ..... ..... ..... .##.. ..#.. .#..."},
    {'-', "..... ..... ..... ##### ..... ..... ....."},
    {'.', "..... ..... ..... ..... ..... .##.. .##.."},
    {'/', "..... ....# ...#. ..#.. .#... #.... ....."},
    {'0', ".###. #...# #..## #.#.# ##..# #...# .###."},
    {'1', "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###."},
    {'2', ".###. #...# ....# ...#. ..#.. .#... #####"},
    {'3', "##### ...#. ..#.. ...#. ....# #...# .###."},
    {'4', "...#. ..##. .#.#. #..#. ##### ...#. ...#."},
    {'5', "##### #.... ####. ....# ....# #...# .###."},
    {'6', "..##. .#... #.... ####. #...# #...# .###."},
    {'7', "##### ....# ...#. ..#.. .#... .#... .#..."},
    {'8', ".###. #...# #...# .###. #...# #...# .###."},
    {'9', ".###. #...# #...# .#### ....# ...#. .##.."},
    {':', "..... .##.. .##.. ..... .##.. .##.. ....."},
    {';', "..... .##.. .##.. ..... .##.. ..#.. .#..."},
    {'<', "...#. ..#.. .#... #.... .#... ..#.. ...#."},
    {'=', "..... ..... ##### ..... ##### ..... ....."},
    {'>', ".#... ..#.. ...#. ....# ...#. ..#.. .#..."},
    {'?', ".###. #...# ....# ...#. ..#.. ..... ..#.."},
    {'@', ".###. #...# ....# .##.# #.#.# #.#.# .###."},
    {'A', ".###. #...# #...# ##### #...# #...# #...#"},
    {'B', "####. #...# #...# ####. #...# #...# ####."},
    {'C', ".###. #...# #.... #.... #.... #...# .###."},
    {'D', "###.. #..#. #...# #...# #...# #..#. ###.."},
    {'E', "##### #.... #.... ####. #.... #.... #####"},
    {'F', "##### #.... #.... ####. #.... #.... #...."},
    {'G', ".###. #...# #.... #.### #...# #...# .####"},
    {'H', "#...# #...# #...# ##### #...# #...# #...#"},
    {'I', ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###."},
    {'J', "..### ...#. ...#. ...#. ...#. #..#. .##.."},
    {'K', "#...# #..#. #.#.. ##... #.#.. #..#. #...#"},
    {'L', "#.... #.... #.... #.... #.... #.... #####"},
    {'M', "#...# ##.## #.#.# #.#.# #...# #...# #...#"},
    {'N', "#...# #...# ##..# #.#.# #..## #...# #...#"},
    {'O', ".###. #...# #...# #...# #...# #...# .###."},
    {'P', "####. #...# #...# ####. #.... #.... #...."},
    {'Q', ".###. #...# #...# #...# #.#.# #..#. .##.#"},
    {'R', "####. #...# #...# ####. #.#.. #..#. #...#"},
    {'S', ".#### #.... #.... .###. ....# ....# ####."},
    {'T', "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#.."},
    {'U', "#...# #...# #...# #...# #...# #...# .###."},
    {'V', "#...# #...# #...# #...# #...# .#.#. ..#.."},
    {'W', "#...# #...# #...# #.#.# #.#.# #.#.# .#.#."},
    {'X', "#...# #...# .#.#. ..#.. .#.#. #...# #...#"},
    {'Y', "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#.."},
    {'Z', "##### ....# ...#. ..#.. .#... #.... #####"},
    {'[', ".###. .#... .#... .#... .#... .#... .###."},
    {'\\', "..... #.... .#... ..#.. ...#. ....# ....."},
    {']', ".###. ...#. ...#. ...#. ...#. ...#. .###."},
    {'^', "..#.. .#.#. #...# ..... ..... ..... ....."},
    {'_', "..... ..... ..... ..... ..... ..... #####"},
    {'`', ".#... ..#.. ..... ..... ..... ..... ....."},
    {'a', "..... ..... .###. ....# .#### #...# .####"},
    {'b', "#.... #.... #.##. ##..# #...# #...# ####."},
    {'c', "..... ..... .###. #.... #.... #...# .###."},
    {'d', "....# ....# .##.# #..## #...# #...# .####"},
    {'e', "..... ..... .###. #...# ##### #.... .###."},
    {'f', "..##. .#..# .#... ###.. .#... .#... .#..."},
    {'g', "..... .#### #...# #...# .#### ....# .###."},
    {'h', "#.... #.... #.##. ##..# #...# #...# #...#"},
    {'i', "..#.. ..... .##.. ..#.. ..#.. ..#.. .###."},
    {'j', "...#. ..... ..##. ...#. ...#. #..#. .##.."},
    {'k', "#.... #.... #..#. #.#.. ##... #.#.. #..#."},
    {'l', ".##.. ..#.. ..#.. ..#.. ..#.. ..#.. .###."},
    {'m', "..... ..... ##.#. #.#.# #.#.# #...# #...#"},
    {'n', "..... ..... #.##. ##..# #...# #...# #...#"},
    {'o', "..... ..... .###. #...# #...# #...# .###."},
    {'p', "..... ..... ####. #...# ####. #.... #...."},
    {'q', "..... ..... .##.# #..## .#### ....# ....#"},
    {'r', "..... ..... #.##. ##..# #.... #.... #...."},
    {'s', "..... ..... .###. #.... .###. ....# ####."},
    {'t', ".#... .#... ###.. .#... .#... .#..# ..##."},
    {'u', "..... ..... #...# #...# #...# #..## .##.#"},
    {'v', "..... ..... #...# #...# #...# .#.#. ..#.."},
    {'w', "..... ..... #...# #...# #.#.# #.#.# .#.#."},
    {'x', "..... ..... #...# .#.#. ..#.. .#.#. #...#"},
    {'y', "..... ..... #...# #...# .#### ....# .###."},
    {'z', "..... ..... ##### ...#. ..#.. .#... #####"},
    {'{', "...#. ..#.. ..#.. .#... ..#.. ..#.. ...#."},
    {'|', "..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#.."},
    {'}', ".#... ..#.. ..#.. ...#. ..#.. ..#.. .#..."},
    {'~', "..... ..... .#... #.#.# ...#. ..... ....."},
};

// Same format as the glyph art. No printable character may be drawn like it, or known and unknown
// characters could not be told apart.
constexpr const char* kBoxArt = "##### #...# #...# #...# #...# #...# #####";

// Walks the art once, a space moving on to the next row and other characters to the next column. A
// lit pixel in column c sets bit 4 - c, so "..#.." becomes 1 << 2 = 4 and "#...#" becomes 16 + 1 =
// 17. Rows the art leaves out stay blank. A '#' in a sixth column would shift by a negative
// amount, which a constant expression does not allow, so such a slip stops the build.
constexpr GlyphRows parseArt(const char* art) {
    GlyphRows rows{};
    int row = 0;
    int column = 0;
    for (const char* p = art; *p != '\0' && row < BitmapFont::kGlyphHeight; ++p) {
        if (*p == ' ') {
            ++row;
            column = 0;
            continue;
        }
        if (*p == '#') {
            rows[row] |= static_cast<uint8_t>(1u << (BitmapFont::kGlyphWidth - 1 - column));
        }
        ++column;
    }
    return rows;
}

constexpr char kFirstPrintable = '!';
constexpr char kLastPrintable = '~';
// '!' is 33 and '~' is 126, so 126 - 33 + 1 = 94 entries.
constexpr size_t kPrintableCount = kLastPrintable - kFirstPrintable + 1;
static_assert(std::size(kGlyphArt) == kPrintableCount, "one glyph per printable character");

// The parsed form of the art. Glyphs are stored by character, not by their place in the art list,
// so the order of that list does not matter. Blank keeps its zeroed rows.
struct GlyphTable {
    std::array<GlyphRows, kPrintableCount> printable{};
    GlyphRows box{};
    GlyphRows blank{};

    constexpr GlyphTable() {
        for (const auto& [character, art] : kGlyphArt) {
            // '!' lands at index 0 and 'A' at 65 - 33 = 32. As this runs while compiling, a
            // character outside the range is a build error and not a stray write.
            printable[static_cast<size_t>(character - kFirstPrintable)] = parseArt(art);
        }
        box = parseArt(kBoxArt);
    }
};

// Has static storage, so the references glyphFor returns stay valid for the whole run.
constexpr GlyphTable kGlyphs;

// Length of the UTF-8 sequence a lead byte starts; 0 for a byte that cannot lead one.
int sequenceLength(uint8_t lead) {
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only start an overlong form of an ASCII
    // character.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    // Lead bytes above 0xF4 would encode values past U+10FFFF, the end of Unicode.
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    // Reached by continuation bytes 0x80 to 0xBF as well as by the excluded lead bytes.
    return 0;
}

}  // namespace

const GlyphRows& glyphFor(char32_t codePoint) {
    // Both lie below '!' and would otherwise fall through to the box. A tab is one blank cell
    // wide, with no tab stops.
    if (codePoint == U' ' || codePoint == U'\t') {
        return kGlyphs.blank;
    }
    // Both bounds are needed before the subtraction, which is unsigned and would wrap to a huge
    // index for a code point below '!'.
    if (codePoint >= static_cast<char32_t>(kFirstPrintable) &&
        codePoint <= static_cast<char32_t>(kLastPrintable)) {
        return kGlyphs.printable[codePoint - static_cast<char32_t>(kFirstPrintable)];
    }
    return kGlyphs.box;
}

std::vector<std::u32string> splitTextLines(std::string_view utf8) {
    // Starts with one line, so empty text gives one empty line and lines.back() is valid from the
    // first character on.
    std::vector<std::u32string> lines(1);
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        const int length = sequenceLength(lead);
        // A sequence running past the end of the text is refused here, before the loop below could
        // read its missing bytes.
        bool whole = length > 0 && i + static_cast<size_t>(length) <= utf8.size();
        // The mask keeps the payload bits of the lead byte: five for length 2, four for length 3,
        // three for length 4. For EA B0 80 the lead gives 0xA, the next byte makes it 0x2B0 and
        // the last 0xAC00.
        char32_t codePoint = length > 1 ? lead & (0x7Fu >> length) : lead;
        for (int k = 1; whole && k < length; ++k) {
            const auto next = static_cast<uint8_t>(utf8[i + static_cast<size_t>(k)]);
            // A continuation byte has the form 10xxxxxx. The first one that does not ends the loop
            // through its condition.
            whole = (next & 0xC0) == 0x80;
            codePoint = (codePoint << 6) | (next & 0x3Fu);
        }
        if (!whole) {
            // A stray byte: one box of its own.
            lines.back().push_back(0xFFFD);
            // Moves on by one byte only, so the bytes after a broken lead are tried again on their
            // own. A cut-off EA B0 therefore gives two boxes, and an ASCII letter following a
            // broken lead is kept.
            ++i;
            continue;
        }
        i += static_cast<size_t>(length);
        // A carriage return is dropped wherever it stands, so "\r\n" counts as one break. Text
        // that ends in a line break gets an empty last line.
        if (codePoint == U'\n') {
            lines.emplace_back();
        } else if (codePoint != U'\r') {
            lines.back().push_back(codePoint);
        }
    }
    return lines;
}

GlyphBitmap rasterizeText(std::string_view utf8) {
    const std::vector<std::u32string> lines = splitTextLines(utf8);
    size_t columns = 0;
    for (const std::u32string& line : lines) {
        columns = std::max(columns, line.size());
    }
    GlyphBitmap bitmap;
    // Text made only of line breaks has lines but no characters, and gives the same empty picture
    // as empty text.
    if (columns == 0) {
        return bitmap;
    }
    bitmap.width = static_cast<int>(columns) * BitmapFont::kCellWidth;
    bitmap.height = static_cast<int>(lines.size()) * BitmapFont::kCellHeight;
    // All zero is transparent black, so gaps between glyphs and the space after shorter lines need
    // no drawing. The width is widened to size_t first, so the product is not computed in int.
    bitmap.pixels.assign(static_cast<size_t>(bitmap.width) * bitmap.height * 4, 0);
    for (size_t line = 0; line < lines.size(); ++line) {
        for (size_t column = 0; column < lines[line].size(); ++column) {
            const GlyphRows& rows = glyphFor(lines[line][column]);
            for (int y = 0; y < BitmapFont::kGlyphHeight; ++y) {
                for (int x = 0; x < BitmapFont::kGlyphWidth; ++x) {
                    // The shift binds tighter than the '&', so this picks out one bit: x = 0 reads
                    // bit 4, the leftmost pixel.
                    if ((rows[y] >> (BitmapFont::kGlyphWidth - 1 - x) & 1u) == 0) {
                        continue;
                    }
                    // The cell is one pixel larger than the glyph each way, and x and y stop at
                    // the glyph's size, which leaves the blank column and row between characters.
                    const size_t px = column * BitmapFont::kCellWidth + static_cast<size_t>(x);
                    const size_t py = line * BitmapFont::kCellHeight + static_cast<size_t>(y);
                    // Rows are packed without padding, four bytes a pixel. In a picture 24 wide,
                    // the top-left pixel of the second line is at (8 * 24 + 0) * 4 = 768.
                    uint8_t* p = &bitmap.pixels[(py * bitmap.width + px) * 4];
                    p[0] = p[1] = p[2] = p[3] = 255;
                }
            }
        }
    }
    return bitmap;
}

}  // namespace engine
