// Off-screen frames: the PNG holds what the draw list puts where, whatever size the window
// (the director's frame) has at the time, and a path that cannot be written is an error.

#include "engine/window/frame_capture.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/test_temp_dir.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/widgets/image_view.h"
#include "engine/window/test_surface.h"

namespace engine {
namespace {

constexpr uint32_t kRedPixel = 0xFF0000FF;    // 0xRRGGBBAA
constexpr uint32_t kBlackPixel = 0x000000FF;  // the cleared target and the borders

class FrameCaptureTest : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
    static void resetAll() {
        Director::instance().resetForTesting();
        SpriteFrameCache::instance().resetForTesting();
        TextureCache::instance().resetForTesting();
    }

    // A 20 x 10 red block with its bottom-left corner at design (100, 100).
    static std::shared_ptr<Scene> sceneWithRedBlock() {
        testing::addFlatTexture("red.png", 20, 10, 0xFF0000);
        auto scene = Scene::create();
        auto view = ui::ImageView::create("red.png");
        view->setAnchorPoint({0, 0});
        view->setPosition({100, 100});
        scene->addChild(view);
        return scene;
    }

    static Image readPng(const std::string& path) {
        const std::string bytes = TestTempDir::read(path);
        std::optional<Image> image =
            decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        EXPECT_TRUE(image) << path << " is no PNG";
        return image.value_or(Image{});
    }
};

TEST_F(FrameCaptureTest, ThePngShowsTheDrawListAtTheDesignSizeWhateverTheWindowIs) {
    Director& director = Director::instance();
    director.setDesignResolution(1280, 720, ResolutionPolicy::SHOW_ALL);
    auto scene = sceneWithRedBlock();
    TestTempDir dir;
    struct Case {
        const char* what;
        Size window;
    };
    // A window twice the design, and one with borders: the picture is the same either way.
    for (const Case& c : {Case{"design-sized window", {1280, 720}},
                          Case{"large window", {2560, 1440}}, Case{"tall window", {800, 1200}}}) {
        director.setFrameSize(c.window.width, c.window.height);
        std::string error;
        const std::string path = dir / "frame.png";
        ASSERT_TRUE(writeFramePng(*scene, path, error)) << c.what << ": " << error;
        const Image image = readPng(path);
        ASSERT_EQ(image.width, 1280) << c.what;
        ASSERT_EQ(image.height, 720) << c.what;
        // Design y 100..110 is target rows 610..620 (y down).
        EXPECT_EQ(image.rgbaAt(100, 619), kRedPixel) << c.what;
        EXPECT_EQ(image.rgbaAt(119, 610), kRedPixel) << c.what;
        EXPECT_EQ(image.rgbaAt(120, 615), kBlackPixel) << c.what;
        EXPECT_EQ(image.rgbaAt(99, 615), kBlackPixel) << c.what;
        EXPECT_EQ(image.rgbaAt(110, 609), kBlackPixel) << c.what;
        // The window keeps its own size for its next frame.
        EXPECT_EQ(director.getFrameSize().width, c.window.width) << c.what;
        EXPECT_EQ(director.getFrameSize().height, c.window.height) << c.what;
    }
}

TEST_F(FrameCaptureTest, AnUnwritablePathIsAnErrorNamingIt) {
    auto scene = sceneWithRedBlock();
    TestTempDir dir;
    const std::string path = dir / "no-such-folder/frame.png";
    std::string error;
    EXPECT_FALSE(writeFramePng(*scene, path, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
