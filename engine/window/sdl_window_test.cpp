// The real window on SDL's dummy video driver (no display needed): opening, drawing the
// running scene, resizing, closing, and the windowed frame loop.

#include "engine/window/sdl_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/platform/test_temp_dir.h"
#include "engine/widgets/text_field.h"
#include "engine/widgets/widget.h"

namespace engine {
namespace {

// Gives each test a reset director and a window drawn in software. Tests that need other options
// drop window_ and open their own. driver_ is set when the fixture is constructed, before SetUp,
// and lasts until after TearDown, so it covers these later windows too.
class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::instance().resetForTesting();
        window_ = SdlWindow::open(dummyDriverOptions());
        if (!window_) {
            // Skipping in SetUp keeps the test body from running, so the bodies may use window_
            // without a check. TearDown still runs, and resetting a null window_ does nothing.
            GTEST_SKIP() << "SDL's dummy video driver did not start: " << SDL_GetError();
        }
    }
    void TearDown() override {
        // The window goes first, while the director it feeds is still in the state the test left.
        window_.reset();
        Director::instance().resetForTesting();
    }

    static WindowOptions dummyDriverOptions() {
        WindowOptions options;
        options.renderDriver = "software";
        return options;
    }

    static std::shared_ptr<Scene> greenScene() {
        auto scene = Scene::create();
        auto background = ui::Layout::create();
        background->setContentSize({1280, 720});
        background->setBackGroundColor({0, 255, 0});
        scene->addChild(background);
        return scene;
    }

    // Reads one pixel back from the renderer and drops its alpha, giving 0xRRGGBB. argb starts at
    // 0, so a pixel that could not be read compares as black.
    uint32_t pixelAt(int x, int y) {
        SDL_Rect one{x, y, 1, 1};
        uint32_t argb = 0;
        SDL_RenderReadPixels(window_->nativeRenderer(), &one, SDL_PIXELFORMAT_ARGB8888, &argb, 4);
        return argb & 0xFFFFFF;
    }

    // Keeps SDL on the dummy driver whatever display the machine has (the offscreen driver would
    // load the GL stack, whose allocations the leak checker reports).
    ScopedEnv driver_{"SDL_VIDEODRIVER", "dummy"};
    std::unique_ptr<SdlWindow> window_;
};

TEST_F(SdlWindowTest, OpensA1280By720WindowTitledPelora) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_->nativeWindow(), &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    EXPECT_STREQ(SDL_GetWindowTitle(window_->nativeWindow()), "Pelora");
    EXPECT_NE(SDL_GetWindowFlags(window_->nativeWindow()) & SDL_WINDOW_RESIZABLE, 0u);
    // No event has been handled yet: this size comes from the sync that open does itself.
    EXPECT_EQ(Director::instance().getFrameSize(), Size(1280, 720));
}

TEST_F(SdlWindowTest, DrawsTheRunningSceneAndFollowsAResize) {
    Director::instance().runWithScene(greenScene());
    Director::instance().advance(0.0f);
    window_->drawFrame();
    EXPECT_EQ(pixelAt(640, 360), 0x00FF00u);

    // The resize event is handed over directly, without pumping SDL's queue. The handler asks the
    // window for its size and ignores data1 and data2, so the real window has to be resized first.
    SDL_SetWindowSize(window_->nativeWindow(), 1600, 720);
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resized.window.data1 = 1600;
    resized.window.data2 = 720;
    window_->handleEvent(resized);
    EXPECT_EQ(Director::instance().getFrameSize(), Size(1600, 720));
    window_->drawFrame();
    // The scene keeps its 1280 pixels of width at a height of 720, which leaves 320 of the 1600
    // for borders. x = 100 lies in the left one, and x = 800 is the middle of the window.
    EXPECT_EQ(pixelAt(100, 360), 0x000000u) << "border of the wider window";
    EXPECT_EQ(pixelAt(800, 360), 0x00FF00u);
}

TEST_F(SdlWindowTest, ClosingTheWindowEndsTheDirector) {
    for (Uint32 type : {static_cast<Uint32>(SDL_QUIT), static_cast<Uint32>(SDL_WINDOWEVENT)}) {
        // The first pass ends the director; without a reset the second would succeed whatever its
        // event did.
        Director::instance().resetForTesting();
        SDL_Event close{};
        close.type = type;
        // This field matters only for the window event. For SDL_QUIT the handler decides on the
        // type alone.
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        SDL_PushEvent(&close);
        window_->pumpEvents();
        EXPECT_TRUE(Director::instance().isEnded()) << "event type " << type;
    }
}

// The application may ask before it ends (the exit dialog); a quit request still ends at once.
TEST_F(SdlWindowTest, AnOnCloseHandlerTakesTheCloseButtonButNotAQuitRequest) {
    // Handlers are copied from the options when a window opens, so the fixture's window cannot
    // gain one later and is replaced.
    window_.reset();
    WindowOptions options = dummyDriverOptions();
    int closes = 0;
    options.onClose = [&closes] { ++closes; };
    window_ = SdlWindow::open(options);
    ASSERT_NE(window_, nullptr);

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(window_->nativeWindow());
    SDL_PushEvent(&close);
    window_->pumpEvents();
    EXPECT_EQ(closes, 1);
    // The handler runs in place of ending the director, not in addition to it.
    EXPECT_FALSE(Director::instance().isEnded());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    window_->pumpEvents();
    // The quit request is handled before onClose is looked at, so the count stays at 1.
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(Director::instance().isEnded());
}

TEST_F(SdlWindowTest, TheWindowedLoopRunsFramesUntilTheDirectorEnds) {
    window_.reset();  // runWindowed opens its own
    auto scene = greenScene();
    // This callback is what lets runWindowed return: once three frames are counted it ends the
    // director, and the loop stops.
    scene->schedule(
        [](float) {
            if (Director::instance().frameCount() >= 3)
                Director::instance().end();
        },
        0.0f, "stop");
    Director::instance().runWithScene(scene);
    ASSERT_TRUE(runWindowed(dummyDriverOptions()));
    EXPECT_TRUE(Director::instance().isEnded());
    EXPECT_GE(Director::instance().frameCount(), 3u);
}

TEST_F(SdlWindowTest, F11TogglesFullScreenAndEscIsTheBackKey) {
    window_.reset();
    int backs = 0;
    WindowOptions options = dummyDriverOptions();
    options.onBack = [&] { ++backs; };
    options.icon = "Icon/missing.png";  // no icon file: SDL's own, and the window still opens
    window_ = SdlWindow::open(options);
    ASSERT_TRUE(window_);

    // Sends a key press straight to the handler. A nonzero repeat is how SDL marks the presses it
    // generates while a key is held.
    auto key = [&](SDL_Keycode sym, Uint8 repeat = 0) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = sym;
        event.key.repeat = repeat;
        window_->handleEvent(event);
    };
    key(SDLK_F11);
    EXPECT_TRUE(window_->isFullscreen());
    key(SDLK_F11, 1);
    EXPECT_TRUE(window_->isFullscreen()) << "a held key does not toggle again";
    key(SDLK_F11);
    EXPECT_FALSE(window_->isFullscreen());

    key(SDLK_ESCAPE);
    // A repeat does not reach the back key's case, so the two presses count as one.
    key(SDLK_ESCAPE, 1);
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(Director::instance().isEnded()) << "Esc is not a way out by itself";
}

TEST_F(SdlWindowTest, DigitsAndBackspaceNoTextFieldTakesGoToTheKeypad) {
    window_.reset();
    std::string keys;
    WindowOptions options = dummyDriverOptions();
    // Backspace is recorded as '<' so that the expected text can show it.
    options.onKeypadKey = [&](char key) { keys += key == '\b' ? '<' : key; };
    window_ = SdlWindow::open(options);
    ASSERT_TRUE(window_);
    Director::instance().runWithScene(greenScene());

    auto typed = [&](const char* text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // The event holds its text in a fixed array, so the copy is bounded by that array's size.
        SDL_strlcpy(event.text.text, text, sizeof event.text.text);
        window_->handleEvent(event);
    };
    typed("4");
    typed("a");   // not a digit
    typed("12");  // a paste, not a key
    typed("0");
    SDL_Event backspace{};
    backspace.type = SDL_KEYDOWN;
    backspace.key.keysym.sym = SDLK_BACKSPACE;
    window_->handleEvent(backspace);
    // "4", "0" and the backspace got through; "a" is outside the digit range and "12" has a second
    // character.
    EXPECT_EQ(keys, "40<");

    // A text field that holds the keyboard takes them itself.
    auto field = ui::TextField::create();
    field->setContentSize({200, 40});
    Director::instance().runningScene()->addChild(field);
    // From here the field holds the keyboard and input_ takes the events, so keys stays "40<". The
    // backspace removes the 7 again, which leaves the field empty.
    field->attachWithIME();
    typed("7");
    window_->handleEvent(backspace);
    EXPECT_EQ(keys, "40<");
    EXPECT_EQ(field->getString(), "");
}

// Needs no window, only the environment, so it does without the fixture.
TEST(DisplayAvailableTest, AnX11OrWaylandDisplayCounts) {
    struct Case {
        const char* x11;
        const char* wayland;
        bool available;
    };
    // A null leaves the variable unset. The second row sets both to empty text, which must count
    // as no display.
    const Case cases[] = {{nullptr, nullptr, false},
                          {"", "", false},
                          {":0", nullptr, true},
                          {nullptr, "wayland-0", true}};
    for (const Case& c : cases) {
        // Both settings last for one pass of the loop, so no case sees the values of the one
        // before.
        ScopedEnv x11("DISPLAY", c.x11);
        ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(displayAvailable(), c.available)
            << (c.x11 ? c.x11 : "(unset)") << " / " << (c.wayland ? c.wayland : "(unset)");
    }
}

}  // namespace
}  // namespace engine
