/*
 * Runs the sprite frame cache against real files: sheets are written to a temporary resource
 * folder beside a 160 by 110 PNG, loaded by relative name, and their frames looked up. The frame
 * cache, the texture cache and the file utilities are shared by the whole process, so the fixture
 * resets all three around each test. The cases cover lookup, bad rectangles, unusable sheets, and
 * what stays after frames are replaced or removed.
 */
#include "engine/render/sprite_frame_cache.h"

#include <gtest/gtest.h>

#include "engine/platform/file_utils.h"
#include "engine/platform/test_temp_dir.h"
#include "engine/render/test_images.h"
#include "engine/render/texture_cache.h"

namespace engine {
namespace {

using testing::makePicture;

class SpriteFrameCacheTest : public ::testing::Test {
protected:
    // The caches are emptied first because tests reuse the same relative names: a sheet or picture
    // left from an earlier test would be returned without reading this test's files.
    void SetUp() override {
        TextureCache::instance().resetForTesting();
        frames().resetForTesting();
        FileUtils::instance().resetForTesting();
        FileUtils::instance().setResourceRoots({resources.path()});
        // Wide enough for exactly two 80 by 110 cards side by side; the rectangles in the tests
        // below are chosen against this size.
        const auto png = encodePng(makePicture(160, 110));
        resources.write("Room/Cards/cards.png", std::string(png.begin(), png.end()));
    }
    // Runs before the fixture's members are destroyed, so the temporary folder still exists while
    // the shared objects are reset.
    void TearDown() override {
        frames().resetForTesting();
        TextureCache::instance().resetForTesting();
        FileUtils::instance().resetForTesting();
    }
    static SpriteFrameCache& frames() { return SpriteFrameCache::instance(); }

    TestTempDir resources;
};

TEST_F(SpriteFrameCacheTest, SheetFramesAreFoundByName) {
    resources.write("Room/Cards/cards.plist", R"({
        "picture": "cards.png",
        "frames": {
            "s_01.png": {"x": 0, "y": 0, "w": 80, "h": 110},
            "s_02.png": {"x": 80, "y": 0, "w": 80, "h": 110}
        }})");
    ASSERT_TRUE(frames().addSpriteFramesWithFile("Room/Cards/cards.plist"));
    EXPECT_TRUE(frames().isSpriteFramesWithFileLoaded("Room/Cards/cards.plist"));

    const auto second = frames().getSpriteFrameByName("s_02.png");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->name, "s_02.png");
    EXPECT_EQ(second->rect, (PixelRect{80, 0, 80, 110}));
    // The picture is the texture cache's, found next to the sheet.
    EXPECT_EQ(second->texture, TextureCache::instance().getTextureForKey("Room/Cards/cards.png"));
    // Pointer equality: both frames refer to one texture object, not to two copies of the picture.
    EXPECT_EQ(frames().getSpriteFrameByName("s_01.png")->texture, second->texture);
    EXPECT_FALSE(frames().getSpriteFrameByName("s_03.png"));
}

// Each bad entry breaks one rule for the 160 by 110 picture. The good one touches both edges: 150
// + 10 = 160 and 100 + 10 = 110. One pixel more fails: 81 + 80 = 161, 1 + 110 = 111. "wraps.png"
// fits an int, but its right edge does not, so it tests the 64-bit sum; "huge.png" does not fit an
// int at all and is refused while the field is read.
TEST_F(SpriteFrameCacheTest, FramesOutsideThePictureOrMalformedAreSkipped) {
    resources.write("Room/Cards/mixed.plist", R"({
        "picture": "cards.png",
        "frames": {
            "good.png":      {"x": 150, "y": 100, "w": 10, "h": 10},
            "too_wide.png":  {"x": 81, "y": 0, "w": 80, "h": 110},
            "too_tall.png":  {"x": 0, "y": 1, "w": 80, "h": 110},
            "negative.png":  {"x": -1, "y": 0, "w": 10, "h": 10},
            "empty.png":     {"x": 0, "y": 0, "w": 0, "h": 10},
            "wraps.png":     {"x": 2147483647, "y": 0, "w": 10, "h": 10},
            "huge.png":      {"x": 4294967296, "y": 0, "w": 10, "h": 10},
            "fraction.png":  {"x": 0.5, "y": 0, "w": 10, "h": 10},
            "text.png":      {"x": "0", "y": 0, "w": 10, "h": 10},
            "missing_h.png": {"x": 0, "y": 0, "w": 10},
            "not_object.png": [0, 0, 10, 10]
        }})");
    // Bad entries do not fail the sheet: the call succeeds and the good frame is kept.
    ASSERT_TRUE(frames().addSpriteFramesWithFile("Room/Cards/mixed.plist"));
    EXPECT_TRUE(frames().getSpriteFrameByName("good.png"));
    for (const char* name :
         {"too_wide.png", "too_tall.png", "negative.png", "empty.png", "wraps.png", "huge.png",
          "fraction.png", "text.png", "missing_h.png", "not_object.png"}) {
        EXPECT_FALSE(frames().getSpriteFrameByName(name)) << name;
    }
}

// Each case stops the load at a different point, from a file that is not there to a picture that
// is missing or named outside the folder.
TEST_F(SpriteFrameCacheTest, UnusableSheetsAddNothing) {
    struct Case {
        const char* file;
        const char* contents;  // nullptr: the sheet file does not exist
    };
    const Case cases[] = {
        {"Room/Cards/missing.plist", nullptr},
        {"Room/Cards/not_json.plist", "{\"picture\": "},
        {"Room/Cards/no_picture.plist", R"({"frames": {"a.png": {"x":0,"y":0,"w":1,"h":1}}})"},
        {"Room/Cards/no_frames.plist", R"({"picture": "cards.png"})"},
        {"Room/Cards/picture_missing.plist",
         R"({"picture": "nothing.png", "frames": {"a.png": {"x":0,"y":0,"w":1,"h":1}}})"},
        {"Room/Cards/escapes.plist",
         R"({"picture": "../../../cards.png", "frames": {"a.png": {"x":0,"y":0,"w":1,"h":1}}})"},
        {"Room/Cards/array.plist", "[]"},
    };
    resources.write("cards.png", "outside the folder");
    for (const auto& c : cases) {
        if (c.contents) {
            resources.write(c.file, c.contents);
        }
        EXPECT_FALSE(frames().addSpriteFramesWithFile(c.file)) << c.file;
        // A failed sheet must not be recorded as loaded, or a later attempt would return true
        // without reading it.
        EXPECT_FALSE(frames().isSpriteFramesWithFileLoaded(c.file)) << c.file;
    }
    // The sheets here that list a frame all call it "a.png", so one lookup covers them.
    EXPECT_FALSE(frames().getSpriteFrameByName("a.png"));
}

TEST_F(SpriteFrameCacheTest, RemovingASheetLeavesFramesReplacedSince) {
    resources.write("Room/Cards/cards.plist", R"({"picture": "cards.png", "frames": {
        "a.png": {"x": 0, "y": 0, "w": 8, "h": 8},
        "b.png": {"x": 8, "y": 0, "w": 8, "h": 8}}})");
    ASSERT_TRUE(frames().addSpriteFramesWithFile("Room/Cards/cards.plist"));
    const auto photo = TextureCache::instance().addImage("777", makePicture(4, 4));
    const auto replacement = SpriteFrame::createWithTexture("777", photo);
    ASSERT_TRUE(replacement);
    EXPECT_EQ(replacement->rect, (PixelRect{0, 0, 4, 4}));
    // The cache goes by the name given here, not by the frame's own name "777", so this takes the
    // place of the sheet's "b.png".
    frames().addSpriteFrame(replacement, "b.png");

    frames().removeSpriteFramesFromFile("Room/Cards/cards.plist");
    EXPECT_FALSE(frames().getSpriteFrameByName("a.png"));
    // The sheet's record for "b.png" refers to the old frame, so the removal passes over the new
    // one.
    EXPECT_EQ(frames().getSpriteFrameByName("b.png"), replacement);
    EXPECT_FALSE(frames().isSpriteFramesWithFileLoaded("Room/Cards/cards.plist"));
}

TEST_F(SpriteFrameCacheTest, SingleFramesAddReplaceAndRemove) {
    const auto first = TextureCache::instance().addImage("UserProfileImage", makePicture(3, 3));
    // Replaces the texture under the same key, while the first stays alive through its local
    // pointer; the two are distinct objects, so the comparison below shows which one the frame
    // uses.
    const auto second = TextureCache::instance().addImage("UserProfileImage", makePicture(5, 5));
    frames().addSpriteFrame(SpriteFrame::createWithTexture("UserProfileImage", first),
                            "UserProfileImage");
    frames().addSpriteFrame(SpriteFrame::createWithTexture("UserProfileImage", second),
                            "UserProfileImage");
    ASSERT_TRUE(frames().getSpriteFrameByName("UserProfileImage"));
    EXPECT_EQ(frames().getSpriteFrameByName("UserProfileImage")->texture, second);
    frames().addSpriteFrame(nullptr, "UserProfileImage");  // ignored
    EXPECT_TRUE(frames().getSpriteFrameByName("UserProfileImage"));
    frames().removeSpriteFrameByName("UserProfileImage");
    EXPECT_FALSE(frames().getSpriteFrameByName("UserProfileImage"));
    EXPECT_FALSE(SpriteFrame::createWithTexture("x", nullptr));
}

}  // namespace
}  // namespace engine
