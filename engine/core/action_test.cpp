/*
 * Checks actions end to end by advancing the real director with fixed time steps, so no test
 * depends on the clock. The fixture puts one node in the running scene; a test starts actions on
 * it, runs a number of frames and reads the node's properties or a callback's counter. Exact
 * comparisons are used where an action must land precisely on its goal, and tolerant ones for
 * values in between.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/running_scene_test_fixture.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

class ActionTest : public RunningSceneTest {
protected:
    void SetUp() override {
        // Must come first, because scene is used just below.
        RunningSceneTest::SetUp();
        node = Node::create();
        scene->addChild(node);
    }

    // Each pass is one whole director frame: scene switch, queue, scheduler, then actions.
    void frames(int count, float dt) {
        for (int i = 0; i < count; ++i) {
            Director::instance().advance(dt);
        }
    }

    std::shared_ptr<Node> node;
};

TEST_F(ActionTest, AMoveFinishesExactlyAfterFramesSummingToItsDuration) {
    node->setPosition(3, 7);
    // End values without an exact float form, so a result reached by adding up steps would
    // probably miss the equality check below.
    auto move = node->runAction(MoveTo::create(0.3f, {100.3f, -42.7f}));
    frames(2, 0.1f);
    EXPECT_FALSE(move->isDone());
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frames(1, 0.1f);  // 3 x 0.1f is a hair under 0.3f in float
    EXPECT_EQ(node->getPosition(), Vec2(100.3f, -42.7f));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, IntervalActionsReachTheirExactTargets) {
    struct Case {
        const char* what;
        std::shared_ptr<FiniteTimeAction> action;
        std::function<bool(const Node&)> atTarget;
    };
    // The expected values assume the starting state set in the loop: MoveBy goes from (10, 20) to
    // (10.1, 20.2). RotateTo must report 370 itself, not the equivalent 10.
    const Case cases[] = {
        {"MoveBy", MoveBy::create(0.5f, {0.1f, 0.2f}),
         [](const Node& n) { return n.getPosition() == Vec2(10.1f, 20.2f); }},
        {"FadeTo", FadeTo::create(0.5f, 17), [](const Node& n) { return n.getOpacity() == 17; }},
        {"FadeOut", FadeOut::create(0.5f), [](const Node& n) { return n.getOpacity() == 0; }},
        {"RotateTo", RotateTo::create(0.5f, 370.0f),
         [](const Node& n) { return n.getRotation() == 370.0f; }},
        {"ScaleTo", ScaleTo::create(0.5f, 0.3f, 1.7f),
         [](const Node& n) { return n.getScaleX() == 0.3f && n.getScaleY() == 1.7f; }},
        {"Bounce", EaseBounceOut::create(MoveTo::create(0.5f, {77.7f, 1.1f})),
         [](const Node& n) { return n.getPosition() == Vec2(77.7f, 1.1f); }},
        {"Place", Place::create({5, 6}),
         [](const Node& n) { return n.getPosition() == Vec2(5, 6); }},
        {"Hide", Hide::create(), [](const Node& n) { return !n.isVisible(); }},
    };
    for (const Case& c : cases) {
        // Every case shares one node, so whatever the previous case changed is reset first.
        node->setPosition(10, 20);
        node->setOpacity(200);
        node->setRotation(0);
        node->setScale(1);
        node->setVisible(true);
        node->runAction(c.action);
        // Seven steps of 1/14 s add up to the 0.5 s duration, give or take float rounding.
        frames(7, 1.0f / 14);
        EXPECT_TRUE(c.atTarget(*node)) << c.what;
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << c.what;
    }
}

TEST_F(ActionTest, RotateToTurnsTheShortWay) {
    node->setRotation(350);
    node->runAction(RotateTo::create(1.0f, 10));
    // Half of the +20 turn from 350 gives 360.
    frames(1, 0.5f);
    EXPECT_FLOAT_EQ(node->getRotation(), 360);  // through 0, not back through 180
}

TEST_F(ActionTest, BounceOutStaysWithinRangeAndEndsAtOne) {
    struct Case {
        float t, expected;
    };
    // Inputs outside 0 to 1 must be held to the ends: -0.5 gives 0 and 2 gives 1.
    const Case cases[] = {{0, 0}, {1, 1}, {-0.5f, 0}, {2, 1}, {0.5f, 0.765625f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(EaseBounceOut::bounceOut(c.t), c.expected) << c.t;
    }
    // Sweeps the curve in steps of 0.01 to catch a bounce that leaves the range between the points
    // checked above.
    for (float t = 0; t <= 1.0f; t += 0.01f) {
        const float v = EaseBounceOut::bounceOut(t);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
}

TEST_F(ActionTest, ASequenceRunsItsStepsInOrderCarryingLeftoverTime) {
    std::string log;
    node->runAction(Sequence::create({
        CallFunc::create([&] { log += "a"; }),
        MoveBy::create(0.1f, {10, 0}),
        CallFunc::create([&] { log += "b"; }),
        MoveBy::create(0.2f, {0, 10}),
        CallFunc::create([&] { log += "c"; }),
    }));
    EXPECT_EQ(log, "");  // nothing happens before the first frame
    // The first move uses 0.1 s of this frame. The remaining 0.05 s is a quarter of the second
    // move's 0.2 s, hence 2.5 of its 10 units.
    frames(1, 0.15f);
    EXPECT_EQ(log, "ab");
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);
    EXPECT_NEAR(node->getPositionY(), 2.5f, 1e-4);  // 0.05 s of the second move already ran
    frames(1, 0.15f);                               // 0.3 s in all
    EXPECT_EQ(log, "abc");
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The durations and the frame steps are rounded separately in float, yet the callback must come on
// the third frame, neither earlier nor one frame late.
TEST_F(ActionTest, ASequenceOfPointOneAndPointTwoEndsAfterThreeTenthFrames) {
    bool done = false;
    node->runAction(Sequence::create({DelayTime::create(0.1f), DelayTime::create(0.2f),
                                      CallFunc::create([&] { done = true; })}));
    frames(2, 0.1f);
    EXPECT_FALSE(done);
    frames(1, 0.1f);
    EXPECT_TRUE(done);
}

TEST_F(ActionTest, RunTogetherFinishesWithItsLongestChild) {
    bool after = false;
    node->runAction(Sequence::create({
        Spawn::create({MoveTo::create(0.1f, {10, 0}), FadeTo::create(0.4f, 0)}),
        CallFunc::create([&] { after = true; }),
    }));
    // After 0.2 s the 0.1 s move is over but the 0.4 s fade is only halfway, so the step after the
    // group must still wait.
    frames(2, 0.1f);
    EXPECT_EQ(node->getPosition(), Vec2(10, 0));  // the short one is done
    EXPECT_FALSE(after);
    frames(2, 0.1f);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_TRUE(after);
}

TEST_F(ActionTest, RemoveSelfDetachesTheNodeAtItsTurnAndStopsTheRest) {
    // A weak pointer lets the test see the node's destruction without keeping it alive.
    std::weak_ptr<Node> watch = node;
    bool ranAfter = false;
    node->runAction(Sequence::create({DelayTime::create(0.2f), RemoveSelf::create(),
                                      CallFunc::create([&] { ranAfter = true; })}));
    node.reset();  // only the scene holds it now
    frames(1, 0.1f);
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    frames(1, 0.1f);
    // The hold that the action manager takes on the node ends within the tick, so the node is
    // already gone when the frame returns.
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_FALSE(ranAfter);
}

TEST_F(ActionTest, RemoveSelfWithoutCleanupLetsTheSequenceGoOn) {
    bool ranAfter = false;
    auto keep = node;
    node->runAction(Sequence::create({RemoveSelf::create(false), DelayTime::create(0.1f),
                                      CallFunc::create([&] { ranAfter = true; })}));
    // Detaches the node and, with no clean-up, leaves the sequence in place with its delay
    // unfinished.
    frames(1, 0.05f);
    EXPECT_EQ(keep->getParent(), nullptr);
    frames(1, 0.1f);
    EXPECT_FALSE(ranAfter);  // off screen, so waiting
    scene->addChild(keep);
    // Back in the running scene, 0.1 s is enough to finish the delay and reach the callback.
    frames(1, 0.1f);
    EXPECT_TRUE(ranAfter);
}

TEST_F(ActionTest, RepeatsRunTheirCountAndForeverRunsUntilStopped) {
    int count = 0;
    node->runAction(Repeat::create(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++count; })}), 3));
    // Ten frames would allow ten rounds, so a count of 3 shows that the repeat stops by itself.
    frames(10, 0.1f);
    EXPECT_EQ(count, 3);

    int forever = 0;
    auto action = RepeatForever::create(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++forever; })}));
    // The tag is how the action is found and stopped further down.
    action->setTag(5);
    node->runAction(action);
    frames(5, 0.1f);
    EXPECT_EQ(forever, 5);
    EXPECT_EQ(node->getActionByTag(5), action);
    node->stopActionByTag(5);
    // Five more frames must leave the counter at 5.
    frames(5, 0.1f);
    EXPECT_EQ(forever, 5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ActionsWaitWhileTheNodeIsPausedOrOffScreen) {
    // Never added to the scene, so its action is held but not stepped.
    auto loose = Node::create();
    loose->runAction(MoveBy::create(0.2f, {10, 0}));
    frames(3, 0.1f);
    EXPECT_EQ(loose->getPositionX(), 0);

    node->runAction(MoveBy::create(0.2f, {10, 0}));
    node->pause();
    frames(3, 0.1f);
    EXPECT_EQ(node->getPositionX(), 0);
    node->resume();
    // The 0.3 s spent paused is not made up: one 0.1 s frame covers half of the 0.2 s move, so x
    // is 5.
    frames(1, 0.1f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 5);
}

TEST_F(ActionTest, ACallbackMayStopAllActionsOfItsNode) {
    int later = 0;
    // Stops everything while this very sequence is being stepped, so neither its own next callback
    // nor the other sequence may run.
    node->runAction(Sequence::create(
        {CallFunc::create([&] { node->stopAllActions(); }), CallFunc::create([&] { ++later; })}));
    node->runAction(
        Sequence::create({DelayTime::create(0.2f), CallFunc::create([&] { ++later; })}));
    // 0.3 s would be enough for the second sequence's 0.2 s delay had it survived.
    frames(3, 0.1f);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ProgressToMovesAProgressTimer) {
    auto timer = ProgressTimer::create("ring.png");
    scene->addChild(timer);
    timer->setPercentage(100);
    timer->runAction(ProgressTo::create(0.4f, 0));
    frames(2, 0.1f);
    // Half of 0.4 s takes the percentage from 100 to 50.
    EXPECT_FLOAT_EQ(timer->getPercentage(), 50);
    frames(2, 0.1f);
    EXPECT_EQ(timer->getPercentage(), 0);
    timer->runAction(ProgressFromTo::create(0.2f, 20, 250));  // clamped to 100
    frames(2, 0.1f);
    EXPECT_EQ(timer->getPercentage(), 100);
}

TEST_F(ActionTest, AClonedActionRunsOnAnotherNodeIndependently) {
    auto other = Node::create();
    scene->addChild(other);
    auto move = Sequence::create({MoveBy::create(0.2f, {10, 0}), MoveBy::create(0.2f, {0, 10})});
    node->runAction(move);
    frames(2, 0.1f);
    // Cloned when the first move is done: the copy must start from the first step, so after two
    // frames it stands at (10, 0) while the original has reached (10, 10).
    other->runAction(move->clone());
    EXPECT_EQ(node->runAction(move), nullptr);  // already running
    frames(2, 0.1f);
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));
    EXPECT_EQ(other->getPosition(), Vec2(10, 0));
}

}  // namespace
}  // namespace engine
