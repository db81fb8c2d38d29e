// Visiting and drawing a busy screen: 2,000 nodes of sprites (sheet frames and loose
// pictures), texts, titled buttons and picture views, nested in panels three deep, every node
// visible. The draw-list build is the tree walk alone (goal: under 1 ms a frame); the full
// frame adds the copies onto a 1280 x 720 software target.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/text.h"
#include "engine/widgets/widget.h"
#include "engine/window/test_surface.h"

namespace engine {
namespace {

constexpr int kTexts = 40;  // a screen repeats its labels: seat names, money, buttons

// Must run before the first draw: a name found in neither cache is tried as a file and then
// remembered as missing. The frame names here have to match the ones makeLeaf() builds.
void addPictures() {
    const TexturePtr sheet = testing::addFlatTexture("sheet.png", 512, 512, 0x336699);
    for (int i = 0; i < 52; ++i) {
        // Eight 60-pixel cards to a row at a 64-pixel pitch. The last, i = 51, is column 3, row 6,
        // so it starts at (192, 384) and ends at (252, 444), inside the 512 x 512 sheet.
        const PixelRect rect{(i % 8) * 64, (i / 8) * 64, 60, 60};
        SpriteFrameCache::instance().addSpriteFrame(
            SpriteFrame::create("card_" + std::to_string(i) + ".png", sheet, rect),
            "card_" + std::to_string(i) + ".png");
    }
    testing::addFlatTexture("button.png", 120, 40, 0x446688);
    testing::addFlatTexture("chip.png", 32, 32, 0xCC9933);
    testing::addFlatTexture("avatar.png", 64, 64, 0x888888);
}

// The result depends on i alone, so each run draws the same tree.
std::shared_ptr<Node> makeLeaf(int i) {
    std::shared_ptr<Node> node;
    switch (i % 5) {
        case 0:
            // 5 and 52 share no factor, so the multiples of 5 that arrive here work through all 52
            // cards.
            node = Sprite::createWithSpriteFrameName("card_" + std::to_string(i % 52) + ".png");
            break;
        case 1:
            node = Sprite::create("chip.png");
            break;
        case 2:
            // Only i = 2, 7, 12 and so on get here, and 40 is a multiple of 5, so i % kTexts takes
            // eight values (2 to 37) and the texts repeat.
            node = ui::Text::create("Seat " + std::to_string(i % kTexts) + " 1,250,000", "", 18);
            break;
        case 3: {
            auto button = ui::Button::create("button.png");
            button->setTitleText(i % 2 ? "Call" : "Fold");
            button->setTitleFontSize(20);
            node = button;
            break;
        }
        default:
            node = ui::ImageView::create("avatar.png");
            break;
    }
    // Scatters the leaves without random numbers: i = 100 lands at (100, 540) in its group.
    node->setPosition(static_cast<float>((i * 37) % 1200), static_cast<float>((i * 53) % 680));
    // 7 shares no factor with 5, so the turned leaves include every kind.
    if (i % 7 == 0) {
        node->setRotation(15);
    }
    return node;
}

// Panels of panels of leaves: 10 screens x 4 groups x (1 + 48 leaves), plus the panels.
std::shared_ptr<Scene> buildTree(int nodes) {
    auto scene = Scene::create();
    int made = 0;
    // A full screen counts 1 + 4 x 49 = 197 nodes. For 2,000, ten of them make 1,970, and an
    // eleventh holds the last 30: itself, one group and 28 leaves. The scene is not counted.
    while (made < nodes) {
        auto screen = ui::Layout::create();
        screen->setContentSize({1280, 720});
        scene->addChild(screen);
        ++made;
        for (int g = 0; g < 4 && made < nodes; ++g) {
            auto group = ui::Layout::create();
            group->setContentSize({300, 200});
            group->setPosition(static_cast<float>(g * 310), 20);
            if (g % 2 == 0) {
                group->setBackGroundColor({20, 40, 30});
            }
            screen->addChild(group);
            ++made;
            for (int leaf = 0; leaf < 48 && made < nodes; ++leaf, ++made) {
                group->addChild(makeLeaf(made));
            }
        }
    }
    return scene;
}

// Resets the global director and caches on both construction and destruction, so only one may be
// alive at a time.
class DrawBench {
public:
    explicit DrawBench(int nodes) : surface_(1280, 720) {
        Director::instance().resetForTesting();
        SpriteFrameCache::instance().resetForTesting();
        TextureCache::instance().resetForTesting();
        Director::instance().setFrameSize(1280, 720);
        Director::instance().setDesignResolution(1280, 720, ResolutionPolicy::SHOW_ALL);
        addPictures();
        scene_ = buildTree(nodes);
        // Keeps the uploads out of the timed loops.
        surface_.draw(*scene_);  // uploads every picture and text once
    }
    ~DrawBench() {
        // The tree goes before the caches and the director it was built with; surface_, declared
        // first, is destroyed last.
        scene_.reset();
        SpriteFrameCache::instance().resetForTesting();
        TextureCache::instance().resetForTesting();
        Director::instance().resetForTesting();
    }
    bool ok() const { return surface_.ok(); }
    testing::TestSurface& surface() { return surface_; }
    const Scene& scene() const { return *scene_; }

private:
    testing::TestSurface surface_;
    std::shared_ptr<Scene> scene_;
};

void BM_DrawListBuild(benchmark::State& state) {
    DrawBench bench(static_cast<int>(state.range(0)));
    if (!bench.ok()) {
        state.SkipWithError("no software renderer");
        // SkipWithError() does not leave the function, so the return is needed.
        return;
    }
    size_t commands = 0;
    for (auto _ : state) {
        commands =
            bench.surface().renderer().buildDrawList(bench.scene(), Director::instance()).size();
        // Keeps the compiler from dropping the result as unused.
        benchmark::DoNotOptimize(commands);
    }
    state.SetLabel(std::to_string(state.range(0)) + " nodes, " + std::to_string(commands) +
                   " draw commands");
}
// The argument is the node count, read back through state.range(0).
BENCHMARK(BM_DrawListBuild)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_DrawFrameSoftware(benchmark::State& state) {
    DrawBench bench(static_cast<int>(state.range(0)));
    if (!bench.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    for (auto _ : state) {
        bench.surface().draw(bench.scene());
    }
    state.SetLabel(std::to_string(state.range(0)) + " nodes, 1280 x 720 software target");
}
BENCHMARK(BM_DrawFrameSoftware)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
