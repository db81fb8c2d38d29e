/*
 * Drives the widgets inside a running scene with simulated touches and typing, then checks the
 * state they end in, the events they reported and, for lists, where the rows were placed. A test
 * places a widget in the fixture's scene under a name, and the touch helpers find it there by that
 * name or hit it by its world position. Listeners are local lambdas that push into local vectors
 * or counters, so the order and number of events can be compared as a whole. The log listener is
 * shared by the process rather than owned by a test, so the fixture resets it after each one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/running_scene_test_fixture.h"
#include "engine/core/scene.h"
#include "engine/input/touch_testing.h"
#include "engine/widgets/button.h"
#include "engine/widgets/check_box.h"
#include "engine/widgets/list_view.h"
#include "engine/widgets/message_box.h"
#include "engine/widgets/page_view.h"
#include "engine/widgets/slider.h"
#include "engine/widgets/text_field.h"
#include "engine/widgets/web_view.h"

namespace engine::ui {
namespace {

class WidgetTest : public RunningSceneTest {
protected:
    void SetUp() override { RunningSceneTest::SetUp(); }
    // The log listener goes first: tests give it lambdas that capture their own locals, which are
    // gone once the test body returns, so a line logged while the scene is torn down would
    // otherwise reach a dead vector.
    void TearDown() override {
        setLogListener(nullptr);
        RunningSceneTest::TearDown();
    }

    // Adds the widget to the scene under a name that tap, drag and type can look up, and hands it
    // back with its concrete type so a test can create and place it in one expression. The default
    // position is the point the slider and button tests press by coordinates, so changing it means
    // changing those numbers too.
    template <class W>
    std::shared_ptr<W> place(std::shared_ptr<W> widget, const std::string& name, Size size,
                             Vec2 position = {640, 360}) {
        widget->setContentSize(size);
        widget->setPosition(position);
        scene->addChild(widget, 0, name);
        return widget;
    }
};

TEST_F(WidgetTest, ACheckBoxFlipsOnEachTapAndReportsTheNewState) {
    auto box = place(CheckBox::create(), "box", {40, 40});
    std::vector<CheckBox::EventType> events;
    box->addEventListener([&](Node*, CheckBox::EventType e) { events.push_back(e); });
    EXPECT_TRUE(engine::testing::tap(*scene, "box"));
    EXPECT_TRUE(box->isSelected());
    EXPECT_TRUE(engine::testing::tap(*scene, "box"));
    EXPECT_FALSE(box->isSelected());
    EXPECT_EQ(events,
              (std::vector{CheckBox::EventType::SELECTED, CheckBox::EventType::UNSELECTED}));

    box->setSelected(true);  // set by code: no event
    EXPECT_EQ(events.size(), 2u);
    // The box is only 40 wide, so a finger moved 200 to the side ends off it. The widget base then
    // reports CANCELED instead of ENDED, and a cancelled touch must not flip the box.
    engine::testing::drag(*scene, "box", {200, 0});  // released off the box: no change
    EXPECT_TRUE(box->isSelected());
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(WidgetTest, ASliderReportsWhileMovingAndWhenTheBallIsReleased) {
    // 200 wide, from x = 540 to 740.
    auto slider = place(Slider::create(), "slider", {200, 20});
    std::vector<std::pair<Slider::EventType, int>> events;
    // The percentage is read inside the handler, so the test also proves that the slider has
    // stored its new value before it reports the event.
    slider->addEventListener([&](Node*, Slider::EventType e) {
        events.push_back({e, slider->getPercent()});
    });
    using E = Slider::EventType;

    // The percentage is the finger's distance from the left end over the width: (640 - 540) / 200
    // gives 50, and 690 gives 75. At 900 the result would be 180, which is cut to 100.
    engine::testing::press({640, 360});
    engine::testing::moveTo({690, 360});
    engine::testing::moveTo({690, 365});   // same percent: no event
    engine::testing::moveTo({900, 300});   // off the end: clamped to 100
    engine::testing::release({900, 300});  // released off the bar still lets the ball go
    // A press sends two events, the ball going down and then the percentage. The move that only
    // changes y adds nothing, and the release repeats the last percentage.
    const std::vector<std::pair<E, int>> expected = {{E::ON_SLIDEBALL_DOWN, 50},
                                                     {E::ON_PERCENTAGE_CHANGED, 50},
                                                     {E::ON_PERCENTAGE_CHANGED, 75},
                                                     {E::ON_PERCENTAGE_CHANGED, 100},
                                                     {E::ON_SLIDEBALL_UP, 100}};
    EXPECT_EQ(events, expected);

    struct Case {
        int set, expected;
    };
    // Values just outside each end are clamped to it, while both ends and a value between them are
    // kept as given.
    for (const Case c : {Case{-5, 0}, Case{0, 0}, Case{37, 37}, Case{100, 100}, Case{101, 100}}) {
        slider->setPercent(c.set);
        EXPECT_EQ(slider->getPercent(), c.expected) << c.set;
    }
}

TEST_F(WidgetTest, ListViewItemsStayConsistentThroughEveryChange) {
    auto list = place(ListView::create(), "list", {100, 100}, {0, 0});
    list->setItemsMargin(10);
    auto row = [](const std::string& name) {
        auto w = Widget::create();
        w->setName(name);
        w->setContentSize({100, 40});
        return w;
    };
    // Joins the item names in list order, each followed by a space, so order and count are checked
    // in one comparison.
    auto names = [&] {
        std::string s;
        for (const auto& item : list->getItems()) {
            s += item->getName() + " ";
        }
        return s;
    };
    list->pushBackCustomItem(row("a"));
    list->pushBackCustomItem(row("c"));
    list->insertCustomItem(row("b"), 1);
    // An index past the end appends instead of failing.
    list->insertCustomItem(row("d"), 99);
    EXPECT_EQ(names(), "a b c d ");
    // Stacked from the top: "a" spans y 60..100 (anchor 0.5: centre 80), "b" 10..50.
    EXPECT_FLOAT_EQ(list->getItem(0)->getPositionY(), 80);
    EXPECT_FLOAT_EQ(list->getItem(1)->getPositionY(), 30);
    // Four rows of 40 with a margin between neighbours only, so three margins: 190.
    EXPECT_FLOAT_EQ(list->getInnerLength(), 4 * 40 + 3 * 10);

    // The furthest scroll is the content length less the view height, 190 - 100 = 90. Unscrolled,
    // "d" would have its centre at -70, and the offset lifts it to 20.
    list->jumpToBottom();
    EXPECT_FLOAT_EQ(list->getScrollOffset(), 90);
    EXPECT_FLOAT_EQ(list->getItem(3)->getPositionY(), 20);  // the last row at the bottom

    list->removeItem(7);  // out of range: ignored
    list->removeItem(1);
    EXPECT_EQ(names(), "a c d ");
    // The row leaves through the node tree and not through the list's own methods, so the list has
    // to notice that its child is gone. Two rows remain, 40 + 10 + 40 = 90, which is less than the
    // view's 100, so the old offset must fall to 0.
    list->getItem(0)->removeFromParent();  // removed behind the list's back
    EXPECT_EQ(names(), "c d ");
    EXPECT_EQ(list->getIndex(list->getItem(1).get()), 1);
    EXPECT_FLOAT_EQ(list->getScrollOffset(), 0);  // the content now fits: clamped

    auto model = row("model");
    list->setItemModel(model);
    // The new item carries the model's name but is a different object, so the model itself stays
    // out of the list and can be used again.
    list->pushBackDefaultItem();
    EXPECT_EQ(names(), "c d model ");
    EXPECT_NE(list->getItem(2), model);
    list->pushBackCustomItem(row("e"));
    list->pushBackCustomItem(row("f"));
    list->jumpToBottom();
    // Holding a reference keeps the removed row alive, so its parent and running state can still
    // be looked at afterwards.
    const std::shared_ptr<Widget> d = list->getItem(1);
    // The arguments are a first index and a count, not a range of two indexes.
    list->removeItems(1, 2);  // d and model
    EXPECT_EQ(names(), "c e f ");
    EXPECT_EQ(list->getChildrenCount(), 3u);
    EXPECT_EQ(d->getParent(), nullptr);
    EXPECT_FALSE(d->isRunning()) << "it left the running scene";
    // Only the distance between the rows is compared, a height of 40 plus the margin of 10, so the
    // check does not depend on the scroll offset.
    EXPECT_FLOAT_EQ(list->getItem(1)->getPositionY(), list->getItem(0)->getPositionY() - 50)
        << "laid out again: e follows c";
    list->removeItems(0, 0);
    list->removeItems(3, 1);  // from the end: nothing
    EXPECT_EQ(names(), "c e f ");
    list->removeItems(1, 9);  // more than there are: the rest
    EXPECT_EQ(names(), "c ");
    EXPECT_EQ(list->getChildrenCount(), 1u);
    EXPECT_FLOAT_EQ(list->getScrollOffset(), 0);
    // A single row of 40 spans y 60 to 100 in the view, so its centre is at 80 again.
    EXPECT_FLOAT_EQ(list->getItem(0)->getPositionY(), 80) << "back at the top";
    list->pushBackCustomItem(row("f"));
    list->removeAllItems();
    EXPECT_TRUE(list->getItems().empty());
    EXPECT_EQ(list->getChildrenCount(), 0u);
}

// A chat box drops its oldest line, adds one and scrolls to the end under one hold: the items
// must end where the same changes without the hold put them, and not move before the last
// hold ends.
TEST_F(WidgetTest, ListViewLaysOutOnceWhenItsLastLayoutHoldEnds) {
    // Heights cycle through 30, 40 and 50 so that a row placed with a neighbour's height shows up
    // as a wrong position. Six rows add up to 240, well over the view's 100, which leaves
    // something to scroll.
    auto rows = [](ListView& list, int count) {
        for (int i = 0; i < count; ++i) {
            auto w = Widget::create();
            w->setContentSize({100, 30 + 10.0f * static_cast<float>(i % 3)});
            list.pushBackCustomItem(w);
        }
    };
    // Run unchanged on both lists, so the layout hold is the only difference between them.
    auto change = [&](ListView& list) {
        list.removeItem(0);
        rows(list, 1);
        list.jumpToBottom();
    };
    auto positions = [](const ListView& list) {
        std::vector<float> ys;
        for (const auto& item : list.getItems()) ys.push_back(item->getPositionY());
        return ys;
    };
    auto plain = place(ListView::create(), "plain", {100, 100}, {0, 0});
    auto held = place(ListView::create(), "held", {100, 100}, {0, 0});
    rows(*plain, 6);
    rows(*held, 6);
    change(*plain);
    {
        // The holds are nested: the end of the inner one must not lay the list out while the outer
        // one is still alive.
        const auto outer = held->holdLayout();
        const std::vector<float> before = positions(*held);
        {
            const auto inner = held->holdLayout();
            change(*held);
        }
        // Still held: the survivors have not moved, the new row is not placed yet.
        const std::vector<float> during = positions(*held);
        // The first row was removed and one was added at the end, so survivor i was row i + 1
        // before. The last entry is left out because it is the new row.
        EXPECT_TRUE(std::equal(during.begin(), during.end() - 1, before.begin() + 1));
    }
    EXPECT_EQ(positions(*held), positions(*plain));
    EXPECT_FLOAT_EQ(held->getScrollOffset(), plain->getScrollOffset());
    // Without this, two lists that both failed to scroll would also compare equal.
    EXPECT_GT(held->getScrollOffset(), 0);
}

TEST_F(WidgetTest, APageViewReportsTurningOnlyWhenThePageChanges) {
    auto pages = place(PageView::create(), "pages", {400, 300}, {0, 0});
    for (int i = 0; i < 3; ++i) {
        auto page = Layout::create();
        page->setContentSize({400, 300});
        pages->addPage(page);
    }
    int turns = 0;
    pages->addEventListener([&](Node*, PageView::EventType) { ++turns; });

    // The index and the event are checked straight after the call, with no frames run in between,
    // so both must be up to date when it returns.
    pages->scrollToPage(2);
    EXPECT_EQ(pages->getCurrentPageIndex(), 2);
    EXPECT_EQ(turns, 1);
    pages->scrollToPage(2);  // already there
    pages->scrollToPage(9);  // no such page
    EXPECT_EQ(turns, 1);
    pages->setCurrentPageIndex(0);  // a silent jump
    EXPECT_EQ(turns, 1);
    // With page 0 current, page 1 sits one page width to the right.
    EXPECT_FLOAT_EQ(pages->getPage(1)->getPositionX(), 400);

    // On a page 400 wide, a swipe of 150 is enough to turn it and one of 50 is not.
    EXPECT_TRUE(engine::testing::drag(*scene, "pages", {-150, 0}));  // a swipe left
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    EXPECT_EQ(turns, 2);
    engine::testing::drag(*scene, "pages", {-50, 0});  // too short
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);

    // Removing the last page while it is current moves the index back to the page before it.
    pages->setCurrentPageIndex(2);
    pages->removePageAtIndex(2);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    // Here page 1 is current and the page before it goes, so the index drops to 0. An empty view
    // answers -1.
    pages->removePage(pages->getPage(0));
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    pages->removeAllPages();
    EXPECT_EQ(pages->getCurrentPageIndex(), -1);
    pages->removePageAtIndex(0);  // nothing left: ignored
}

TEST_F(WidgetTest, ATextFieldTakesTypedTextUpToItsLengthInCharacters) {
    auto field = place(TextField::create("ID", "font.ttf", 20), "id", {200, 40});
    field->setMaxLengthEnabled(true);
    field->setMaxLength(5);
    std::vector<TextField::EventType> events;
    field->addEventListener([&](Node*, TextField::EventType e) { events.push_back(e); });

    // Six characters, 18 bytes, against a limit of five: a limit counted in bytes would cut inside
    // the second character. The whole string arrives as one insertion, hence the single
    // INSERT_TEXT between attaching and detaching.
    EXPECT_TRUE(engine::testing::type(*scene, "id", "가나다라마바"));  // 3 bytes a character
    EXPECT_EQ(field->getString(), "가나다라마");
    using E = TextField::EventType;
    EXPECT_EQ(events, (std::vector{E::ATTACH_WITH_IME, E::INSERT_TEXT, E::DETACH_WITH_IME}));

    field->attachWithIME();
    // One step back removes a whole character of three bytes, not its last byte.
    EXPECT_TRUE(field->deleteBackward());
    EXPECT_EQ(field->getString(), "가나다라");
    // Four characters are left, so only "x" fits under the limit of five. The line break then
    // detaches the field, and a detached field refuses further text.
    field->insertText("xyz\nignored");  // return ends the input
    EXPECT_EQ(field->getString(), "가나다라x");
    EXPECT_FALSE(field->isAttachedWithIME());
    EXPECT_FALSE(field->insertText("more"));
    EXPECT_EQ(utf8Length("가a"), 2u);
}

TEST_F(WidgetTest, APasswordFieldNeverShowsItsText) {
    auto field = place(TextField::create(), "pwd", {200, 40});
    field->setPasswordEnabled(true);
    std::vector<std::string> logged;
    // Set before the typing, so that lines logged while the text goes in are caught as well.
    setLogListener([&](std::string_view line) { logged.emplace_back(line); });
    // An ASSERT, because the searches below would pass for no reason if the text had not been
    // typed.
    ASSERT_TRUE(engine::testing::type(*scene, "pwd", "hunter2"));
    EXPECT_EQ(field->getString(), "hunter2");
    EXPECT_EQ(field->getDisplayString(), "*******");
    const std::string dump = engine::testing::screenDump(*scene);
    EXPECT_EQ(dump.find("hunter2"), std::string::npos) << dump;
    for (const auto& line : logged) {
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    }
}

TEST_F(WidgetTest, OnlyOneTextFieldHoldsTheKeyboard) {
    // The fields are 100 wide and 300 apart, so they do not overlap and each tap reaches the one
    // it names.
    auto a = place(TextField::create(), "a", {100, 40}, {100, 100});
    auto b = place(TextField::create(), "b", {100, 40}, {400, 100});
    engine::testing::tap(*scene, "a");
    EXPECT_TRUE(a->isAttachedWithIME());
    engine::testing::tap(*scene, "b");
    EXPECT_FALSE(a->isAttachedWithIME());
    EXPECT_TRUE(b->isAttachedWithIME());
}

TEST_F(WidgetTest, AButtonShowsThePictureOfItsState) {
    auto b = place(Button::create("n.png", "p.png", "d.png"), "b", {100, 40});
    EXPECT_EQ(b->currentTexture(), "n.png");
    engine::testing::press({640, 360});
    EXPECT_EQ(b->currentTexture(), "p.png");
    engine::testing::release({640, 360});
    // Disabling the button also turns its bright flag off, and enabling it must bring the normal
    // picture back.
    b->setEnabled(false);
    EXPECT_FALSE(b->isBright());
    EXPECT_EQ(b->currentTexture(), "d.png");
    b->setEnabled(true);
    EXPECT_EQ(b->currentTexture(), "n.png");
}

TEST_F(WidgetTest, AWebViewAndAMessageBoxRecordWhatTheyWereAsked) {
    auto web = place(WebView::create(), "web", {800, 600});
    web->loadURL("https://notice.example/a");
    web->loadURL("https://notice.example/b");
    web->setScalesPageToFit(true);
    web->setVisible(false);
    // The URL is the latest one asked for, while the history keeps both.
    EXPECT_EQ(web->getURL(), "https://notice.example/b");
    EXPECT_EQ(web->getHistory().size(), 2u);
    EXPECT_EQ(web->getContentSize(), Size(800, 600));
    EXPECT_TRUE(web->getScalesPageToFit());
    EXPECT_FALSE(web->isVisible());

    // The record of shown boxes outlives a single test, so it is emptied before the count is
    // checked.
    clearShownMessageBoxes();
    std::vector<std::string> logged;
    setLogListener([&](std::string_view line) { logged.emplace_back(line); });
    // The text comes before the title in the call, but the log line puts the title first.
    showMessageBox("Connection lost", "Notice");
    ASSERT_EQ(shownMessageBoxes().size(), 1u);
    EXPECT_EQ(shownMessageBoxes()[0].text, "Connection lost");
    EXPECT_EQ(shownMessageBoxes()[0].title, "Notice");
    EXPECT_EQ(logged, (std::vector<std::string>{"MessageBox: Notice: Connection lost"}));
}

}  // namespace
}  // namespace engine::ui
