// The scene renderer against a software SDL renderer on a plain surface: where pictures land,
// what is hidden or clipped, show-all borders, drawing order, tint and opacity, picture names.

#include "engine/window/renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/platform/test_temp_dir.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/widgets/button.h"
#include "engine/widgets/clipping_node.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/text.h"
#include "engine/widgets/widget.h"
#include "engine/window/test_surface.h"

namespace engine {
namespace {

using testing::addFlatTexture;
using testing::TestSurface;

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kWhite = 0xFFFFFF;

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
    static void resetAll() {
        Director::instance().resetForTesting();
        SpriteFrameCache::instance().resetForTesting();
        TextureCache::instance().resetForTesting();
    }

    static std::shared_ptr<ui::ImageView> image(const std::string& key, Vec2 position,
                                                Vec2 anchor = {0, 0}) {
        auto view = ui::ImageView::create(key);
        view->setPosition(position);
        view->setAnchorPoint(anchor);
        return view;
    }

    // Expects the pixel rectangle [x0, x1) x [y0, y1) (target pixels, top-left origin) to be
    // `inside` at its corners and centre, and the pixels just outside each edge `outside`.
    static void expectBlock(const TestSurface& target, int x0, int y0, int x1, int y1,
                            uint32_t inside, uint32_t outside, const std::string& what) {
        const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        for (auto [x, y] :
             {std::pair{x0, y0}, {x1 - 1, y0}, {x0, y1 - 1}, {x1 - 1, y1 - 1}, {cx, cy}}) {
            EXPECT_EQ(target.at(x, y), inside) << what << " inside at " << x << "," << y;
        }
        for (auto [x, y] : {std::pair{x0 - 1, cy}, {x1, cy}, {cx, y0 - 1}, {cx, y1}}) {
            if (x >= 0 && y >= 0 && x < target.width() && y < target.height()) {
                EXPECT_EQ(target.at(x, y), outside) << what << " outside at " << x << "," << y;
            }
        }
    }
};

TEST_F(RendererTest, PicturesLandWhereTheirTransformPutsThem) {
    addFlatTexture("red.png", 10, 10, kRed);
    struct Case {
        const char* what;
        Vec2 parentPosition;
        float parentScale;
        Vec2 position;
        Vec2 anchor;
        float scale;
        Size size;  // empty: the picture's own
        // Expected target pixels (y down from the top of a 720-pixel target).
        int x0, y0, x1, y1;
    };
    const Case cases[] = {
        {"bottom-left anchor", {0, 0}, 1, {100, 100}, {0, 0}, 1, {}, 100, 610, 110, 620},
        {"centred and scaled", {0, 0}, 1, {200, 300}, {0.5f, 0.5f}, 2, {}, 190, 410, 210, 430},
        {"inside a scaled parent", {50, 50}, 2, {10, 10}, {0, 0}, 1, {}, 70, 630, 90, 650},
        {"stretched to its size", {0, 0}, 1, {400, 200}, {0, 0}, 1, {40, 20}, 400, 500, 440, 520},
    };
    for (const Case& c : cases) {
        TestSurface target(1280, 720);
        ASSERT_TRUE(target.ok());
        auto scene = Scene::create();
        auto parent = Node::create();
        parent->setPosition(c.parentPosition);
        parent->setScale(c.parentScale);
        auto picture = image("red.png", c.position, c.anchor);
        picture->setScale(c.scale);
        picture->setContentSize(c.size);
        parent->addChild(picture);
        scene->addChild(parent);
        target.draw(*scene);
        expectBlock(target, c.x0, c.y0, c.x1, c.y1, kRed, kBlack, c.what);
    }
}

TEST_F(RendererTest, RotationTurnsThePictureClockwise) {
    // A 40 x 10 bar turned a quarter clockwise about its centre stands 10 wide and 40 tall.
    addFlatTexture("bar.png", 40, 10, kRed);
    TestSurface target(1280, 720);
    auto scene = Scene::create();
    auto bar = image("bar.png", {640, 360}, {0.5f, 0.5f});
    bar->setRotation(90);
    scene->addChild(bar);
    target.draw(*scene);
    expectBlock(target, 635, 340, 645, 380, kRed, kBlack, "turned bar");
}

TEST_F(RendererTest, HiddenOrTransparentSubtreesDrawNothing) {
    addFlatTexture("red.png", 10, 10, kRed);
    TestSurface target(1280, 720);
    auto scene = Scene::create();
    auto hidden = Node::create();
    hidden->setVisible(false);
    hidden->addChild(image("red.png", {100, 100}));
    auto clear = Node::create();
    clear->setOpacity(0);
    clear->addChild(image("red.png", {300, 100}));
    scene->addChild(hidden);
    scene->addChild(clear);
    scene->addChild(image("red.png", {500, 100}));
    target.draw(*scene);
    EXPECT_EQ(target.at(105, 615), kBlack) << "child of a hidden node";
    EXPECT_EQ(target.at(305, 615), kBlack) << "child of a fully transparent node";
    EXPECT_EQ(target.at(505, 615), kRed) << "the visible one";
}

TEST_F(RendererTest, ClippingNodesCutTheirChildren) {
    addFlatTexture("red.png", 100, 100, kRed);
    struct Case {
        const char* what;
        std::shared_ptr<Node> clipper;
    };
    auto panel = ui::Layout::create();
    panel->setClippingEnabled(true);
    const Case cases[] = {{"clipping node", ClippingNode::create()}, {"clipping panel", panel}};
    for (const Case& c : cases) {
        TestSurface target(1280, 720);
        auto scene = Scene::create();
        c.clipper->setPosition(300, 300);
        c.clipper->setContentSize({50, 50});
        c.clipper->addChild(image("red.png", {0, 0}));
        scene->addChild(c.clipper);
        target.draw(*scene);
        // Design (300..350, 300..350) is target x 300..350, y 370..420.
        expectBlock(target, 300, 370, 350, 420, kRed, kBlack, c.what);
        EXPECT_EQ(target.at(380, 340), kBlack) << c.what << ": the cut-off corner";
    }
}

TEST_F(RendererTest, AnEmptyClipShowsNoChildAtAll) {
    // SDL reads an empty clip rectangle as "no clipping": the renderer must not pass it on.
    addFlatTexture("red.png", 100, 100, kRed);
    TestSurface target(1280, 720);
    auto scene = Scene::create();
    auto outer = ClippingNode::create();
    outer->setPosition(100, 100);
    outer->setContentSize({50, 50});
    auto inner = ClippingNode::create();
    inner->setPosition(200, 200);  // outside the outer clip
    inner->setContentSize({50, 50});
    inner->addChild(image("red.png", {0, 0}));
    outer->addChild(inner);
    auto zeroSized = ClippingNode::create();
    zeroSized->setPosition(600, 100);
    zeroSized->addChild(image("red.png", {0, 0}));
    scene->addChild(outer);
    scene->addChild(zeroSized);
    target.draw(*scene);
    EXPECT_EQ(target.at(310, 310), kBlack) << "clip outside its parent's clip";
    EXPECT_EQ(target.at(620, 600), kBlack) << "clip of no size";
}

TEST_F(RendererTest, ShowAllKeepsTheDesignAreaWholeWithBlackBorders) {
    addFlatTexture("red.png", 10, 10, kRed);
    struct Case {
        int width, height;
        // Where the design area sits in the target (top-left origin) and its scale.
        int left, top;
        float scale;
    };
    const Case cases[] = {
        {1600, 720, 160, 0, 1.0f},   // wider: borders left and right
        {1280, 1080, 0, 180, 1.0f},  // taller: borders above and below
        {640, 360, 0, 0, 0.5f},      // same shape, smaller
        {2560, 1440, 0, 0, 2.0f},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
        TestSurface target(c.width, c.height);
        auto scene = Scene::create();
        auto background = ui::Layout::create();
        background->setContentSize({1280, 720});
        background->setBackGroundColor({0, 255, 0});
        scene->addChild(background);
        // A picture at the design origin, and one that reaches past the left edge.
        scene->addChild(image("red.png", {0, 0}));
        scene->addChild(image("red.png", {-5, 360}));
        target.draw(*scene);

        const int right = c.left + static_cast<int>(1280 * c.scale);
        const int bottom = c.top + static_cast<int>(720 * c.scale);
        const int picture = static_cast<int>(10 * c.scale);
        EXPECT_EQ(target.at(c.left, c.top), kGreen) << what << ": top-left of the design area";
        EXPECT_EQ(target.at(right - 1, c.top), kGreen) << what;
        EXPECT_EQ(target.at(right - 1, bottom - 1), kGreen) << what;
        // The picture at the design origin fills the bottom-left corner of the design area.
        EXPECT_EQ(target.at(c.left, bottom - 1), kRed) << what << ": design origin";
        EXPECT_EQ(target.at(c.left + picture - 1, bottom - picture), kRed) << what;
        EXPECT_EQ(target.at(c.left + picture, bottom - 1), kGreen) << what;
        EXPECT_EQ(target.at(c.left, bottom - picture - 1), kGreen) << what;
        // Borders: the pixels just outside the design area.
        for (auto [x, y] : {std::pair{c.left - 1, c.top + 1},
                            {right, c.top + 1},
                            {c.left + 1, c.top - 1},
                            {c.left + 1, bottom}}) {
            if (x >= 0 && y >= 0 && x < c.width && y < c.height) {
                EXPECT_EQ(target.at(x, y), kBlack) << what << ": border at " << x << "," << y;
            }
        }
        if (c.left > 0) {
            const int middle = c.top + static_cast<int>(355 * c.scale);
            EXPECT_EQ(target.at(c.left - 1, middle), kBlack) << what << ": nothing in the border";
            EXPECT_EQ(target.at(c.left, middle), kRed) << what;
        }
    }
}

TEST_F(RendererTest, NegativeZDrawsBehindTheParentAndHigherZOnTop) {
    addFlatTexture("red.png", 20, 20, kRed);
    addFlatTexture("blue.png", 20, 20, kBlue);
    addFlatTexture("green.png", 20, 20, kGreen);
    TestSurface target(1280, 720);
    auto scene = Scene::create();

    auto behind = image("red.png", {100, 100});
    behind->addChild(image("blue.png", {0, 0}), -1);
    auto above = image("red.png", {200, 100});
    above->addChild(image("blue.png", {0, 0}), 1);
    // Siblings: the higher z wins whatever the order of addition.
    scene->addChild(image("green.png", {300, 100}), 2);
    scene->addChild(image("blue.png", {300, 100}), 1);
    scene->addChild(behind);
    scene->addChild(above);
    target.draw(*scene);

    EXPECT_EQ(target.at(110, 610), kRed) << "child with z -1 is under its parent";
    EXPECT_EQ(target.at(210, 610), kBlue) << "child with z 1 is over its parent";
    EXPECT_EQ(target.at(310, 610), kGreen) << "sibling with the higher z";
}

TEST_F(RendererTest, ColourTintsAndOpacityMultipliesDownTheTree) {
    addFlatTexture("white.png", 10, 10, kWhite);
    TestSurface target(1280, 720);
    auto scene = Scene::create();
    auto tinted = image("white.png", {100, 100});
    tinted->setColor({0, 255, 0});
    auto faded = Node::create();
    faded->setOpacity(128);
    faded->addChild(image("white.png", {300, 100}));
    scene->addChild(tinted);
    scene->addChild(faded);
    target.draw(*scene);

    EXPECT_EQ(target.at(105, 615), kGreen);
    const uint32_t grey = target.at(305, 615);
    EXPECT_NEAR(static_cast<int>(grey & 0xFF), 128, 2) << "a child of a half-faded parent";
    EXPECT_EQ(grey >> 16, grey & 0xFF) << "grey stays grey";
}

TEST_F(RendererTest, PictureNamesResolveToFramesThenTexturesThenFiles) {
    // A sheet: left half red, right half blue; the frame names the right half.
    Image sheet = testing::flatImage(20, 10, kRed);
    for (int y = 0; y < 10; ++y) {
        for (int x = 10; x < 20; ++x) {
            uint8_t* p = &sheet.pixels[(static_cast<size_t>(y) * 20 + x) * 4];
            p[0] = 0, p[1] = 0, p[2] = 255;
        }
    }
    TexturePtr sheetTexture = TextureCache::instance().addImage("sheet.png", sheet);
    SpriteFrameCache::instance().addSpriteFrame(
        SpriteFrame::create("right.png", sheetTexture, {10, 0, 10, 10}), "right.png");
    // A frame wins over a texture of the same name.
    addFlatTexture("right.png", 10, 10, kGreen);

    TestTempDir dir;
    const std::vector<uint8_t> png = encodePng(testing::flatImage(10, 10, kGreen));
    const std::string file = dir.write("green.png", std::string(png.begin(), png.end()));

    TestSurface target(1280, 720);
    auto scene = Scene::create();
    auto sprite = Sprite::createWithSpriteFrameName("right.png");
    sprite->setPosition(100, 100);
    sprite->setAnchorPoint({0, 0});
    scene->addChild(sprite);
    scene->addChild(image(file, {200, 100}));
    scene->addChild(image("no-such-picture.png", {300, 100}));
    target.draw(*scene);
    target.draw(*scene);  // the missing one is not fatal on later frames either

    expectBlock(target, 100, 610, 110, 620, kBlue, kBlack, "frame of a sheet");
    expectBlock(target, 200, 610, 210, 620, kGreen, kBlack, "file loaded on first draw");
    EXPECT_NE(TextureCache::instance().getTextureForKey(file), nullptr);
    EXPECT_EQ(target.at(305, 615), kBlack) << "missing picture";
}

TEST_F(RendererTest, AReplacedOrRemovedTextureIsNotDrawnFromAStaleCopy) {
    addFlatTexture("face.png", 10, 10, kRed);
    TestSurface target(1280, 720);
    auto scene = Scene::create();
    scene->addChild(image("face.png", {100, 100}));
    target.draw(*scene);
    ASSERT_EQ(target.at(105, 615), kRed);

    // A player's photo arrives again under the same key.
    addFlatTexture("face.png", 10, 10, kBlue);
    target.draw(*scene);
    EXPECT_EQ(target.at(105, 615), kBlue);

    TextureCache::instance().removeTextureForKey("face.png");
    target.draw(*scene);
    EXPECT_EQ(target.at(105, 615), kBlack);
    EXPECT_EQ(target.renderer().cachedTextureCount(), 0u) << "released textures give back SDL's";
}

// Pixels of colour `rgb` inside and outside a rectangle of the target, and pixels of any other
// colour but black.
struct LitCount {
    int inside = 0;
    int outside = 0;
    int otherColours = 0;
};
LitCount countLit(const TestSurface& target, int x0, int y0, int x1, int y1, uint32_t rgb) {
    LitCount count;
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            const uint32_t p = target.at(x, y);
            if (p == rgb) {
                (x >= x0 && x < x1 && y >= y0 && y < y1 ? count.inside : count.outside)++;
            } else if (p != kBlack) {
                ++count.otherColours;
            }
        }
    }
    return count;
}

TEST_F(RendererTest, TextIsDrawnInItsColourInsideItsBox) {
    // The bitmap face, whose cells give exact boxes (TrueType text is tested with its faces).
    testing::ScopedFontPaths bitmapFace(testing::kNoFonts);
    TestSurface target(640, 360);  // half scale: 8-pixel cells of a 16-unit font become 8 pixels
    auto scene = Scene::create();
    auto label = ui::Text::create("Hi!", "", 16);
    label->setPosition(400, 400);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setTextColor({255, 255, 0});
    scene->addChild(label);
    target.draw(*scene);
    // 3 cells of 12 x 16 design units centred on (400, 400): design x 382..418, y 392..408,
    // which at half scale is target x 191..209, y 156..164.
    const LitCount lit = countLit(target, 191, 156, 209, 164, 0xFFFF00);
    EXPECT_GT(lit.inside, 20);
    EXPECT_EQ(lit.outside, 0);
    EXPECT_EQ(lit.otherColours, 0);
}

// A sized text draws centred in its box, or from the box's left edge when left-aligned (chat
// lines: a long line starts where the reader looks).
TEST_F(RendererTest, ASizedTextIsCentredOrStartsAtItsLeftEdge) {
    testing::ScopedFontPaths bitmapFace(testing::kNoFonts);
    for (bool left : {false, true}) {
        SCOPED_TRACE(left ? "left" : "centred");
        TestSurface target(640, 360);
        auto scene = Scene::create();
        auto label = ui::Text::create("Hi!", "", 16);
        label->setAnchorPoint({0, 0});
        label->setPosition(200, 400);
        label->setContentSize({400, 16});
        label->setLeftAligned(left);
        label->setTextColor({255, 255, 0});
        scene->addChild(label);
        target.draw(*scene);
        // 36 design units of text in a box from x 200 to 600: from 200 (target 100..118) or
        // centred from 382 (target 191..209); y 400..416 is target 152..160.
        const LitCount lit = left ? countLit(target, 100, 152, 118, 160, 0xFFFF00)
                                  : countLit(target, 191, 152, 209, 160, 0xFFFF00);
        EXPECT_GT(lit.inside, 20);
        EXPECT_EQ(lit.outside, 0);
    }
}

TEST_F(RendererTest, AButtonShowsItsPictureAndItsTitle) {
    addFlatTexture("btn.png", 100, 40, kBlue);
    TestSurface target(1280, 720);
    auto scene = Scene::create();
    auto button = ui::Button::create("btn.png");
    button->setPosition(100, 100);
    button->setAnchorPoint({0, 0});
    button->setTitleText("OK");
    button->setTitleFontSize(16);
    button->setTitleColor({255, 255, 255});
    scene->addChild(button);
    target.draw(*scene);
    // Picture: target x 100..200, y 580..620; the title sits in its middle.
    EXPECT_EQ(target.at(101, 581), kBlue);
    const LitCount white = countLit(target, 100, 580, 200, 620, kWhite);
    EXPECT_GT(white.inside, 0) << "title pixels";
    EXPECT_EQ(white.outside, 0);
}

// Layouts made before the art have buttons without pictures: they still show a face, darker
// while pressed and dimmed when not bright, and nothing outside their box.
TEST_F(RendererTest, AButtonWithoutPicturesShowsAFaceOfItsSize) {
    TestSurface target(1280, 720);
    auto scene = Scene::create();
    auto button = ui::Button::create();
    button->setContentSize({100, 40});
    button->setPosition(100, 100);
    button->setAnchorPoint({0, 0});
    scene->addChild(button);

    target.draw(*scene);
    const auto plain = target.at(150, 600);
    EXPECT_NE(plain, target.at(90, 600)) << "no face drawn";
    EXPECT_EQ(target.at(90, 600), target.at(210, 600)) << "the face spills out of its box";

    button->setBright(false);
    target.draw(*scene);
    EXPECT_NE(target.at(150, 600), plain) << "a button that is not bright looks the same";
}

// The walk lists what a frame draws, in drawing order, and leaves the target alone until the
// list is submitted.
TEST_F(RendererTest, TheDrawListHoldsTheFrameInOrderAndDrawsNothingByItself) {
    TestSurface target(1280, 720);
    auto scene = Scene::create();
    addFlatTexture("red", 100, 100, kRed);
    addFlatTexture("blue", 100, 100, kBlue);
    addFlatTexture("green", 100, 100, kGreen);
    auto back = image("red", {0, 0});
    auto front = image("blue", {50, 0});
    auto hidden = image("green", {0, 0});
    hidden->setVisible(false);
    scene->addChild(front, 1);
    scene->addChild(back, 0);
    front->addChild(hidden);

    const auto& list = target.renderer().buildDrawList(*scene, Director::instance());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_LT(list[0].target.x, list[1].target.x) << "z-order 0 before z-order 1";
    EXPECT_FLOAT_EQ(list[1].target.x, 50);
    EXPECT_FLOAT_EQ(list[0].target.y, 620);  // y up in the design, down on the target
    EXPECT_EQ(target.at(10, 650), kBlack) << "building the list drew";

    target.renderer().submitDrawList();
    EXPECT_EQ(target.at(10, 650), kRed);
    EXPECT_EQ(target.at(120, 650), kBlue);
}

// Screens derive their own classes from the widgets; each is drawn as the widget it is, and a
// plain node as nothing, however the types mix in one tree.
struct RedPanel : ui::Layout {};
struct BluePicture : ui::ImageView {};

TEST_F(RendererTest, DerivedWidgetsAreDrawnAsTheirWidget) {
    TestSurface target(1280, 720);
    addFlatTexture("blue", 100, 100, kBlue);
    auto scene = Scene::create();
    auto panel = create<RedPanel>();
    panel->setContentSize({100, 100});
    panel->setBackGroundColor({255, 0, 0});
    auto picture = create<BluePicture>();
    picture->loadTexture("blue");
    picture->setPosition(200, 0);
    picture->setAnchorPoint({0, 0});
    auto plain = Node::create();
    plain->setContentSize({100, 100});
    plain->setPosition(400, 0);
    for (int i = 0; i < 2; ++i) {  // the second frame uses what the first learnt
        scene->removeAllChildren();
        scene->addChild(plain);
        scene->addChild(panel);
        scene->addChild(picture);
        scene->addChild(image("blue", {600, 0}));
        target.draw(*scene);
        EXPECT_EQ(target.at(50, 650), kRed) << i;
        EXPECT_EQ(target.at(250, 650), kBlue) << i;
        EXPECT_EQ(target.at(450, 650), kBlack) << i;
        EXPECT_EQ(target.at(650, 650), kBlue) << i;
    }
}

// Toasts sit over the scene on a dark band centred near the bottom, in white, newest lowest.
TEST_F(RendererTest, ToastsAreWhiteOnADarkBandNearTheBottom) {
    testing::ScopedFontPaths bitmapFace(testing::kNoFonts);  // exact cells: 18 x 24 at size 24
    TestSurface target(1280, 720);
    auto scene = Scene::create();
    addFlatTexture("red", 1280, 720, kRed);
    scene->addChild(image("red", {0, 0}));
    const auto isBand = [&](int x, int y) {
        const uint32_t c = target.at(x, y);
        return (c >> 16) < 100 && ((c >> 8) & 0xFF) < 60 && (c & 0xFF) < 60;
    };

    // "Toast": 5 cells, 90 x 24 units, padded to a band of 146 x 48 whose bottom is 72 units
    // up: target x 567..713, y 600..648.
    target.draw(*scene);
    target.renderer().drawToasts({{"Toast", 1.0f, 0}}, Director::instance());
    EXPECT_TRUE(isBand(640, 603)) << std::hex << target.at(640, 603);
    EXPECT_TRUE(isBand(572, 624));
    EXPECT_TRUE(isBand(708, 624));
    for (auto [x, y] : {std::pair{640, 652}, {640, 595}, {560, 624}, {720, 624}}) {
        EXPECT_EQ(target.at(x, y), kRed) << x << "," << y;
    }
    const LitCount white = countLit(target, 595, 612, 685, 636, kWhite);
    EXPECT_GT(white.inside, 50);
    EXPECT_EQ(white.outside, 0);
    EXPECT_EQ(target.at(640, 566), kRed);

    // A second, older toast stacks above with a gap: y 542..590.
    target.draw(*scene);
    target.renderer().drawToasts({{"Older", 1.0f, 1}, {"Toast", 1.0f, 0}}, Director::instance());
    EXPECT_TRUE(isBand(640, 566));
    EXPECT_TRUE(isBand(640, 603));
    EXPECT_EQ(target.at(640, 595), kRed);

    // Fully faded: nothing shows.
    target.draw(*scene);
    target.renderer().drawToasts({{"Toast", 0.0f, 0}}, Director::instance());
    EXPECT_EQ(target.at(640, 603), kRed);
    EXPECT_EQ(countLit(target, 0, 0, 1280, 720, kWhite).inside, 0);
}

}  // namespace
}  // namespace engine
