// Mouse and keyboard events of the window reaching widgets through the real touch dispatcher.

#include "engine/window/window_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/input/touch.h"
#include "engine/widgets/button.h"
#include "engine/widgets/list_view.h"
#include "engine/widgets/page_view.h"
#include "engine/widgets/text_field.h"

namespace engine {
namespace {

// Zero-initialising the event leaves the fields a test does not set at 0. The type must be
// SDL_MOUSEBUTTONDOWN or SDL_MOUSEBUTTONUP, as only the button member of the union is filled.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event mouseMotion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

SDL_Event textInput(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // The event holds its text in a fixed-size array; SDL_strlcpy cuts longer text to fit and
    // keeps the terminator.
    SDL_strlcpy(event.text.text, text, sizeof(event.text.text));
    return event;
}

SDL_Event keyDown(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    return event;
}

// x and y are the cursor in window coordinates, dx and dy the notches turned. With flipped set,
// the notches are passed on unchanged and handle is left to negate them.
SDL_Event wheel(int x, int y, int dx, int dy, bool flipped = false) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.x = dx;
    event.wheel.y = dy;
    event.wheel.mouseX = x;
    event.wheel.mouseY = y;
    event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return event;
}

class WindowInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The director is a singleton shared by all tests in the process, so it is reset both
        // before and after each one.
        Director::instance().resetForTesting();
        scene_ = Scene::create();
        // A 100 x 50 button with its bottom-left corner at design (200, 100).
        button_ = ui::Button::create();
        button_->setAnchorPoint({0, 0});
        button_->setPosition(200, 100);
        button_->setContentSize({100, 50});
        // Touch events and clicks are recorded separately, so a test can tell a press that was
        // cancelled from one that ended as a click.
        button_->addTouchEventListener(
            [this](Node*, ui::TouchEventType type) { events_.push_back(type); });
        button_->addClickEventListener([this](Node*) { ++clicks_; });
        scene_->addChild(button_);
        Director::instance().runWithScene(scene_);
    }
    void TearDown() override { Director::instance().resetForTesting(); }

    // Presses and releases at the same window point with no motion between, the shortest sequence
    // that can count as a click.
    void click(int x, int y) {
        input_.handle(mouseButton(SDL_MOUSEBUTTONDOWN, x, y));
        input_.handle(mouseButton(SDL_MOUSEBUTTONUP, x, y));
    }

    std::shared_ptr<Scene> scene_;
    std::shared_ptr<ui::Button> button_;
    std::vector<ui::TouchEventType> events_;
    int clicks_ = 0;
    WindowInput input_;
};

TEST_F(WindowInputTest, AClickReachesTheButtonUnderItThroughBordersAndDensity) {
    struct Case {
        const char* what;
        float frameWidth, frameHeight, density;
        int x, y;  // window coordinates, origin top-left
        bool hits;
    };
    // The button covers design x 200..300, y 100..150: in a 1280 x 720 window that is
    // x 200..300 and, from the top, y 570..620.
    const Case cases[] = {
        {"plain window", 1280, 720, 1, 250, 595, true},
        {"y measured from the top", 1280, 720, 1, 250, 125, false},
        {"left border of a wide window", 1600, 720, 1, 160 + 250, 595, true},
        {"wide window without the border offset", 1600, 720, 1, 250, 595, false},
        {"high-density screen", 2560, 1440, 2, 250, 595, true},
        {"half-size window", 640, 360, 1, 125, 297, true},
    };
    for (const Case& c : cases) {
        Director::instance().setFrameSize(c.frameWidth, c.frameHeight);
        input_.setPixelDensity(c.density, c.density);
        // The button and its counter live on through the loop, so the count restarts for each
        // case.
        clicks_ = 0;
        click(c.x, c.y);
        EXPECT_EQ(clicks_, c.hits ? 1 : 0) << c.what;
    }
}

// The first move stays on the button and the second leaves it, to about design (600, 420), where
// the release follows. Only the first and last events are checked, so the number and kind of
// events between them may vary.
TEST_F(WindowInputTest, DraggingOffTheButtonCancelsInsteadOfClicking) {
    input_.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 250, 595));
    EXPECT_TRUE(input_.isPressed());
    input_.handle(mouseMotion(260, 595));
    input_.handle(mouseMotion(600, 300));
    input_.handle(mouseButton(SDL_MOUSEBUTTONUP, 600, 300));
    EXPECT_EQ(clicks_, 0);
    ASSERT_FALSE(events_.empty());
    EXPECT_EQ(events_.front(), ui::TouchEventType::BEGAN);
    EXPECT_EQ(events_.back(), ui::TouchEventType::CANCELED);
    EXPECT_FALSE(input_.isPressed());
}

// The motion comes first, while nothing is pressed. The right button then goes down and up over
// the button, where a left click would have registered.
TEST_F(WindowInputTest, OnlyTheLeftButtonTouchesAndMovesWithoutPressAreIgnored) {
    EXPECT_FALSE(input_.handle(mouseMotion(250, 595)));
    input_.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 250, 595, SDL_BUTTON_RIGHT));
    input_.handle(mouseButton(SDL_MOUSEBUTTONUP, 250, 595, SDL_BUTTON_RIGHT));
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(clicks_, 0);
}

TEST_F(WindowInputTest, LosingFocusMidPressCancelsTheTouch) {
    input_.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 250, 595));
    input_.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    // This release finds pressed_ already false and is dropped; otherwise the touch would end a
    // second time, after its cancel.
    input_.handle(mouseButton(SDL_MOUSEBUTTONUP, 250, 595));
    EXPECT_EQ(clicks_, 0);
    // Exactly two events, the began and the cancel. The fatal assertion also guards the index on
    // the next line.
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[1], ui::TouchEventType::CANCELED);
}

TEST_F(WindowInputTest, TypingGoesToTheFieldThatHoldsTheKeyboard) {
    auto field = ui::TextField::create("ID", "", 20);
    field->setAnchorPoint({0, 0});
    field->setPosition(200, 300);
    field->setContentSize({200, 40});
    field->setMaxLengthEnabled(true);
    field->setMaxLength(4);
    scene_->addChild(field);

    EXPECT_FALSE(input_.handle(textInput("x"))) << "no field holds the keyboard yet";
    // The field spans design y 300..340, so 320 from the bottom is window y 400, given as 720 -
    // 320.
    click(300, 720 - 320);  // tapping the field attaches the keyboard
    ASSERT_TRUE(field->isAttachedWithIME());
    EXPECT_EQ(focusedTextField(*scene_), field.get());

    input_.handle(textInput("ab"));
    input_.handle(textInput("\xea\xb0\x80"));  // one Korean syllable
    // Removes the whole three-byte syllable and leaves "ab". Of the next text only "c" and "d" fit
    // within the maximum of 4, which gives "abcd".
    input_.handle(keyDown(SDLK_BACKSPACE));
    input_.handle(textInput("cde"));  // past the maximum of 4 characters
    EXPECT_EQ(field->getString(), "abcd");

    input_.handle(keyDown(SDLK_RETURN));
    EXPECT_FALSE(field->isAttachedWithIME());
    // Return has released the keyboard, so this text finds no field and the string stays as it
    // was.
    input_.handle(textInput("z"));
    EXPECT_EQ(field->getString(), "abcd");
}

TEST_F(WindowInputTest, AHiddenFieldDoesNotTakeTyping) {
    auto field = ui::TextField::create();
    scene_->addChild(field);
    // The keyboard is attached first and the field hidden afterwards. focusedTextField skips
    // hidden nodes, so the text has nowhere to go and handle returns false.
    field->attachWithIME();
    field->setVisible(false);
    EXPECT_EQ(focusedTextField(*scene_), nullptr);
    EXPECT_FALSE(input_.handle(textInput("a")));
    EXPECT_EQ(field->getString(), "");
}

// A scene with a tall list at design x 0..400 (y 0..300) holding ten 100-high rows, a page
// view of three pages at x 600..1000, and a second list drawn over the first one's right half.
class WheelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::instance().resetForTesting();
        scene_ = Scene::create();
        list_ = makeList({0, 0}, {400, 300});
        scene_->addChild(list_);
        pages_ = ui::PageView::create();
        pages_->setAnchorPoint({0, 0});
        pages_->setPosition(600, 0);
        pages_->setContentSize({400, 300});
        for (int i = 0; i < 3; ++i) pages_->addPage(ui::Layout::create());
        scene_->addChild(pages_);
        Director::instance().runWithScene(scene_);
    }
    void TearDown() override { Director::instance().resetForTesting(); }

    // Ten rows of 100 give 1000 of content whatever the list's height, so a 300-high list can
    // scroll from 0 to 700.
    static std::shared_ptr<ui::ListView> makeList(Vec2 at, Size size) {
        auto list = ui::ListView::create();
        list->setAnchorPoint({0, 0});
        list->setPosition(at.x, at.y);
        list->setContentSize(size);
        for (int i = 0; i < 10; ++i) {
            auto row = ui::Layout::create();
            row->setContentSize({size.width, 100});
            list->pushBackCustomItem(row);
        }
        return list;
    }
    // Window y counts from the top of the 720-high window.
    bool turn(float designX, float designY, int dx, int dy, bool flipped = false) {
        // Design y 150 becomes window y 570, which toDesign maps back to 149.5 because it takes
        // the pixel's centre. Points within half a unit of a widget's edge are best avoided.
        return input_.handle(
            wheel(static_cast<int>(designX), static_cast<int>(720 - designY), dx, dy, flipped));
    }

    std::shared_ptr<Scene> scene_;
    std::shared_ptr<ui::ListView> list_;
    std::shared_ptr<ui::PageView> pages_;
    WindowInput input_;
};

// The offset accumulates through the test: 3 notches give 120, one back gives 80, and the flipped
// -1 counts as +1 and gives 40. The turns of 100 notches ask for 4000 units each way and stop at
// the ends of the content.
TEST_F(WheelTest, TheWheelScrollsTheListUnderTheCursorWithinItsContent) {
    EXPECT_TRUE(turn(200, 150, 0, -3));  // towards the player: later rows
    EXPECT_FLOAT_EQ(list_->getScrollOffset(), 3 * kWheelStep);
    EXPECT_TRUE(turn(200, 150, 0, 1));
    EXPECT_FLOAT_EQ(list_->getScrollOffset(), 2 * kWheelStep);
    EXPECT_TRUE(turn(200, 150, 0, -1, /*flipped=*/true));
    EXPECT_FLOAT_EQ(list_->getScrollOffset(), kWheelStep) << "a flipped wheel turns back";
    turn(200, 150, 0, -100);
    EXPECT_FLOAT_EQ(list_->getScrollOffset(), 700.0f) << "1000 of rows in a 300-high list";
    turn(200, 150, 0, 100);
    EXPECT_FLOAT_EQ(list_->getScrollOffset(), 0.0f);

    // x 500 lies in the gap between the list, which ends at 400, and the page view, which starts
    // at 600. The next turn is above both, at y 500 over widgets 300 high.
    EXPECT_FALSE(turn(500, 150, 0, -1)) << "between the widgets nothing scrolls";
    EXPECT_FALSE(turn(200, 500, 0, -1));
    EXPECT_FLOAT_EQ(list_->getScrollOffset(), 0.0f);
}

TEST_F(WheelTest, TheWheelTurnsPagesOneAtATime) {
    int turned = 0;
    pages_->addEventListener([&](Node*, ui::PageView::EventType) { ++turned; });
    // Five notches in one event still turn a single page.
    turn(800, 150, 0, -5);
    EXPECT_EQ(pages_->getCurrentPageIndex(), 1);
    turn(800, 150, 1, 0);
    EXPECT_EQ(pages_->getCurrentPageIndex(), 2);
    turn(800, 150, 0, -1);
    EXPECT_EQ(pages_->getCurrentPageIndex(), 2) << "no page after the last";
    turn(800, 150, 0, 1);
    EXPECT_EQ(pages_->getCurrentPageIndex(), 1);
    // The page changed to 1, to 2 and back to 1. The turn refused at the last page raises no
    // event, because scrollUnder does not call scrollToPage for it.
    EXPECT_EQ(turned, 3);
}

TEST_F(WheelTest, OnlyTheTopmostReachableListScrolls) {
    // A dialog's list over the right half of the screen's list.
    auto dialog = Node::create();
    // The positive z puts the dialog above the screen's list, so its own list is visited later in
    // the walk and replaces the first match.
    dialog->setLocalZOrder(5);
    auto over = makeList({200, 0}, {200, 300});
    dialog->addChild(over);
    scene_->addChild(dialog);

    // x 300 lies in both lists, while x 100 below lies only in the screen's list, since the
    // dialog's list starts at 200.
    turn(300, 150, 0, -1);
    EXPECT_FLOAT_EQ(over->getScrollOffset(), kWheelStep);
    EXPECT_FLOAT_EQ(list_->getScrollOffset(), 0.0f);
    turn(100, 150, 0, -1);
    EXPECT_FLOAT_EQ(list_->getScrollOffset(), kWheelStep) << "outside the dialog's list";

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // Three ways to put the upper list out of reach. Hiding and pausing prune it from the walk,
    // while a disabled list is still visited but fails the isEnabledInTree test.
    const Case cases[] = {
        {"hidden", [&] { dialog->setVisible(false); }},
        {"paused",
         [&] {
             Director::instance().touchDispatcher().pauseEventListenersForTarget(over.get(), true);
         }},
        {"disabled", [&] { over->setEnabled(false); }},
    };
    // All three conditions are restored before each change, so every case tests its own cause
    // alone.
    for (const Case& c : cases) {
        dialog->setVisible(true);
        Director::instance().touchDispatcher().resumeEventListenersForTarget(over.get(), true);
        over->setEnabled(true);
        c.change();
        // Offsets carry over from case to case, so each check compares with the value just before
        // the turn. The screen's list starts the loop at 40 and gains 40 per case, far from its
        // limit of 700.
        const float before = list_->getScrollOffset();
        const float overBefore = over->getScrollOffset();
        turn(300, 150, 0, -1);
        EXPECT_FLOAT_EQ(over->getScrollOffset(), overBefore) << c.what;
        EXPECT_FLOAT_EQ(list_->getScrollOffset(), before + kWheelStep)
            << c.what << ": the list below takes the wheel";
    }
}

}  // namespace
}  // namespace engine
