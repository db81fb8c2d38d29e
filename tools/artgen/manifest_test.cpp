/*
 * Checks the generator's pure logic: text goes through the parser and comes back as items, sheets
 * or an error, and hand-built items go through the label and size rules. The font and the row
 * packer are called directly, with small inputs whose results can be worked out by hand. Drawing
 * happens on in-memory canvases, so the cases touch no files. Each case builds its own data and
 * shares no state with the others, so they may run in any order.
 */
#include "tools/artgen/manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "tools/artgen/bitmap_font.h"
#include "tools/artgen/painter.h"
#include "tools/artgen/sheet_packer.h"

namespace artgen {
namespace {

// The size stays 0 x 0, which makes pictureSize fall back to the kind's default. An index of -1
// stands for a plain name, so defaultLabel builds the label from the file name instead of a
// number.
Item makeItem(Kind kind, const std::string& name, int index = -1, const std::string& label = "") {
    Item item;
    item.kind = kind;
    item.name = name;
    item.index = index;
    item.label = label;
    return item;
}

// The stream lives just for this call; the returned Manifest holds its own strings and does not
// depend on it.
Manifest parse(const std::string& text) {
    std::istringstream in(text);
    return parseManifest(in);
}

TEST(Manifest, ExpandsPatternsOverTheirRangeWithLabels) {
    const Manifest m = parse(
        "# comment\n"
        "\n"
        "chip:30x30 Room/chip_%02d.png 8-10 C{n}\n"
        "digit Num/n_%d.png 9-10\n"
        "button Ui/ok_btn.png   GO  ON  \n"
        "sheet Room/Cards/cards.plist cards.png\n"
        "card Room/Cards/s_%02d.png 52-53\n"
        "digit:16x44 Room/Cards/comma.png ,\n"
        "end\n"
        "sound Sound/a.wav\n");
    // Three chips, two digits, one button and one sound; the sheet's frames are not counted here.
    // ASSERT stops the test on a wrong count, before the indexing below could run past the end.
    ASSERT_EQ(m.files.size(), 7u);
    EXPECT_EQ(m.files[0].name, "Room/chip_08.png");
    EXPECT_EQ(m.files[2].name, "Room/chip_10.png");
    EXPECT_EQ(m.files[2].label, "C10");
    EXPECT_EQ(m.files[2].size.w, 30);
    EXPECT_EQ(m.files[2].index, 10);
    EXPECT_EQ(m.files[3].name, "Num/n_9.png");
    EXPECT_EQ(m.files[4].name, "Num/n_10.png");  // %d takes as many digits as it needs
    // An omitted label stays empty after parsing; defaultLabel supplies the number when the item
    // is drawn.
    EXPECT_EQ(m.files[4].label, "");
    // Spaces around a label are trimmed, while the two inside it are kept.
    EXPECT_EQ(m.files[5].label, "GO  ON");
    EXPECT_EQ(m.files[6].kind, Kind::Sound);

    ASSERT_EQ(m.sheets.size(), 1u);
    const Sheet& sheet = m.sheets[0];
    // The manifest gives the bare cards.png; the folder comes from the sheet's own name.
    EXPECT_EQ(sheet.picturePath(), "Room/Cards/cards.png");
    ASSERT_EQ(sheet.frames.size(), 3u);
    EXPECT_EQ(sheet.frames[1].name, "Room/Cards/s_53.png");
    EXPECT_EQ(sheet.frames[2].label, ",");

    const std::vector<std::string> outputs = m.outputs();
    EXPECT_EQ(outputs.back(), "Room/Cards/cards.png");
    EXPECT_EQ(std::count(outputs.begin(), outputs.end(), "Room/Cards/s_53.png"), 0)
        << "frames live in the sheet, not as files";
}

// The line counts from 1, and the message is a fragment to be found in what(), so the full wording
// can change without touching the table.
struct BadCase {
    const char* text;
    int line;
    const char* message;
};

// An error that shows up late is pinned to the line where it can be acted on: a duplicate to its
// second use, an empty sheet to its end, an unclosed sheet to its opening line.
TEST(Manifest, RefusesWhatItCannotUseNamingTheLine) {
    const BadCase cases[] = {
        {"sprite a.png\n", 1, "unknown kind"},
        {"box:0x10 a.png\n", 1, "bad size"},
        {"box:10x5000 a.png\n", 1, "bad size"},
        {"box:10 a.png\n", 1, "bad size"},
        {"box\n", 1, "missing name"},
        {"box a.jpg\n", 1, "must end in .png"},
        {"sound a.png\n", 1, "must end in .wav"},
        {"sound a.wav LOUD\n", 1, "no size or label"},
        {"effect a.wav\n", 1, "needs its style"},
        {"effect a.wav thunder\n", 1, "unknown effect style: thunder"},
        {"effect:20x20 a.wav chip\n", 1, "no size"},
        {"male-voice a.wav\n", 1, "needs its words"},
        {"female-voice a.wav All In\n", 1, "lower-case letters and spaces"},
        {"male-voice a.wav -w /etc/passwd\n", 1, "lower-case letters and spaces"},
        {"male-voice a.png call\n", 1, "must end in .wav"},
        {"box ../up.png\n", 1, "leaves its folder"},
        {"box a/./b.png\n", 1, "leaves its folder"},
        {"box /abs.png\n", 1, "relative"},
        {"box a b.png\n", 1, "must end in .png"},
        {"box a\\b.png\n", 1, "unexpected character"},
        {"box a_%d.png\n", 1, "needs a range"},
        {"box a.png 1-3\n", 1, "needs a pattern"},
        {"box a_%d_%d.png 1-2\n", 1, "more than one"},
        {"box a_%x.png 1-2\n", 1, "bad number format"},
        {"box a_%d.png 5-1\n", 1, "bad range"},
        {"box a_%d.png 0-5000\n", 1, "bad range"},
        {"box a.png \xc3\xa9t\xc3\xa9\n", 1, "no glyph"},
        {"card c_%02d.png 0-53\n", 1, "1 to 53"},
        {"card c.png BACK\n", 1, "1 to 53"},
        {"digit comma.png\n", 1, "needs a label"},
        {"box a.png\nbox a.png\n", 2, "written twice"},
        {"sheet s.plist a.png\nbox f.png\nend\nbox a.png\n", 4, "written twice"},
        {"sheet s.plist s.png\nbox f.png\nbox f.png\nend\n", 3, "frame twice"},
        {"sheet s.plist s.png\nsound f.wav\nend\n", 2, "sound in a sheet"},
        {"sheet s.plist s.png\neffect f.wav chip\nend\n", 2, "sound in a sheet"},
        {"sheet s.plist s.png\nend\n", 2, "without frames"},
        {"sheet s.plist s.png\nbox f.png\n", 1, "without end"},
        {"end\n", 1, "end without sheet"},
        {"sheet s.plist s.png\nsheet t.plist t.png\n", 2, "inside sheet"},
        {"sheet s.json s.png\n", 1, ".plist"},
        {"sheet s.plist ../s.png\n", 1, "beside the sheet"},
        {"sheet s.plist\n", 1, "a name and a picture"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Reaching the statement after parse means that bad text was accepted. The loop then
        // carries on, so one run reports every failing row.
        try {
            parse(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const ManifestError& e) {
            EXPECT_EQ(e.line(), c.line);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(Painter, DefaultLabelsNameTheThing) {
    Item card = makeItem(Kind::Card, "Room/Cards/s_01.png", 1);
    // Frame 1 gives (1 - 1 + 48) % 52 = 48, and 48 / 4 = 12 is the last rank, the ace.
    EXPECT_EQ(defaultLabel(card), "A");
    card.index = 37;  // (37 - 1 + 48) % 52 = 32: rank 8
    EXPECT_EQ(defaultLabel(card), "10");
    card.index = 53;
    EXPECT_EQ(defaultLabel(card), "BACK");
    // The label comes from the index, so the zero padding in the name is dropped.
    EXPECT_EQ(defaultLabel(makeItem(Kind::Avatar, "A/Vedad_avatar_07.png", 7)), "7");
    // Without an index the label is the file name less folder and extension, upper-cased, with
    // underscores turned into spaces.
    EXPECT_EQ(defaultLabel(makeItem(Kind::Button, "Room/Holdem/call_btn_00.png")), "CALL BTN 00");
}

TEST(Painter, ButtonsGrowToFitTheirLabel) {
    const Item shortButton = makeItem(Kind::Button, "a.png", -1, "OK");
    const Item longButton = makeItem(Kind::Button, "b.png", -1, "RAISE BET 01");
    EXPECT_EQ(pictureSize(shortButton).h, pictureSize(longButton).h);
    EXPECT_GE(pictureSize(shortButton).w, 64);
    EXPECT_GE(pictureSize(longButton).w, font::lineWidth("RAISE BET 01", 3) + 2 * 6);
    // The label really is drawn: a fitted scale of 0 would leave the button blank.
    Canvas c(pictureSize(longButton).w, pictureSize(longButton).h);
    // The inset of 6 and top scale of 3 match what paintPanel uses for a button 48 high: min(6, w
    // / 8, 48 / 8) = 6. Change them together.
    EXPECT_EQ(font::drawFitted(c, longButton.label, 6, 6, c.width() - 12, c.height() - 12, 3,
                               {255, 255, 255, 255}),
              3);
}

TEST(BitmapFont, EveryLetterAndDigitHasItsOwnGlyph) {
    const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,:-+=_/!?'%#$&*()<>";
    std::set<std::vector<uint8_t>> seen;
    for (char ch : chars) {
        ASSERT_TRUE(font::hasGlyph(ch)) << ch;
        // The canvas is exactly one glyph in size, so its pixels are the glyph's shape and the set
        // can spot two characters drawn alike.
        Canvas c(font::kGlyphWidth, font::kGlyphHeight);
        font::drawLine(c, std::string(1, ch), 0, 0, 1, {0, 0, 0, 255});
        EXPECT_TRUE(seen.insert(c.pixels()).second) << "glyph '" << ch << "' repeats another";
    }
    EXPECT_TRUE(font::hasGlyph('q'));  // drawn as 'Q'
    EXPECT_EQ(font::firstMissingGlyph("OK~"), '~');
}

TEST(BitmapFont, WrapsAtSpacesAndRefusesWordsThatCannotFit) {
    // The limit is measured from the font rather than written as a number, so the case survives a
    // change of glyph width.
    const int w = font::lineWidth("CHECK", 1);
    EXPECT_EQ(font::wrap("CHECK FOLD", w, 1), (std::vector<std::string>{"CHECK", "FOLD"}));
    EXPECT_EQ(font::wrap("CHECK FOLD", font::lineWidth("CHECK FOLD", 1), 1),
              (std::vector<std::string>{"CHECK FOLD"}));
    // An empty result means the text cannot fit: a word is not split to make it fit.
    EXPECT_TRUE(font::wrap("CHECKFOLD", w, 1).empty());
}

TEST(SheetPacker, StartsANewRowAtTheWidthLimit) {
    const Packing p = packFrames({{40, 10}, {40, 20}, {40, 10}, {100, 5}}, 100, 2);
    ASSERT_EQ(p.frames.size(), 4u);
    EXPECT_EQ(p.frames[1].x, 42);
    EXPECT_EQ(p.frames[2].x, 0);   // 84 + 40 would pass 100
    EXPECT_EQ(p.frames[2].y, 22);  // below the tallest of the first row, plus the gap
    // The third frame fills x 0 to 40, so 42 + 100 passes the limit and a new row starts at 22 +
    // 10 + 2 = 34.
    EXPECT_EQ(p.frames[3].y, 34);
    EXPECT_EQ(p.width, 100);
    // 34 + 5: no gap is added below the last row.
    EXPECT_EQ(p.height, 39);
    // A frame wider than the limit still gets a row of its own.
    const Packing wide = packFrames({{10, 10}, {300, 10}}, 100, 2);
    EXPECT_EQ(wide.frames[1].x, 0);
    // The sheet widens to its widest row, even past the limit.
    EXPECT_EQ(wide.width, 300);
}

}  // namespace
}  // namespace artgen
