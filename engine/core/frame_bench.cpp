// One engine frame of a busy screen: 2,000 nodes, 500 of them running actions (the goal is
// 500 us or less a frame).

#include <benchmark/benchmark.h>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/widgets/button.h"
#include "engine/widgets/sprite.h"

namespace engine {
namespace {

// Panels count as nodes, the scene does not: 2,000 nodes make 20 panels of 99 children each.
// Actions go to the first children made, so 500 of them fill five panels (495) and reach five
// children of the sixth.
void buildBusyScene(int nodes, int animated) {
    Director::instance().resetForTesting();
    auto scene = Scene::create();
    Director::instance().runWithScene(scene);
    int made = 0;
    int running = 0;
    while (made < nodes) {
        auto panel = ui::Layout::create();
        scene->addChild(panel);
        ++made;
        for (int i = 0; i < 99 && made < nodes; ++i, ++made) {
            std::shared_ptr<Node> child;
            if (i % 2 == 0) {
                child = Sprite::create("card.png");
            } else {
                child = ui::Button::create("button.png");
            }
            child->setPosition(static_cast<float>(i * 10), static_cast<float>(made % 720));
            panel->addChild(child);
            if (running < animated) {
                // Kinds of work a table does: slides, fades and pulses, none ever finishing.
                std::shared_ptr<FiniteTimeAction> round;
                // Deals the three kinds out in turn: 500 actions give 167 slides, 167 fades and
                // 166 pulses.
                switch (running % 3) {
                    case 0:
                        // The second move undoes the first, so a node does not drift however many
                        // rounds run.
                        round = Sequence::create(
                            {MoveBy::create(0.5f, {30, 0}), MoveBy::create(0.5f, {-30, 0})});
                        break;
                    case 1:
                        round =
                            Sequence::create({FadeTo::create(0.4f, 60), FadeTo::create(0.4f, 255)});
                        break;
                    default:
                        round = Spawn::create(
                            {ScaleTo::create(0.3f, 1.2f), RotateBy::create(0.3f, 30)});
                        break;
                }
                // Endless repetition keeps the load the same from the first measured frame to the
                // last.
                child->runAction(RepeatForever::create(round));
                ++running;
            }
        }
    }
}

void BM_FrameWithRunningActions(benchmark::State& state) {
    // Built outside the timed loop, so creating the nodes is not measured.
    buildBusyScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        // A fixed step, so that a slow machine does not feed longer frames into the actions.
        Director::instance().advance(1.0f / 60);
    }
    state.SetLabel(std::to_string(state.range(0)) + " nodes, " + std::to_string(state.range(1)) +
                   " actions");
    Director::instance().resetForTesting();
}
BENCHMARK(BM_FrameWithRunningActions)->Args({2000, 500})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
