// TrueType text: the scripts of the shipped editions draw real glyphs (not missing-glyph boxes),
// faces are chosen per code point, lines and sizes, the font list, and the bitmap fallback.

#include "engine/window/truetype_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/platform/test_temp_dir.h"
#include "engine/widgets/text.h"
#include "engine/window/test_surface.h"

namespace engine {
namespace {

using testing::ScopedFontPaths;
using testing::TestSurface;

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Coverage at or above this counts as ink.
constexpr uint8_t kInk = 128;

struct InkBox {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; empty when right < left
    bool empty() const { return right < left; }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

bool inked(const GlyphBitmap& b, int x, int y) {
    return b.pixels[(static_cast<size_t>(y) * b.width + static_cast<size_t>(x)) * 4 + 3] >= kInk;
}

InkBox inkBox(const GlyphBitmap& b) {
    InkBox box{b.width, b.height, -1, -1};
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            if (inked(b, x, y)) {
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

// The shape a face draws for a character it lacks: a rectangle outline, inked all round its
// edge and empty in the middle. No letter of these scripts has both.
bool looksLikeHollowBox(const GlyphBitmap& b) {
    const InkBox box = inkBox(b);
    if (box.empty() || box.width() < 3 || box.height() < 3) {
        return false;
    }
    for (int x = box.left; x <= box.right; ++x) {
        if (!inked(b, x, box.top) || !inked(b, x, box.bottom))
            return false;
    }
    for (int y = box.top; y <= box.bottom; ++y) {
        if (!inked(b, box.left, y) || !inked(b, box.right, y))
            return false;
    }
    return !inked(b, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
}

// What the target shows as a coverage picture: any non-black pixel is ink.
GlyphBitmap capture(const TestSurface& target) {
    GlyphBitmap b;
    b.width = target.width();
    b.height = target.height();
    b.pixels.assign(static_cast<size_t>(b.width) * b.height * 4, 0);
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            if (target.at(x, y) != 0)
                b.pixels[(static_cast<size_t>(y) * b.width + static_cast<size_t>(x)) * 4 + 3] = 255;
        }
    }
    return b;
}

std::u32string codePoints(std::string_view utf8) {
    return splitTextLines(utf8).front();
}

std::string oneCharacter(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        s += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else {
        s += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))};
    }
    return s;
}

class TrueTypeTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        text_ = TrueTypeText::open(textFontPathsWithoutEnvironment());
        if (!text_ || text_->facePath(0) != kDejaVu) {
            GTEST_SKIP() << "DejaVu Sans is not installed (Debian package fonts-dejavu-core)";
        }
        if (!text_->hasGlyph(U'\uc548') || !text_->hasGlyph(U'\u4f60')) {
            GTEST_SKIP() << "no face with Hangul and Chinese is installed (Debian package "
                            "fonts-droid-fallback)";
        }
    }

    static std::vector<std::string> textFontPathsWithoutEnvironment() {
        ScopedFontPaths none("");
        return textFontPaths();
    }

    // The renderer reads the font list from the environment: the standard one here.
    ScopedFontPaths standardFonts_{""};
    std::unique_ptr<TrueTypeText> text_;
};

TEST_F(TrueTypeTextTest, TheBoxDetectorKnowsBothMissingGlyphShapes) {
    // The detector must see the bitmap face's box and DejaVu's own missing glyph, or the tests
    // below that find no box would prove nothing.
    EXPECT_TRUE(looksLikeHollowBox(rasterizeText("\xec\x95\x88")));  // 안, bitmap face
    auto dejaVuOnly = TrueTypeText::open({kDejaVu});
    ASSERT_NE(dejaVuOnly, nullptr);
    EXPECT_TRUE(looksLikeHollowBox(dejaVuOnly->rasterize("\xec\x95\x88", 32)));
    EXPECT_FALSE(looksLikeHollowBox(text_->rasterize("A", 32)));
    EXPECT_FALSE(looksLikeHollowBox(text_->rasterize("\xd0\x9f", 32)));  // П: no bottom edge
}

TEST_F(TrueTypeTextTest, EveryCharacterOfTheEditionsScriptsHasARealGlyph) {
    struct Case {
        const char* script;
        const char* text;
    };
    const Case cases[] = {
        {"Mongolian Cyrillic", "Сайн байна уу Өө Үү"},
        {"Korean Hangul", "안녕하세요 게임"},
        {"Vietnamese", "Tiếng Việt có dấu ơ ư đ ỹ"},
        {"Chinese", "你好朋友"},
    };
    for (const Case& c : cases) {
        const GlyphBitmap whole = text_->rasterize(c.text, 24);
        EXPECT_GT(whole.width, 0) << c.script;
        for (char32_t ch : codePoints(c.text)) {
            if (ch == U' ')
                continue;
            const GlyphBitmap glyph = text_->rasterize(oneCharacter(ch), 24);
            const std::string what = std::string(c.script) + " U+" + std::to_string(ch);
            EXPECT_FALSE(inkBox(glyph).empty()) << what << " draws nothing";
            EXPECT_FALSE(looksLikeHollowBox(glyph)) << what << " is drawn as a missing glyph";
        }
    }
}

TEST_F(TrueTypeTextTest, VietnameseMarksAreDrawnOnTheirLetters) {
    // ệ carries a mark above and one below: it inks rows that a plain e does not.
    const InkBox plain = inkBox(text_->rasterize("e", 32));
    for (const char* marked : {"ệ", "e\xcc\x82\xcc\xa3"}) {  // precomposed, then combining
        const InkBox box = inkBox(text_->rasterize(marked, 32));
        EXPECT_LT(box.top, plain.top) << marked;
        EXPECT_GT(box.bottom, plain.bottom) << marked;
        EXPECT_LE(box.width(), plain.width() + 2) << marked << ": marks sit on the letter";
    }
    // A combining mark stays with the face of its letter.
    EXPECT_EQ(text_->splitRuns(codePoints("e\xcc\x82\xcc\xa3")).size(), 1u);
}

TEST_F(TrueTypeTextTest, AMixedLineUsesEachFaceForWhatItHas) {
    const size_t hangulFace = text_->faceFor(U'\uc548');
    ASSERT_NE(hangulFace, 0u) << "DejaVu has no Hangul, so it must come from the fallback";
    using Run = TrueTypeText::Run;
    EXPECT_EQ(text_->splitRuns(codePoints("Hi 안녕 하세요!")),
              (std::vector<Run>{{0, U"Hi "}, {hangulFace, U"안녕 하세요"}, {0, U"!"}}));

    // The line is as wide as its parts drawn apart, and its Hangul part matches the fallback
    // face's drawing rather than DejaVu's missing glyphs.
    const GlyphBitmap mixed = text_->rasterize("Hi안녕", 32);
    const GlyphBitmap latin = text_->rasterize("Hi", 32);
    const GlyphBitmap hangul = text_->rasterize("안녕", 32);
    EXPECT_NEAR(mixed.width, latin.width + hangul.width, 1);
    GlyphBitmap hangulPart;
    hangulPart.width = mixed.width - latin.width;
    hangulPart.height = mixed.height;
    for (int y = 0; y < mixed.height; ++y) {
        for (int x = latin.width; x < mixed.width; ++x) {
            const size_t at = (static_cast<size_t>(y) * mixed.width + x) * 4;
            hangulPart.pixels.insert(hangulPart.pixels.end(), &mixed.pixels[at],
                                     &mixed.pixels[at] + 4);
        }
    }
    EXPECT_EQ(inkBox(hangulPart).width(), inkBox(hangul).width());
    EXPECT_EQ(inkBox(hangulPart).height(), inkBox(hangul).height());
}

TEST_F(TrueTypeTextTest, LinesAndSizesSetThePictureSize) {
    const GlyphBitmap one = text_->rasterize("Ab", 20);
    const GlyphBitmap three = text_->rasterize("Ab\nCd\n", 20);
    ASSERT_GT(one.height, 0);
    EXPECT_EQ(three.height, 3 * one.height) << "a trailing line break still takes its line";
    EXPECT_GE(one.height, 20);
    EXPECT_LE(one.height, 30);
    const GlyphBitmap twice = text_->rasterize("Ab", 40);
    EXPECT_NEAR(inkBox(twice).height(), 2 * inkBox(one).height(), 2);

    EXPECT_EQ(text_->rasterize("", 20).width, 0);
    EXPECT_EQ(text_->rasterize("\n\n", 20).width, 0);
    EXPECT_EQ(text_->rasterize("Ab", 0).width, 0);
}

TEST_F(TrueTypeTextTest, HostileTextIsCutNotCrashed) {
    // A chat line far wider than any texture, control bytes and broken UTF-8.
    const GlyphBitmap wide = text_->rasterize(std::string(6000, 'W'), 24);
    EXPECT_LE(wide.width, TrueTypeText::kMaxPictureSide);
    EXPECT_EQ(wide.pixels.size(), static_cast<size_t>(wide.width) * wide.height * 4);
    const GlyphBitmap tall = text_->rasterize(std::string(400, '\n') + "x", 24);
    EXPECT_LE(tall.height, TrueTypeText::kMaxPictureSide);
    const GlyphBitmap broken = text_->rasterize(std::string("a\0b\t\xff\xc3", 6), 24);
    EXPECT_GT(broken.width, 0);
}

TEST(TextFontPathsTest, TheEnvironmentListReplacesTheStandardOne) {
    struct Case {
        const char* listed;
        std::vector<std::string> paths;
    };
    const std::vector<std::string> standard = [] {
        ScopedFontPaths none("");
        return textFontPaths();
    }();
    ASSERT_FALSE(standard.empty());
    EXPECT_EQ(standard.front(), kDejaVu);
    const Case cases[] = {
        {"/a/one.ttf", {"/a/one.ttf"}},
        {"/a/one.ttf::/b/two.ttf:", {"/a/one.ttf", "/b/two.ttf"}},
        {"", standard},
    };
    for (const Case& c : cases) {
        ScopedFontPaths paths(c.listed);
        EXPECT_EQ(textFontPaths(), c.paths) << c.listed;
    }
}

TEST(TrueTypeOpenTest, OnlyFilesThatOpenBecomeFaces) {
    EXPECT_EQ(TrueTypeText::open({}), nullptr);
    TestTempDir dir;
    const std::string notAFont = dir.write("broken.ttf", "this is not a font");
    EXPECT_EQ(TrueTypeText::open({"/nonexistent/a.ttf", notAFont}), nullptr);
    if (!std::filesystem::exists(kDejaVu)) {
        GTEST_SKIP() << "DejaVu Sans is not installed (Debian package fonts-dejavu-core)";
    }
    auto one = TrueTypeText::open({notAFont, kDejaVu});
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->faceCount(), 1u);
    EXPECT_EQ(one->facePath(0), kDejaVu);
}

// The renderer draws widget text with the faces, at the window's scale, and falls back to the
// bitmap face when no font opens.
class TextRenderingTest : public TrueTypeTextTest {
protected:
    void SetUp() override {
        Director::instance().resetForTesting();
        TrueTypeTextTest::SetUp();
    }
    void TearDown() override { Director::instance().resetForTesting(); }

    static std::shared_ptr<Scene> label(const std::string& text, float fontSize, Color3B colour) {
        auto scene = Scene::create();
        auto node = ui::Text::create(text, "", fontSize);
        node->setPosition(640, 360);
        node->setAnchorPoint({0.5f, 0.5f});
        node->setTextColor(colour);
        scene->addChild(node);
        return scene;
    }
};

TEST_F(TextRenderingTest, WidgetTextIsDrawnWithTheFacesInItsColour) {
    for (const char* text : {"Сайн", "안녕", "Việt"}) {
        TestSurface target(1280, 720);
        ASSERT_TRUE(target.ok());
        target.draw(*label(text, 32, {255, 255, 0}));
        const GlyphBitmap shown = capture(target);
        const InkBox box = inkBox(shown);
        ASSERT_FALSE(box.empty()) << text;
        EXPECT_FALSE(looksLikeHollowBox(shown)) << text;
        // Centred on (640, 360), about a 32-pixel line high.
        EXPECT_NEAR((box.left + box.right) / 2.0, 640, 6) << text;
        EXPECT_NEAR((box.top + box.bottom) / 2.0, 360, 8) << text;
        EXPECT_LE(box.height(), 40) << text;
        bool fullColour = false;
        for (int y = box.top; y <= box.bottom && !fullColour; ++y) {
            for (int x = box.left; x <= box.right && !fullColour; ++x)
                fullColour = target.at(x, y) == 0xFFFF00;
        }
        EXPECT_TRUE(fullColour) << text << ": glyph cores are the text's own colour";
        EXPECT_EQ(target.renderer().cachedTextCount(), 1u);
    }
}

TEST_F(TextRenderingTest, TextFollowsTheWindowScaleInPixels) {
    // The same label in a window twice as big is drawn from a picture rendered twice as big,
    // not stretched from the small one; a window of a third the size gets a third.
    struct Case {
        int width, height;
        int pixelSize;
    };
    const Case cases[] = {{1280, 720, 21}, {2560, 1440, 42}, {427, 240, 7}};
    int heights[3] = {};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        TestSurface target(c.width, c.height);
        target.draw(*label("안녕 Hi", 21, {255, 255, 255}));
        EXPECT_TRUE(target.renderer().hasCachedText("안녕 Hi", c.pixelSize)) << c.width;
        heights[i] = inkBox(capture(target)).height();
    }
    EXPECT_NEAR(heights[1], 2 * heights[0], 2);
    EXPECT_NEAR(heights[2], heights[0] / 3.0, 2);
}

TEST(TextFallbackTest, ABadFontListFallsBackToTheBitmapFace) {
    Director::instance().resetForTesting();
    ScopedFontPaths bad(testing::kNoFonts);
    TestSurface target(1280, 720);
    auto scene = Scene::create();
    auto node = ui::Text::create("\xec\x95\x88", "", 16);  // 안
    node->setPosition(640, 360);
    scene->addChild(node);
    target.draw(*scene);
    const GlyphBitmap shown = capture(target);
    EXPECT_TRUE(looksLikeHollowBox(shown)) << "the bitmap face's box for a character it lacks";
    // The 5 x 7 box at twice its size: a 16-unit font is two bitmap pixels a cell row.
    EXPECT_EQ(inkBox(shown).width(), 10);
    EXPECT_EQ(inkBox(shown).height(), 14);
    Director::instance().resetForTesting();
}

}  // namespace
}  // namespace engine
