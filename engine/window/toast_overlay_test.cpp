/*
 * Drives a ToastOverlay by hand-fed time steps, so fading, expiry and queueing are checked without
 * a window or a real clock. A posted text waits in line until an advance() brings it on screen,
 * which is why the tests advance before they read shown(). Each test builds its own overlay, so no
 * state carries over between them. The last one posts from several threads while the main thread
 * keeps advancing.
 */
#include "engine/window/toast_overlay.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

// Keeps the order of shown(), oldest first, so one comparison checks both content and order.
std::vector<std::string> shownTexts(const ToastOverlay& overlay) {
    std::vector<std::string> texts;
    for (const ShownToast& toast : overlay.shown()) {
        texts.push_back(toast.text);
    }
    return texts;
}

TEST(ToastOverlay, AToastFadesInStaysAndGoes) {
    ToastOverlay overlay;
    overlay.post("Сервертэй холбогдож чадсангүй");
    EXPECT_TRUE(overlay.shown().empty());  // shown from the next frame on
    overlay.advance(0.0f);
    ASSERT_EQ(overlay.shown().size(), 1u);
    EXPECT_FLOAT_EQ(overlay.shown()[0].opacity, 0.0f);

    overlay.advance(ToastOverlay::kFadeSeconds / 2);
    EXPECT_NEAR(overlay.shown()[0].opacity, 0.5f, 1e-4);
    overlay.advance(ToastOverlay::kShowSeconds / 2);
    EXPECT_FLOAT_EQ(overlay.shown()[0].opacity, 1.0f);
    EXPECT_EQ(overlay.shown()[0].text, "Сервертэй холбогдож чадсангүй");

    // Fading out over the last kFadeSeconds, then gone exactly when its time is up.
    overlay.advance(ToastOverlay::kShowSeconds / 2 - ToastOverlay::kFadeSeconds);
    EXPECT_NEAR(overlay.shown()[0].opacity, 0.5f, 1e-3);
    // The steps so far add up to kShowSeconds - 0.01, so the toast is still up; the next 0.02
    // carries it past the end.
    overlay.advance(ToastOverlay::kFadeSeconds / 2 - 0.01f);
    ASSERT_EQ(overlay.shown().size(), 1u);
    overlay.advance(0.02f);
    EXPECT_TRUE(overlay.shown().empty());
}

TEST(ToastOverlay, ClockThatStandsStillOrGoesBackAgesNothing) {
    ToastOverlay overlay;
    overlay.post("a");
    overlay.advance(0.0f);
    overlay.advance(1.0f);
    overlay.advance(-100.0f);
    // A NaN added to an age would stay there, and the toast would never compare as expired.
    overlay.advance(std::numeric_limits<float>::quiet_NaN());
    ASSERT_EQ(overlay.shown().size(), 1u);
    // Only the 1.0 step counted, so this brings the age to exactly kShowSeconds.
    overlay.advance(ToastOverlay::kShowSeconds - 1.0f);
    EXPECT_TRUE(overlay.shown().empty());
}

TEST(ToastOverlay, StacksTheNewestAtTheBottomAndQueuesTheRest) {
    ToastOverlay overlay;
    for (const char* text : {"one", "two", "three", "four", "five"}) {
        overlay.post(text);
    }
    overlay.advance(0.1f);
    EXPECT_EQ(shownTexts(overlay), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(overlay.waitingCount(), 2u);
    const auto shown = overlay.shown();
    EXPECT_EQ(shown[0].slot, 2);  // the oldest on top
    EXPECT_EQ(shown[2].slot, 0);

    // A toast posted later lines up behind them and ages only once shown.
    overlay.advance(ToastOverlay::kShowSeconds / 2);
    overlay.post("six");
    // The first three reach kShowSeconds + 0.1 and leave; the same call brings in the next three
    // at age zero, hence the zero opacity below.
    overlay.advance(ToastOverlay::kShowSeconds / 2);
    EXPECT_EQ(shownTexts(overlay), (std::vector<std::string>{"four", "five", "six"}));
    EXPECT_EQ(overlay.waitingCount(), 0u);
    EXPECT_FLOAT_EQ(overlay.shown()[2].opacity, 0.0f);
    overlay.advance(ToastOverlay::kShowSeconds);
    EXPECT_TRUE(overlay.shown().empty());
}

TEST(ToastOverlay, IgnoresRepeatsAndEmptyTextsAndCapsTheLine) {
    ToastOverlay overlay;
    overlay.post("");
    overlay.post("same");
    overlay.post("same");
    overlay.advance(0.1f);
    overlay.post("same");  // shown already
    EXPECT_EQ(shownTexts(overlay), (std::vector<std::string>{"same"}));
    EXPECT_EQ(overlay.waitingCount(), 0u);
    overlay.advance(ToastOverlay::kShowSeconds);
    overlay.post("same");  // gone, so it may come again
    overlay.advance(0.1f);
    EXPECT_EQ(shownTexts(overlay), (std::vector<std::string>{"same"}));

    // Headless nothing advances: the line keeps the newest kMaxWaiting.
    ToastOverlay unseen;
    // Five too many: "toast 0" to "toast 4" drop out, leaving "toast 5" at the front.
    const size_t posted = ToastOverlay::kMaxWaiting + 5;
    for (size_t i = 0; i < posted; ++i) {
        unseen.post("toast " + std::to_string(i));
    }
    EXPECT_EQ(unseen.waitingCount(), ToastOverlay::kMaxWaiting);
    unseen.advance(0.1f);
    EXPECT_EQ(unseen.shown().front().text, "toast 5");
}

TEST(ToastOverlay, TakesPostsFromOtherThreads) {
    ToastOverlay overlay;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        posters.emplace_back([&overlay, t] {
            for (int i = 0; i < 50; ++i) {
                // All 200 texts differ, so none is dropped as a repeat.
                overlay.post(std::to_string(t) + "/" + std::to_string(i));
            }
        });
    }
    for (int frame = 0; frame < 200; ++frame) {
        overlay.advance(0.5f);
        (void)overlay.shown();
    }
    for (std::thread& poster : posters) {
        poster.join();
    }
    overlay.advance(0.0f);
    // How posts and frames interleave varies from run to run, so only the upper limits can be
    // checked.
    EXPECT_LE(overlay.shown().size(), ToastOverlay::kMaxShown);
    EXPECT_LE(overlay.waitingCount(), ToastOverlay::kMaxWaiting);
}

}  // namespace
}  // namespace engine
