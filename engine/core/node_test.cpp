/*
 * Exercises the node tree on a running scene: ownership, child order, lookup by path, coordinates,
 * cloning, and what still runs once a node has left the scene. Tests that depend on updates,
 * actions or timers put their nodes under the fixture's scene and then step time with the
 * director's advance, so expected counts and distances follow from the step length. The tree, path
 * and geometry tests mostly work on detached nodes, because they need no ticks. Several tests loop
 * over a table of cases and build new nodes for each row.
 */
#include "engine/core/node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/running_scene_test_fixture.h"
#include "engine/core/scene.h"
#include "engine/widgets/button.h"
#include "engine/widgets/check_box.h"
#include "engine/widgets/clipping_node.h"
#include "engine/widgets/list_view.h"
#include "engine/widgets/page_view.h"
#include "engine/widgets/slider.h"
#include "engine/widgets/text.h"
#include "engine/widgets/text_field.h"

namespace engine {
namespace {

class NodeTest : public RunningSceneTest {
protected:
    // The parent already holds the new node when this returns, so a caller that only needs it in
    // the tree may drop the result.
    std::shared_ptr<Node> named(const std::string& name, Node& parent, int z = 0) {
        auto node = Node::create();
        parent.addChild(node, z, name);
        return node;
    }
};

// Turns scheduler activity into a number: updates grows by one for each call that reaches the
// node.
class Counter : public Node {
public:
    void update(float) override { ++updates; }
    int updates = 0;
};

TEST_F(NodeTest, ChildrenAreReleasedWithTheirParent) {
    std::weak_ptr<Node> child, grandchild;
    {
        auto parent = Node::create();
        auto c = Node::create();
        auto g = Node::create();
        c->addChild(g);
        parent->addChild(c);
        // Weak pointers watch without owning. At the end of the block g and c go before parent, so
        // the last references are the ones in the child lists; a strong link from child back to
        // parent would form a cycle and keep both alive.
        child = c;
        grandchild = g;
    }
    EXPECT_TRUE(child.expired());
    EXPECT_TRUE(grandchild.expired());
}

TEST_F(NodeTest, RemovingWithCleanupStopsActionsUpdatesAndTimersOfTheSubtree) {
    auto parent = Node::create();
    auto child = std::make_shared<Counter>();
    parent->addChild(child);
    scene->addChild(parent);
    child->scheduleUpdate();
    // Moves 100 units in one second, so the 0.1 s step below leaves it partway, with movement
    // still to come if the action survived.
    child->runAction(MoveBy::create(1.0f, {100, 0}));
    int fired = 0;
    // With a zero interval the timer is due on every tick, so a single further tick is enough to
    // show whether it is still alive.
    child->schedule([&](float) { ++fired; }, 0.0f, "tick");

    Director::instance().advance(0.1f);
    ASSERT_EQ(child->updates, 1);
    ASSERT_EQ(fired, 1);
    const float x = child->getPositionX();

    // The call is made on the parent while the action, update and timer belong to the child, so
    // the cleanup has to go down the subtree.
    parent->removeFromParentAndCleanup(true);
    scene->addChild(parent);  // back on screen: nothing may resume
    Director::instance().advance(0.1f);

    EXPECT_EQ(child->updates, 1);
    EXPECT_EQ(fired, 1);
    // Exact comparison is right here: nothing may write the position again, so not even rounding
    // can change it.
    EXPECT_EQ(child->getPositionX(), x);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(child->isUpdateScheduled());
}

TEST_F(NodeTest, RemovingWithoutCleanupPausesUntilTheNodeIsBack) {
    auto node = std::make_shared<Counter>();
    scene->addChild(node);
    node->scheduleUpdate();
    // 40 units in 0.4 s gives 10 units for each 0.1 s step.
    node->runAction(MoveBy::create(0.4f, {40, 0}));
    Director::instance().advance(0.1f);

    node->removeFromParentAndCleanup(false);
    Director::instance().advance(0.1f);  // off screen: nothing runs
    EXPECT_EQ(node->updates, 1);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);

    scene->addChild(node);
    // Time spent off the scene is not made up: three steps have passed, but the node has seen two,
    // so x is 20 and not 30.
    Director::instance().advance(0.1f);
    EXPECT_EQ(node->updates, 2);
    EXPECT_FLOAT_EQ(node->getPositionX(), 20);
}

// Removing several children at once: a run of them in order, or any of them in any order
// (with strangers among them, which stay where they are); the rest keep their order, and the
// removed ones leave the running scene, cleaned up.
TEST_F(NodeTest, RemovingSeveralChildrenAtOnceLeavesTheOthersInOrder) {
    const struct {
        const char* name;
        std::vector<int> leaving;  // indexes of the children; -1 a node of another parent
        // Names of the remaining children in order, each followed by a space, as the loop below
        // builds them.
        const char* left;
    } cases[] = {
        {"a run", {1, 2, 3}, "a e "},
        {"the run at the end", {3, 4}, "a b c "},
        {"out of order", {3, 0}, "b c e "},
        {"with gaps", {0, 2, 4}, "b d "},
        {"a stranger among them", {1, -1, 2}, "a d e "},
        {"only strangers", {-1}, "a b c d e "},
        {"none", {}, "a b c d e "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = named("parent", *scene);
        auto other = named("other", *scene);
        // These references keep the removed children alive, so their parent, running state and
        // update count can still be read afterwards.
        std::vector<std::shared_ptr<Counter>> children;
        for (const char* name : {"a", "b", "c", "d", "e"}) {
            children.push_back(std::make_shared<Counter>());
            parent->addChild(children.back(), 0, name);
            // Scheduled before the removal, so a child that stayed registered would show up as a
            // non-zero count after the tick.
            children.back()->scheduleUpdate();
        }
        auto stranger = named("x", *other);
        std::vector<Node*> leaving;
        for (int index : c.leaving) {
            // The stranger sits under other, so passing it to parent's removal must neither detach
            // it nor disturb the real children around it.
            leaving.push_back(index < 0 ? stranger.get()
                                        : children[static_cast<size_t>(index)].get());
        }
        parent->removeChildren(leaving);
        std::string left;
        for (const auto& child : parent->getChildren()) {
            left += child->getName() + " ";
        }
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(stranger->getParent(), other.get());
        // No tick has happened since the children were scheduled, so a count of 0 after this one
        // means cleanup came before any update.
        Director::instance().advance(0.1f);
        for (int index : c.leaving) {
            if (index >= 0) {
                const auto& gone = children[static_cast<size_t>(index)];
                EXPECT_EQ(gone->getParent(), nullptr);
                EXPECT_FALSE(gone->isRunning());
                EXPECT_EQ(gone->updates, 0) << "cleaned up: no update after it left";
            }
        }
        // The scene outlives the loop, so each case takes its two nodes out again before the next
        // one adds its own.
        parent->removeFromParent();
        other->removeFromParent();
    }
}

TEST_F(NodeTest, ChildrenAreOrderedByZThenByArrival) {
    auto root = Node::create();
    // Added as b(1), a(0), c(1), under(-1). Sorting by z gives under, a, b, c, with b before c
    // because it arrived first.
    named("b", *root, 1);
    named("a", *root, 0);
    named("c", *root, 1);
    named("under", *root, -1);
    auto names = [&] {
        std::string s;
        for (const auto& c : root->getChildren()) {
            s += c->getName() + " ";
        }
        return s;
    };
    EXPECT_EQ(names(), "under a b c ");
    root->getChildByName("b")->setLocalZOrder(1);  // re-set: goes after its peers
    EXPECT_EQ(names(), "under a c b ");
    // Going from -1 to 5 takes it past the nodes at 0 and 1, from first place to last.
    root->getChildByName("under")->setLocalZOrder(5);
    EXPECT_EQ(names(), "a c b under ");
}

TEST_F(NodeTest, AddingANodeThatHasAParentOrWouldMakeACycleIsRefused) {
    auto a = Node::create();
    auto b = Node::create();
    auto c = Node::create();
    a->addChild(b);
    // A refused add leaves both sides as they were: b keeps its parent and c gains no child.
    c->addChild(b);  // already a child of a
    EXPECT_EQ(b->getParent(), a.get());
    EXPECT_EQ(c->getChildrenCount(), 0u);
    b->addChild(a);  // a is b's parent
    EXPECT_EQ(b->getChildrenCount(), 0u);
    // The shortest possible cycle. The count stays at 1, which is b from the first add.
    a->addChild(a);
    EXPECT_EQ(a->getChildrenCount(), 1u);
}

TEST_F(NodeTest, NamePathsFindTheNearestDescendantsThatHoldTheWholePath) {
    auto root = Node::create();
    auto bg = named("bg", *root);
    // Having no name, this node cannot match a path segment, so "bg/ok" must look through it to
    // deeper descendants.
    auto panel = Node::create();  // unnamed in between
    bg->addChild(panel);
    auto ok = named("ok", *panel);
    // One level below root, against three for the other "ok", so a search for the bare name must
    // return this one.
    auto otherOk = named("ok", *root);  // a shallower "ok" outside "bg"
    named("deep", *ok);
    // A later "bg" (another dialog's) with a "close" that the first "bg" lacks.
    auto secondBg = named("bg", *root);
    auto close = named("close", *secondBg);

    struct Case {
        const char* path;
        Node* expected;
    };
    // Besides plain lookups, the rows fix the edge cases: extra slashes at the ends or in the
    // middle are ignored, an empty path gives the starting node itself, and a path whose first or
    // last segment is not found gives null.
    const Case cases[] = {
        {"bg", bg.get()},
        {"bg/ok", ok.get()},
        {"ok", otherOk.get()},  // nearest first
        {"bg/ok/deep", ok->getChildByName("deep").get()},
        {"/bg//ok/", ok.get()},
        {"bg/close", close.get()},  // the first "bg" has none: the next one does
        {"bg/missing", nullptr},
        {"missing/ok", nullptr},
        {"", root.get()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(root->findByPath(c.path).get(), c.expected) << c.path;
    }
    // No node here is given a tag, so asking for kInvalidTag matches the first child, bg.
    EXPECT_EQ(root->getChildByTag(Node::kInvalidTag), bg);
    // The unnamed root and panel add no segment, so the result is a path that findByPath accepts.
    EXPECT_EQ(ok->pathFromRoot(), "bg/ok");
}

TEST_F(NodeTest, CoordinateConversionFollowsPositionAnchorScaleAndRotation) {
    struct Case {
        Vec2 position, anchor;
        float scale, rotation;
        Vec2 local, world;
    };
    // In the second row an anchor of 0.5 on a 40x20 node is the local point (20, 10), which lands
    // on the position. In the third, local (40, 20) lies (20, 10) from that anchor, scale 2 makes
    // it (40, 20), and adding (100, 50) gives (140, 70). In the last, a quarter turn clockwise
    // takes (10, 0) to (0, -10), as y points up.
    const Case cases[] = {
        {{100, 50}, {0, 0}, 1, 0, {0, 0}, {100, 50}},
        {{100, 50}, {0.5f, 0.5f}, 1, 0, {20, 10}, {100, 50}},  // the centre sits on position
        {{100, 50}, {0.5f, 0.5f}, 2, 0, {40, 20}, {140, 70}},
        {{0, 0}, {0, 0}, 1, 90, {10, 0}, {0, -10}},  // clockwise
    };
    for (const Case& c : cases) {
        auto parent = Node::create();
        // Offsets every result by 5 on both axes, so a conversion that stopped at the node's own
        // transform would fail.
        parent->setPosition(5, 5);
        auto node = Node::create();
        node->setContentSize({40, 20});
        node->setPosition(c.position);
        node->setAnchorPoint(c.anchor);
        node->setScale(c.scale);
        node->setRotation(c.rotation);
        parent->addChild(node);
        const Vec2 world = node->convertToWorldSpace(c.local);
        EXPECT_NEAR(world.x, c.world.x + 5, 1e-3);
        EXPECT_NEAR(world.y, c.world.y + 5, 1e-3);
        // Converting back must return the starting point, which tests the inverse transform on the
        // same cases.
        const Vec2 back = node->convertToNodeSpace(world);
        EXPECT_NEAR(back.x, c.local.x, 1e-3);
        EXPECT_NEAR(back.y, c.local.y, 1e-3);
    }
}

TEST_F(NodeTest, DeepCopyKeepsEveryAttributeAndWidgetStateAndIsIndependent) {
    auto row = ui::Layout::create();
    row->setName("row");
    row->setTag(7);
    row->setPosition(10, 20);
    row->setContentSize({300, 40});
    // Different factors per axis, so a copy that kept a single scale would fail the check on y.
    row->setScale(2, 3);
    row->setRotation(15);
    row->setOpacity(100);
    row->setColor({1, 2, 3});
    row->setVisible(false);
    row->setUserData(std::string("payload"));

    auto button = ui::Button::create("n.png", "p.png", "d.png");
    button->setTitleText("Accept");
    button->setEnabled(false);
    // The children get different z values, so their sorted order differs from the order of adding,
    // and the copy has to match it.
    row->addChild(button, 3, "accept");
    auto label = ui::Text::create("hello", "font.ttf", 18);
    row->addChild(label, 1, "label");
    auto box = ui::CheckBox::create();
    box->setSelected(true);
    row->addChild(box, 2, "box");
    auto field = ui::TextField::create();
    field->setPasswordEnabled(true);
    field->setMaxLengthEnabled(true);
    field->setMaxLength(4);
    // Six letters against a limit of 4: the copy is expected to hold "secr".
    field->setString("secret");
    row->addChild(field, 0, "field");
    auto slider = ui::Slider::create();
    slider->setPercent(42);
    row->addChild(slider, 0, "slider");
    auto list = ui::ListView::create();
    list->setContentSize({100, 50});
    for (int i = 0; i < 3; ++i) {
        auto item = ui::Widget::create();
        item->setContentSize({100, 30});
        item->setName("item" + std::to_string(i));
        list->pushBackCustomItem(item);
    }
    row->addChild(list, 0, "list");
    auto pages = ui::PageView::create();
    pages->setContentSize({100, 100});
    pages->addPage(ui::Layout::create());
    pages->addPage(ui::Layout::create());
    pages->setCurrentPageIndex(1);
    row->addChild(pages, 0, "pages");
    auto stencil = Node::create();
    stencil->setContentSize({5, 6});
    row->addChild(ClippingNode::create(stencil), 0, "clip");

    // The clone comes back as a Node; the cast succeeds only if the copy kept the concrete Layout
    // type.
    auto copy = std::dynamic_pointer_cast<ui::Layout>(row->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getName(), "row");
    EXPECT_EQ(copy->getTag(), 7);
    EXPECT_EQ(copy->getPosition(), Vec2(10, 20));
    EXPECT_EQ(copy->getContentSize(), Size(300, 40));
    EXPECT_EQ(copy->getScaleY(), 3);
    EXPECT_EQ(copy->getRotation(), 15);
    EXPECT_EQ(copy->getOpacity(), 100);
    EXPECT_EQ(copy->getColor(), (Color3B{1, 2, 3}));
    EXPECT_FALSE(copy->isVisible());
    // any_cast throws unless the stored type is exactly std::string, so this checks the type as
    // well as the value.
    EXPECT_EQ(std::any_cast<std::string>(copy->getUserData()), "payload");

    // Must stop the test on a mismatch, because the loop below uses one index for both child
    // lists.
    ASSERT_EQ(copy->getChildrenCount(), row->getChildrenCount());
    for (size_t i = 0; i < row->getChildrenCount(); ++i) {
        EXPECT_EQ(copy->getChildren()[i]->getName(), row->getChildren()[i]->getName());
        EXPECT_EQ(copy->getChildren()[i]->getParent(), copy.get());
        // Compares pointers: equal names with different addresses mean a real copy and not a
        // shared child.
        EXPECT_NE(copy->getChildren()[i], row->getChildren()[i]);
    }
    auto b = copy->findAs<ui::Button>("accept");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->getTitleText(), "Accept");
    EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(b->getPressedTexture(), "p.png");
    EXPECT_EQ(b->getLocalZOrder(), 3);
    EXPECT_EQ(copy->findAs<ui::Text>("label")->getString(), "hello");
    EXPECT_TRUE(copy->findAs<ui::CheckBox>("box")->isSelected());
    auto f = copy->findAs<ui::TextField>("field");
    EXPECT_EQ(f->getString(), "secr");
    EXPECT_TRUE(f->isPasswordEnabled());
    EXPECT_EQ(f->getMaxLength(), 4);
    EXPECT_EQ(copy->findAs<ui::Slider>("slider")->getPercent(), 42);

    // The copy's list and pages point at the copy's own children.
    auto l = copy->findAs<ui::ListView>("list");
    ASSERT_EQ(l->getItems().size(), 3u);
    for (const auto& item : l->getItems()) {
        EXPECT_EQ(item->getParent(), l.get());
    }
    // Removing from the copy's list must leave the original's three items alone, which would fail
    // if both used the same item storage.
    l->removeItem(0);
    EXPECT_EQ(l->getItems().size(), 2u);
    EXPECT_EQ(list->getItems().size(), 3u);
    auto p = copy->findAs<ui::PageView>("pages");
    EXPECT_EQ(p->getCurrentPageIndex(), 1);
    EXPECT_EQ(p->getPage(0)->getParent(), p.get());
    auto clip = copy->findAs<ClippingNode>("clip");
    ASSERT_TRUE(clip->getStencil());
    // Equal size but a different node: the clipping node's stencil has to be cloned too, not
    // shared.
    EXPECT_NE(clip->getStencil(), stencil);
    EXPECT_EQ(clip->getStencil()->getContentSize(), Size(5, 6));

    // Writes to the copy and reads the original, to show that the button's state is separate.
    b->setTitleText("changed");
    EXPECT_EQ(button->getTitleText(), "Accept");
}

TEST_F(NodeTest, DeepCopyDoesNotCopyActionsOrSchedules) {
    auto node = std::make_shared<Counter>();
    scene->addChild(node);
    node->scheduleUpdate();
    node->runAction(MoveBy::create(1, {10, 0}));
    auto copy = node->clone();
    // The copy joins the running scene before the checks. A scheduler slot carried over from the
    // source would make Scheduler::add ignore the copy, and unscheduling the copy would then clear
    // the source's entry.
    scene->addChild(copy);
    EXPECT_EQ(copy->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(copy->isUpdateScheduled());
}

TEST_F(NodeTest, TimersFireAtTheirIntervalAndStopWhenUnscheduled) {
    auto node = Node::create();
    scene->addChild(node);
    int every = 0, once = 0, limited = 0;
    // Ten steps of 0.1 s reach 0.5 s at the fifth and tenth, hence two calls.
    node->schedule([&](float) { ++every; }, 0.5f, "every");
    // 0.25 s falls between steps, so the call comes on the third, at 0.3 s.
    node->scheduleOnce([&](float) { ++once; }, 0.25f, "once");
    node->schedule([&](float) { ++limited; }, 0.1f, 1, 0.0f, "twice");
    for (int i = 0; i < 10; ++i) {
        Director::instance().advance(0.1f);
    }
    EXPECT_EQ(every, 2);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(limited, 2);  // the first call and one repeat
    // The finished timer is marked dead and erased by the scheduler in the same tick, so its key
    // is free again.
    EXPECT_FALSE(node->isScheduled("once"));
    node->unschedule("every");
    for (int i = 0; i < 10; ++i) {
        Director::instance().advance(0.1f);
    }
    EXPECT_EQ(every, 2);
}

TEST_F(NodeTest, ATimerCanUnscheduleItselfAndANodeCanRemoveItselfInItsUpdate) {
    struct SelfRemover : Node {
        // Drops the last owning reference to the node while its own update is still on the stack.
        void update(float) override { removeFromParent(); }
    };
    std::weak_ptr<Node> gone;
    {
        auto node = std::make_shared<SelfRemover>();
        scene->addChild(node);
        node->scheduleUpdate();
        // Once the block ends only the scene owns the node, so the removal in update should also
        // destroy it.
        gone = node;
    }
    auto timerNode = Node::create();
    scene->addChild(timerNode);
    int calls = 0;
    timerNode->schedule(
        [&](float) {
            ++calls;
            // Cancels the timer from inside its own callback, which works because the scheduler
            // calls a copy of the function. Being due on every tick, it would otherwise reach 2
            // calls.
            timerNode->unschedule("self");
        },
        0.0f, "self");
    Director::instance().advance(0.1f);
    Director::instance().advance(0.1f);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace engine
