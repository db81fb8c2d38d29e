/*
 * Tests playback against the sample dialog, loaded from disk and run in a live scene, and against
 * a small timeline built in code. The fixture attaches the timeline to the layout's root, counts
 * range ends and collects event keys; the tests then move the director's clock by exact frame
 * times and compare frame numbers, node state and callbacks. Playing a range shows its first frame
 * without any clock step, so advancing n frames lands n frames after the start.
 */
#include "engine/layout/timeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/action_interval.h"
#include "engine/core/director.h"
#include "engine/core/running_scene_test_fixture.h"
#include "engine/core/scene.h"
#include "engine/layout/layout_loader.h"
#include "engine/widgets/sprite.h"

namespace engine {
namespace {

const std::string kDialog = std::string(PELORA_RESOURCE_DIR) + "/test-layouts/Sample/Dialog.csb";

// The sample dialog's timeline runs at 30 frames per second; its "effect" sprite moves from
// (0, 0) at frame 0 to (100, 50) at frame 10, shows from frame 0 and hides at frame 10.
class TimelineTest : public RunningSceneTest {
protected:
    void SetUp() override {
        RunningSceneTest::SetUp();
        LoadedLayout layout = LayoutLoader::loadWithTimeline(kDialog);
        // A fatal assertion here ends the setup before the null pointers below could be used.
        ASSERT_TRUE(layout.root && layout.timeline);
        root = layout.root;
        timeline = layout.timeline;
        scene->addChild(root);
        root->runAction(timeline);
        effect = root->findAs<Sprite>("effect");
        ASSERT_TRUE(effect);
        timeline->setLastFrameCallback([this] { ++ends; });
        timeline->setFrameEventCallback([this](const std::string& key) { events.push_back(key); });
    }

    // Each advance equals one frame of the sample's timeline, so count is also the number of
    // frames it moves while playing.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            Director::instance().advance(1.0f / 30);
        }
    }

    std::shared_ptr<Node> root;
    std::shared_ptr<Timeline> timeline;
    std::shared_ptr<Sprite> effect;
    int ends = 0;
    std::vector<std::string> events;
};

TEST_F(TimelineTest, PlayingARangeOnceShowsEachFrameAndEndsOnItsLastFrame) {
    ASSERT_TRUE(timeline->play("win_1", false));
    EXPECT_TRUE(effect->isVisible());  // frame 0 shows at once
    EXPECT_EQ(effect->getPosition(), Vec2(0, 0));
    EXPECT_EQ(effect->getPictureName(), "win_0.png");

    // Frame 5 is halfway between the position keys at 0 and 10, which gives (50, 25).
    frames(5);
    EXPECT_EQ(timeline->getCurrentFrame(), 5);
    EXPECT_EQ(effect->getPosition(), Vec2(50, 25));
    EXPECT_EQ(effect->getPictureName(), "win_1.png");  // held from frame 4
    EXPECT_EQ(events, (std::vector<std::string>{"coins"}));

    // Frame 9 is the last one before the end, so no callback may have run yet.
    frames(4);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(timeline->isPlaying());
    // The tenth step shows frame 10: the end is counted, playback stops, and the frame's own
    // values and event are still applied.
    frames(1);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_FALSE(effect->isVisible());
    EXPECT_EQ(effect->getPosition(), Vec2(100, 50));
    EXPECT_EQ(effect->getScaleX(), 2);
    EXPECT_EQ(effect->getScaleY(), 3);
    EXPECT_EQ(events, (std::vector<std::string>{"coins", "end"}));

    frames(10);  // stays on the last frame
    EXPECT_EQ(timeline->getCurrentFrame(), 10);
    EXPECT_EQ(ends, 1);
}

TEST_F(TimelineTest, ALoopingRangeStartsOverAndReportsEachRound) {
    timeline->play("idle", true);  // frames 10..20: 11 frames a round
    // Ten steps lead from frame 10 to frame 20, where the first round is reported.
    frames(10);
    EXPECT_EQ(ends, 1);
    // The wrap takes a step of its own and shows frame 10 again without counting another end.
    frames(1);
    EXPECT_EQ(timeline->getCurrentFrame(), 10);
    frames(10);
    EXPECT_EQ(ends, 2);
    frames(4);  // 10 (start over), 11, 12, 13
    EXPECT_EQ(timeline->getCurrentFrame(), 13);
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_TRUE(timeline->isLooping());
}

TEST_F(TimelineTest, GoingToAFrameAndPausingAppliesItsInterpolatedValues) {
    timeline->gotoFrameAndPause(10);
    EXPECT_FALSE(timeline->isPlaying());
    // The exact midpoint is 127.5, and opacity is rounded to the nearest whole number.
    EXPECT_EQ(effect->getOpacity(), 128);  // halfway from 0 at frame 5 to 255 at frame 15
    EXPECT_FLOAT_EQ(effect->getRotation(), 45);
    EXPECT_EQ(effect->getPictureName(), "win_2.png");
    // Time passes, but a paused timeline neither moves nor reports an end.
    frames(5);
    EXPECT_EQ(timeline->getCurrentFrame(), 10);
    EXPECT_EQ(ends, 0);

    timeline->gotoFrameAndPause(0);  // before the opacity track's first key: its first value
    EXPECT_EQ(effect->getOpacity(), 0);
}

// A frame passes by a node whose only actions are paused timelines; another action on the
// same node still runs and ends, and the timeline goes on from its frame when resumed.
TEST_F(TimelineTest, APausedTimelineHoldsItsFrameBesideAnActionThatRunsAndEnds) {
    timeline->gotoFrameAndPause(5);
    frames(3);
    EXPECT_EQ(timeline->getCurrentFrame(), 5);
    EXPECT_EQ(effect->getPosition(), Vec2(50, 25));

    // The move lasts three frames of 1/30 second; the fourth step leaves room for rounding in the
    // summed time.
    root->runAction(MoveTo::create(0.1f, Vec2(7, 9)));
    frames(4);
    EXPECT_EQ(root->getPosition(), Vec2(7, 9));
    // The one action left is the paused timeline, which never counts as done and so stays on the
    // node.
    EXPECT_EQ(root->getNumberOfRunningActions(), 1u) << "the move ended and was dropped";
    EXPECT_EQ(timeline->getCurrentFrame(), 5);

    // Resuming works because gotoFrameAndPause marked the timeline as started. Two steps lead from
    // frame 5 to 7, with none of the paused time caught up.
    timeline->resume();
    frames(2);
    EXPECT_EQ(timeline->getCurrentFrame(), 7);
}

TEST_F(TimelineTest, RangeCallbacksCanChainTheNextRange) {
    std::string log;
    timeline->setAnimationEndCallback("win_1", [&] {
        log += "win ";
        // Starts a new range from inside the end callback of the old one, so step must not
        // overwrite the new playing state when the callback returns.
        timeline->play("idle", true);
    });
    timeline->setAnimationEndCallback("idle", [&] { log += "idle "; });
    timeline->play("win_1", false);
    frames(10);
    EXPECT_EQ(log, "win ");
    // Frame 10 is both the end of the first range and the start of the second; reaching it must
    // not report the second range's end.
    EXPECT_EQ(timeline->getCurrentFrame(), 10);
    frames(10);
    EXPECT_EQ(log, "win idle ");
}

TEST_F(TimelineTest, AnUnknownRangeIsRefused) {
    // The refusal comes before any state is touched, so the timeline stays idle.
    EXPECT_FALSE(timeline->play("win_9", false));
    EXPECT_FALSE(timeline->isPlaying());
}

TEST_F(TimelineTest, StoppingTheRootsActionsStopsTheTimelineSafely) {
    timeline->play("idle", true);
    frames(2);
    root->stopAllActions();
    frames(2);
    // Two steps from frame 10 gave 12; the two after the stop add nothing.
    EXPECT_EQ(timeline->getCurrentFrame(), 12);
    root->removeFromParent();
    // Drops the test's own references so that the following play runs without them. There is no
    // expectation after it: the test passes if these calls complete.
    root.reset();
    effect.reset();
    timeline->play("win_1", false);  // a timeline outliving its nodes does nothing
    frames(2);
}

TEST(TimelineFrameClockTest, SixtyFramesASecondStepOneFramePerSixtiethOfASecond) {
    // This test has no fixture, so it resets the shared director itself, before and after.
    Director::instance().resetForTesting();
    auto scene = Scene::create();
    Director::instance().runWithScene(scene);
    auto root = Node::create();
    scene->addChild(root);
    // With no tracks and no events, only the frame clock is under test.
    auto timeline = Timeline::create(60, 60, {{"all", {0, 60}}}, {}, {});
    root->runAction(timeline);
    int ends = 0;
    timeline->setLastFrameCallback([&] { ++ends; });
    timeline->play("all", false);
    for (int i = 1; i <= 59; ++i) {
        Director::instance().advance(1.0f / 60);
        // Checked at every step, so a frame that rounding makes early or late is caught where it
        // happens, not just in the final count.
        ASSERT_EQ(timeline->getCurrentFrame(), i);
    }
    EXPECT_EQ(ends, 0);
    Director::instance().advance(1.0f / 60);
    EXPECT_EQ(ends, 1);
    Director::instance().resetForTesting();
}

}  // namespace
}  // namespace engine
