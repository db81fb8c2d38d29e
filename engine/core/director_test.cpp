/*
 * Steps the engine frame by frame through Director::advance and checks what a frame runs, in which
 * order, and what stops it. The tests share the Director and MainQueue singletons and the running
 * `scene` of the fixture, so nodes added to that scene tick on the next advance. Callbacks write
 * to locals captured by reference, which the assertions read once the frame has returned. Other
 * cases cover the fit of the design area to the window, scene changes, the real-time loop, reset,
 * and posting from a second thread.
 */
#include "engine/core/director.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/base/main_queue.h"
#include "engine/core/actions.h"
#include "engine/core/running_scene_test_fixture.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

using DirectorTest = RunningSceneTest;

// Writes its updates to a string the test owns. The pointer is not owning, so the string must
// outlive the node's last update.
struct Recorder : Node {
    explicit Recorder(std::string* log) : log(log) {}
    void update(float) override { *log += "update "; }
    std::string* log;
};

TEST_F(DirectorTest, AFrameRunsTheQueueThenUpdatesThenActions) {
    std::string log;
    auto node = std::make_shared<Recorder>(&log);
    scene->addChild(node);
    node->scheduleUpdate();
    // Set up before the queued work yet expected last: the order comes from the phases of a frame,
    // not from the order of registration.
    node->runAction(CallFunc::create([&] { log += "action "; }));
    runOnMainThread([&] { log += "queue1 "; });
    runOnMainThread([&] {
        log += "queue2 ";
        runOnMainThread([&] { log += "later "; });  // posted while draining: next frame
    });

    EXPECT_TRUE(Director::instance().advance(1.0f / 60));
    EXPECT_EQ(log, "queue1 queue2 update action ");
    // The CallFunc finished in the first frame, so the second adds just the postponed "later" and
    // another update.
    Director::instance().advance(1.0f / 60);
    EXPECT_EQ(log, "queue1 queue2 update action later update ");
    EXPECT_EQ(Director::instance().frameCount(), 2u);
}

TEST_F(DirectorTest, StoppedAnimationRunsNothingUntilStartedAgain) {
    std::string log;
    auto node = std::make_shared<Recorder>(&log);
    scene->addChild(node);
    node->scheduleUpdate();
    // Moves 10 units in 0.2 s, so a single frame of 0.1 s covers half the way.
    node->runAction(MoveBy::create(0.2f, {10, 0}));
    int timer = 0;
    node->schedule([&](float) { ++timer; }, 0.0f, "t");
    bool queued = false;

    Director::instance().stopAnimation();
    runOnMainThread([&] { queued = true; });
    EXPECT_FALSE(Director::instance().isAnimating());
    // A stopped director reports false and drops this 0.1 s.
    EXPECT_FALSE(Director::instance().advance(0.1f));
    EXPECT_EQ(log, "");
    EXPECT_EQ(timer, 0);
    EXPECT_FALSE(queued);
    EXPECT_EQ(node->getPositionX(), 0);

    Director::instance().startAnimation();
    EXPECT_TRUE(Director::instance().advance(0.1f));
    EXPECT_EQ(log, "update ");
    EXPECT_EQ(timer, 1);
    EXPECT_TRUE(queued);
    // 5, not 10: the time that passed while stopped is not caught up on.
    EXPECT_FLOAT_EQ(node->getPositionX(), 5);
}

// The smaller of the two axis ratios becomes the scale and the leftover is split evenly. For 1024
// x 768: min(1024 / 1280, 768 / 720) = 0.8, height 720 * 0.8 = 576, border (768 - 576) / 2 = 96.
TEST_F(DirectorTest, ShowAllScalesUniformlyAndCentresWithBorders) {
    struct Case {
        float frameW, frameH, scale;
        Rect viewport;
    };
    const Case cases[] = {
        {1280, 720, 1, {0, 0, 1280, 720}},
        {1920, 1080, 1.5f, {0, 0, 1920, 1080}},
        {1024, 768, 0.8f, {0, 96, 1024, 576}},     // 4:3: borders top and bottom
        {2560, 1080, 1.5f, {320, 0, 1920, 1080}},  // wide: borders left and right
    };
    Director& d = Director::instance();
    for (const Case& c : cases) {
        d.setDesignResolution(1280, 720, ResolutionPolicy::SHOW_ALL);
        d.setFrameSize(c.frameW, c.frameH);
        EXPECT_FLOAT_EQ(d.getScaleX(), c.scale) << c.frameW;
        EXPECT_FLOAT_EQ(d.getScaleY(), c.scale) << c.frameW;
        EXPECT_EQ(d.getViewport(), c.viewport) << c.frameW;
        EXPECT_EQ(d.getVisibleSize(), Size(1280, 720));
        // Borders come off before the scale is undone: at 1024 x 768 the centre (512, 384) gives
        // 512 / 0.8 = 640 and (384 - 96) / 0.8 = 360.
        const Vec2 centre = d.convertWindowToDesign({c.frameW / 2, c.frameH / 2});
        EXPECT_NEAR(centre.x, 640, 1e-3);
        EXPECT_NEAR(centre.y, 360, 1e-3);
    }
    d.setFrameSize(0, 100);  // ignored
    // The size from the last case stays in force.
    EXPECT_EQ(d.getFrameSize(), Size(2560, 1080));
}

TEST_F(DirectorTest, ReplacingTheSceneWaitsForTheNextFrame) {
    auto next = Scene::create();
    auto child = Node::create();
    next->addChild(child);
    Director::instance().replaceScene(next);
    // The old scene stays current until a frame begins, so code running in it can finish its work.
    EXPECT_EQ(Director::instance().runningScene(), scene);
    Director::instance().advance(0.01f);
    EXPECT_EQ(Director::instance().runningScene(), next);
    // The child was added while its scene was not running; it enters along with the scene.
    EXPECT_TRUE(child->isRunning());
    EXPECT_FALSE(scene->isRunning());
}

TEST_F(DirectorTest, TheRealTimeLoopRunsFramesUntilEnd) {
    Director& d = Director::instance();
    d.setAnimationInterval(1.0f / 120);
    int frames = 0;
    scene->schedule(
        [&](float) {
            // With interval 0 the timer fires once a frame, so a count still at 3 after mainLoop
            // returns shows that no frame followed end().
            if (++frames == 3) {
                d.end();
            }
        },
        0.0f, "count");
    d.mainLoop();
    EXPECT_TRUE(d.isEnded());
    EXPECT_EQ(frames, 3);
    EXPECT_FLOAT_EQ(d.getAnimationInterval(), 1.0f / 120);
}

TEST_F(DirectorTest, ResetClearsSceneQueueAndSchedules) {
    auto node = Node::create();
    scene->addChild(node);
    node->scheduleUpdate();
    node->runAction(MoveBy::create(1, {1, 1}));
    bool ran = false;
    runOnMainThread([&] { ran = true; });
    // Stopped and ended are both set here, so that the checks after the reset prove it undoes
    // them.
    Director::instance().stopAnimation();
    Director::instance().end();

    Director::instance().resetForTesting();
    EXPECT_EQ(Director::instance().runningScene(), nullptr);
    EXPECT_EQ(Director::instance().scheduler().updateCount(), 0u);
    EXPECT_EQ(Director::instance().actionManager().targetCount(), 0u);
    EXPECT_EQ(MainQueue::instance().pending(), 0u);
    EXPECT_TRUE(Director::instance().isAnimating());
    EXPECT_FALSE(Director::instance().isEnded());
    // Runs a frame to show that the posted work was dropped, not merely put off.
    Director::instance().advance(0.1f);
    EXPECT_FALSE(ran);
}

TEST_F(DirectorTest, WorkPostedFromAnotherThreadRunsOnTheNextFrameInOrder) {
    std::vector<int> seen;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i) {
            // `i` is captured by value because the callback runs after the loop has moved on.
            runOnMainThread([&seen, i] { seen.push_back(i); });
        }
    });
    // Joining first guarantees that the 100 posts are in the queue before the frame drains it;
    // `seen` is then touched by the main thread alone.
    poster.join();
    Director::instance().advance(0.01f);
    // An ASSERT, since the loop below would index past the end of a shorter vector.
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(seen[static_cast<size_t>(i)], i);
    }
}

}  // namespace
}  // namespace engine
