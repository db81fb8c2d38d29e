/*
 * Checks who receives a touch and what they hear, by sending touches through the director's
 * dispatcher to a running scene. The buttons made by the fixture write their events into one log,
 * which the tests compare with the expected sequence and clear between steps. The result of tap
 * speaks only for the named node, while the log shows who was really reached, so a touch taken by
 * a covering node shows up as false together with that node's entries.
 */
#include "engine/input/touch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/running_scene_test_fixture.h"
#include "engine/core/scene.h"
#include "engine/input/touch_testing.h"
#include "engine/widgets/button.h"
#include "engine/widgets/clipping_node.h"
#include "engine/widgets/list_view.h"

namespace engine {
namespace {

using ui::Button;
using ui::TouchEventType;

// The button's listener captures the fixture, so buttons made here must not be touched after the
// test object is gone.
class TouchTest : public RunningSceneTest {
protected:
    // A 100 x 50 button centred at (x, y), recording its events into `log` as "<name>:<event>".
    std::shared_ptr<Button> button(Node& parent, const std::string& name, float x, float y,
                                   int z = 0) {
        // Centred at (200, 200), such a button covers x 150..250 and y 175..225; the coordinates
        // in the tests below are chosen against that.
        auto b = Button::create();
        b->setContentSize({100, 50});
        b->setPosition(x, y);
        b->addTouchEventListener([this, name](Node*, TouchEventType type) {
            static const char* names[] = {"began", "moved", "ended", "cancelled"};
            // Indexes by the enum's value, so the names must stay in the order of TouchEventType.
            log.push_back(name + ":" + names[static_cast<int>(type)]);
        });
        parent.addChild(b, z, name);
        return b;
    }

    TouchDispatcher& dispatcher() { return Director::instance().touchDispatcher(); }

    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// All three buttons share one spot. The z of 5 beats the order of adding, and among equal z the
// one added last wins.
TEST_F(TouchTest, TheTopmostWidgetInDrawingOrderTakesTheTouch) {
    button(*scene, "high", 200, 200, 5);
    button(*scene, "first", 200, 200);
    button(*scene, "second", 200, 200);
    EXPECT_TRUE(testing::tap(*scene, "high"));
    EXPECT_EQ(log, (Log{"high:began", "high:ended"}));

    log.clear();
    scene->getChildByName("high")->setVisible(false);
    EXPECT_FALSE(testing::tap(*scene, "first"));  // "second" was added later: it covers "first"
    EXPECT_EQ(log, (Log{"second:began", "second:ended"}));
}

TEST_F(TouchTest, WidgetsThatCannotReceiveGetNothing) {
    // Each case spoils a working button in one way. The name is printed with a failure, since all
    // cases share the same assertions.
    struct Case {
        const char* what;
        std::function<void(Node& panel, Button& b)> spoil;
    };
    const Case cases[] = {
        {"hidden", [](Node&, Button& b) { b.setVisible(false); }},
        {"hidden ancestor", [](Node& panel, Button&) { panel.setVisible(false); }},
        {"disabled", [](Node&, Button& b) { b.setEnabled(false); }},
        {"disabled widget ancestor",
         [](Node& panel, Button&) { static_cast<ui::Widget&>(panel).setEnabled(false); }},
        {"not touchable", [](Node&, Button& b) { b.setTouchEnabled(false); }},
        {"paused",
         [](Node&, Button& b) {
             Director::instance().touchDispatcher().pauseEventListenersForTarget(&b);
         }},
        {"paused ancestor (recursive)",
         [](Node& panel, Button&) {
             Director::instance().touchDispatcher().pauseEventListenersForTarget(&panel, true);
         }},
    };
    for (const Case& c : cases) {
        // A fresh tree for each case, so a pause or a disabled panel does not carry over into the
        // next.
        scene->removeAllChildren();
        log.clear();
        auto panel = ui::Layout::create();
        panel->setContentSize({1280, 720});
        scene->addChild(panel, 0, "bg");
        auto b = button(*panel, "ok", 640, 360);
        // Proves that the button works before it is spoiled; otherwise the expected failure below
        // could have another cause.
        ASSERT_TRUE(testing::tap(*scene, "bg/ok")) << c.what;
        log.clear();
        c.spoil(*panel, *b);
        EXPECT_FALSE(testing::tap(*scene, "bg/ok")) << c.what;
        EXPECT_TRUE(log.empty()) << c.what;
    }
}

TEST_F(TouchTest, ADimButtonStillAnswers) {
    auto b = button(*scene, "ok", 100, 100);
    // Brightness is only a matter of looks here: unlike setEnabled(false), it leaves the button
    // able to take touches.
    b->setBright(false);
    EXPECT_TRUE(testing::tap(*scene, "ok"));
}

TEST_F(TouchTest, PausingASubtreeAndResumingRestoresEveryListener) {
    auto panel = Node::create();
    scene->addChild(panel, 0, "dialog");
    button(*panel, "a", 100, 100);
    // An unnamed plain node between panel and button: the recursive pause has to pass through it
    // to reach "b", and the path "dialog/b" finds the button through it.
    auto inner = Node::create();
    panel->addChild(inner);
    button(*inner, "b", 300, 100);
    auto outside = button(*scene, "c", 500, 100);

    dispatcher().pauseEventListenersForTarget(panel.get(), true);
    EXPECT_FALSE(testing::tap(*scene, "dialog/a"));
    EXPECT_FALSE(testing::tap(*scene, "dialog/b"));
    EXPECT_TRUE(testing::tap(*scene, "c"));

    dispatcher().resumeEventListenersForTarget(panel.get(), true);
    EXPECT_TRUE(testing::tap(*scene, "dialog/a"));
    EXPECT_TRUE(testing::tap(*scene, "dialog/b"));

    // Without recursion the buttons below keep listening, which shows that a pause is not
    // inherited from an ancestor.
    dispatcher().pauseEventListenersForTarget(panel.get(), false);  // the panel only
    EXPECT_TRUE(testing::tap(*scene, "dialog/a"));
}

// A resume stops walking once no node anywhere is paused, so the count of paused nodes must
// stay exact through nodes that are dropped or copied while paused.
TEST_F(TouchTest, AResumeLiftsEveryPausedNodeWhateverWasDroppedOrCopiedMeanwhile) {
    auto left = Node::create();
    scene->addChild(left, 0, "left");
    button(*left, "a", 100, 100);
    auto dropped = button(*left, "dropped", 100, 300);
    auto right = Node::create();
    scene->addChild(right, 0, "right");
    button(*right, "b", 500, 100);
    // Compared as a difference, so nodes paused elsewhere in the process do not disturb the
    // result.
    const size_t before = Node::countWithListenersPaused();

    dispatcher().pauseEventListenersForTarget(left.get(), true);
    dispatcher().pauseEventListenersForTarget(right.get(), true);
    // A copy of a paused button is a new widget: it starts listening.
    auto copy = std::dynamic_pointer_cast<Button>(dropped->clone());
    // The copy is added below a paused parent on purpose: being tappable there shows that it took
    // over neither the original's pause nor the parent's.
    ASSERT_NE(copy, nullptr);
    right->addChild(copy, 0, "copy");
    copy->setPosition(500, 300);
    EXPECT_TRUE(testing::tap(*scene, "right/copy"));
    left->removeChild(dropped.get());
    // The last handle from this test goes while the node is still paused, so its destruction has
    // to take it out of the count.
    dropped.reset();

    // "right" and "b" are still paused at this point, so the walk must not stop early on a count
    // that is too low.
    dispatcher().resumeEventListenersForTarget(left.get(), true);
    EXPECT_TRUE(testing::tap(*scene, "left/a"));
    EXPECT_FALSE(testing::tap(*scene, "right/b"));  // its own lock still holds
    dispatcher().resumeEventListenersForTarget(right.get(), true);
    EXPECT_TRUE(testing::tap(*scene, "right/b"));
    EXPECT_EQ(Node::countWithListenersPaused(), before);
}

TEST_F(TouchTest, HandlersHearBeganMovedEndedAndCancelled) {
    button(*scene, "ok", 200, 200);
    testing::press({200, 200});
    testing::moveTo({210, 205});
    testing::release({210, 205});
    EXPECT_EQ(log, (Log{"ok:began", "ok:moved", "ok:ended"}));

    log.clear();  // dragging off the button before lifting is a change of mind
    testing::press({200, 200});
    // The dispatcher reports an ordinary end here, as the button is still able to receive; it is
    // the button that turns an end outside its bounds into a cancel.
    testing::moveTo({600, 600});
    testing::release({600, 600});
    EXPECT_EQ(log, (Log{"ok:began", "ok:moved", "ok:cancelled"}));

    log.clear();
    testing::press({200, 200});
    // 9001 is the id that press and release use; with another id this call would find no live
    // touch.
    dispatcher().touchCancelled(9001, {200, 200});
    testing::release({200, 200});  // nothing: the touch is over
    EXPECT_EQ(log, (Log{"ok:began", "ok:cancelled"}));
}

TEST_F(TouchTest, PausingOrHidingDuringATouchCancelsItForThatWidget) {
    auto b = button(*scene, "ok", 200, 200);
    testing::press({200, 200});
    // The cancel comes from the pause call itself, and the release afterwards finds no touch left.
    dispatcher().pauseEventListenersForTarget(b.get());
    testing::release({200, 200});
    EXPECT_EQ(log, (Log{"ok:began", "ok:cancelled"}));

    dispatcher().resumeEventListenersForTarget(b.get());
    log.clear();
    testing::press({200, 200});
    // Hiding tells the dispatcher nothing. The release is what discovers it, so this cancel
    // arrives later than the one for a pause, though the log reads the same.
    b->setVisible(false);
    testing::release({200, 200});
    EXPECT_EQ(log, (Log{"ok:began", "ok:cancelled"}));
}

TEST_F(TouchTest, ATouchOutsideEveryWidgetReachesNone) {
    button(*scene, "ok", 200, 200);
    // The right edge lies at 200 + 100 / 2 = 250. Only the second touch leaves entries in the log.
    testing::touchAt({251, 200});  // just past the right edge
    testing::touchAt({250, 200});  // the edge itself counts
    EXPECT_EQ(log, (Log{"ok:began", "ok:ended"}));
}

TEST_F(TouchTest, AModalLayerListenerSwallowsTouchesForWidgetsBelow) {
    button(*scene, "below", 200, 200);
    auto modal = Layer::create();
    int swallowed = 0;
    auto listener = std::make_shared<TouchListener>();
    // The comma expression counts the call and returns true, so the layer claims every touch it is
    // offered.
    listener->onBegan = [&](const Touch&, Node*) { return ++swallowed, true; };
    modal->setTouchListener(listener);
    scene->addChild(modal, 10, "modal");
    EXPECT_FALSE(testing::tap(*scene, "below"));
    EXPECT_EQ(swallowed, 1);
    EXPECT_TRUE(log.empty());

    // The layer holds this same listener object, so the change works without setting it again. The
    // layer still claims the touch, but the button below is asked too.
    listener->swallowTouches = false;  // an observer lets touches through
    EXPECT_TRUE(testing::tap(*scene, "below"));
    EXPECT_EQ(swallowed, 2);
}

TEST_F(TouchTest, ListItemsScrolledOutOfViewCannotBeTouched) {
    auto list = ui::ListView::create();
    list->setContentSize({200, 100});
    list->setPosition(0, 0);
    scene->addChild(list, 0, "list");
    // Four rows of 50 make 200 in a view of 100, so two rows fit: rows 0 and 1 at first, rows 2
    // and 3 after the jump.
    for (int i = 0; i < 4; ++i) {
        auto row = Button::create();
        row->setContentSize({200, 50});
        row->setName("row" + std::to_string(i));
        list->pushBackCustomItem(row);
    }
    EXPECT_TRUE(testing::tap(*scene, "list/row0"));
    EXPECT_FALSE(testing::tap(*scene, "list/row3"));
    list->jumpToBottom();
    EXPECT_FALSE(testing::tap(*scene, "list/row0"));
    EXPECT_TRUE(testing::tap(*scene, "list/row3"));
}

TEST_F(TouchTest, AClippingNodeCutsOffTouchesOutsideItsStencil) {
    auto stencil = Node::create();
    stencil->setContentSize({100, 100});
    auto clip = ClippingNode::create(stencil);
    clip->setPosition(200, 200);
    scene->addChild(clip, 0, "clip");
    button(*clip, "inside", 50, 50);
    // Centred at x 300 and 100 wide, it spans 250..350, wholly outside the stencil's 0..100.
    button(*clip, "outside", 300, 50);
    EXPECT_TRUE(testing::tap(*scene, "clip/inside"));
    EXPECT_FALSE(testing::tap(*scene, "clip/outside"));
    clip->setInverted(true);  // an inverted stencil shows the outside: no cut
    EXPECT_TRUE(testing::tap(*scene, "clip/outside"));
}

TEST_F(TouchTest, DraggingAListBetweenItsItemsScrollsItWithinItsContent) {
    auto list = ui::ListView::create();
    list->setContentSize({200, 100});
    list->setItemsMargin(20);  // gaps between the rows belong to the list
    scene->addChild(list, 0, "list");
    // Rows and gaps come to 4 * 40 + 3 * 20 = 220 against a view of 100, which leaves room to
    // scroll. The press must land in a gap, because a row is a button and would take the touch.
    for (int i = 0; i < 4; ++i) {
        auto row = Button::create();
        row->setContentSize({200, 40});
        list->pushBackCustomItem(row);
    }
    // Row 0 spans y 60..100, the gap 40..60.
    testing::press({100, 50});
    testing::moveTo({100, 80});
    // Moving up from y 50 to 80 scrolls by the same 30.
    EXPECT_FLOAT_EQ(list->getScrollOffset(), 30);
    testing::moveTo({100, 900});  // far past the end: clamped
    testing::release({100, 900});
    EXPECT_FLOAT_EQ(list->getScrollOffset(), list->getInnerLength() - 100);
    testing::press({100, 50});
    testing::moveTo({100, -900});
    testing::release({100, -900});
    EXPECT_FLOAT_EQ(list->getScrollOffset(), 0);
}

TEST_F(TouchTest, DisabledInputReachesNobodyAndCancelsLiveTouches) {
    button(*scene, "ok", 200, 200);
    testing::press({200, 200});
    dispatcher().setEnabled(false);
    // Checked before any release: turning input off cancels at once.
    EXPECT_EQ(log, (Log{"ok:began", "ok:cancelled"}));
    EXPECT_FALSE(testing::tap(*scene, "ok"));
    dispatcher().setEnabled(true);
    EXPECT_TRUE(testing::tap(*scene, "ok"));
}

TEST_F(TouchTest, AHandlerMayRemoveItsOwnWidget) {
    auto b = button(*scene, "ok", 200, 200);
    b->addTouchEventListener([](Node* sender, TouchEventType type) {
        if (type == TouchEventType::ENDED) {
            sender->removeFromParent();
        }
    });
    // Leaves the scene as the lasting owner, so removal inside the handler drops that reference
    // while the dispatcher is still calling the node.
    b.reset();
    EXPECT_TRUE(testing::tap(*scene, "ok"));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(TouchTest, TapReportsMissingAndTouchesOnlyTheRunningScene) {
    EXPECT_FALSE(testing::tap(*scene, "nothing/here"));
    auto offstage = Scene::create();
    button(*offstage, "ok", 200, 200);
    // The path is found, but the touch goes to the running scene, which is empty, so nobody claims
    // it.
    EXPECT_FALSE(testing::tap(*offstage, "ok"));
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchTest, ScreenDumpListsVisibleNamedNodesWithTheirTexts) {
    auto panel = ui::Layout::create();
    scene->addChild(panel, 0, "bg");
    auto ok = button(*panel, "ok", 10, 10);
    ok->setTitleText("OK");
    auto no = button(*panel, "no", 10, 10);
    no->setEnabled(false);
    // Hidden nodes are left out of the dump, so "gone" has no line below.
    button(*panel, "gone", 10, 10)->setVisible(false);
    EXPECT_EQ(testing::screenDump(*scene),
              "bg Panel \"\"\n"
              "bg/ok Button \"OK\"\n"
              "bg/no Button \"\" [disabled]\n");
}

}  // namespace
}  // namespace engine
