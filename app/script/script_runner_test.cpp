// The runner against a small running scene: a slider dragged through the real dispatcher, and
// actions that a covered or hidden widget refuses until the wait runs out.

#include "app/script/script_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/running_scene_test_fixture.h"
#include "engine/widgets/button.h"
#include "engine/widgets/slider.h"
#include "engine/widgets/widget.h"

namespace script {
namespace {

class ScriptRunnerTest : public engine::RunningSceneTest {
protected:
    void SetUp() override {
        RunningSceneTest::SetUp();
        slider = engine::ui::Slider::create();
        slider->setContentSize({200, 20});
        slider->setAnchorPoint({0.5f, 0.5f});
        slider->setPosition({640, 360});
        slider->setPercent(10);
        slider->addEventListener([this](engine::Node*, engine::ui::Slider::EventType type) {
            events.push_back(type);
            if (type == engine::ui::Slider::EventType::ON_PERCENTAGE_CHANGED) {
                percents.push_back(slider->getPercent());
            }
        });
        scene->addChild(slider, 0, "slider");
    }

    // Runs the script to its end, a frame between steps; the error, or "" when it passed.
    std::string run(std::string_view source, int* steps = nullptr) {
        auto parsed = parseScript(source);
        if (auto* error = std::get_if<ParseError>(&parsed)) {
            return error->message;
        }
        ScriptRunner runner(std::get<Script>(std::move(parsed)), nullptr);
        int count = 1;
        while (runner.step() == ScriptRunner::State::Running) {
            engine::Director::instance().advance(1.0f / 60.0f);
            ++count;
        }
        if (steps != nullptr) {
            *steps = count;
        }
        return runner.error();
    }

    std::shared_ptr<engine::ui::Slider> slider;
    std::vector<engine::ui::Slider::EventType> events;
    std::vector<int> percents;  // at each change
};

TEST_F(ScriptRunnerTest, DragSlidesTheBallFromWhereItIsToThePercent) {
    int steps = 0;
    EXPECT_EQ(run("drag slider 75\nassert-text slider 75\n", &steps), "");
    EXPECT_EQ(slider->getPercent(), 75);
    // Pressed where the ball was (no jump to the middle first), moved up, released.
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()))
        << ::testing::PrintToString(percents);
    EXPECT_GT(percents.front(), 10);
    EXPECT_LE(percents.front(), 30) << "the first move, a quarter of the way from 10";
    EXPECT_EQ(percents.back(), 75);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), engine::ui::Slider::EventType::ON_SLIDEBALL_DOWN);
    EXPECT_EQ(events.back(), engine::ui::Slider::EventType::ON_SLIDEBALL_UP);
    // The check after the action sees the next frame.
    EXPECT_EQ(steps, 2);

    slider->setMaxPercent(50);
    EXPECT_EQ(run("drag slider 100\n"), "");
    EXPECT_EQ(slider->getPercent(), 50) << "a lower maximum is as far as it goes";
    EXPECT_EQ(run("drag slider 0\n"), "");
    EXPECT_EQ(slider->getPercent(), 0);
}

TEST_F(ScriptRunnerTest, ACoveredOrHiddenWidgetRefusesActionsUntilTheWaitRunsOut) {
    auto button = engine::ui::Button::create();
    button->setContentSize({80, 40});
    button->setPosition({100, 100});
    button->setVisible(false);
    scene->addChild(button, 0, "hidden_button");
    // A panel over the slider takes its touches.
    auto cover = engine::ui::Widget::create();
    cover->setContentSize({400, 100});
    cover->setAnchorPoint({0.5f, 0.5f});
    cover->setPosition({640, 360});
    cover->setTouchEnabled(true);
    cover->setSwallowTouches(true);
    scene->addChild(cover, 10, "cover");

    EXPECT_EQ(run("drag slider 90\n"),
              "script:1: drag slider: the slider stays at 10 (hidden, covered, disabled or "
              "paused) after 10 s");
    EXPECT_EQ(slider->getPercent(), 10);
    EXPECT_EQ(run("assert-visible slider\ntap hidden_button\n"),
              "script:2: tap hidden_button: the widget does not take the tap (hidden, covered, "
              "disabled or paused) after 10 s");

    cover->setVisible(false);
    EXPECT_EQ(run("drag slider 90\n"), "");
    EXPECT_EQ(slider->getPercent(), 90);
}

// tap-any takes the first of its widgets that is shown and takes the tap; a missing or hidden
// one is passed over, and when none takes it the wait runs out.
TEST_F(ScriptRunnerTest, TapAnyTapsTheFirstWidgetThatTakesTheTap) {
    std::vector<std::string> clicked;
    const auto button = [&](const std::string& name, engine::Vec2 at, bool visible) {
        auto b = engine::ui::Button::create();
        b->setContentSize({80, 40});
        b->setPosition(at);
        b->setVisible(visible);
        b->addClickEventListener([&clicked, name](engine::Node*) { clicked.push_back(name); });
        scene->addChild(b, 0, name);
    };
    button("check", {100, 100}, false);
    button("call", {300, 100}, true);
    button("raise", {500, 100}, true);

    EXPECT_EQ(run("tap-any nowhere|check|call|raise\n"), "");
    EXPECT_EQ(clicked, std::vector<std::string>{"call"});
    EXPECT_EQ(run("tap-any check|nowhere 0.1\n"),
              "script:1: tap-any check|nowhere: none of them takes the tap (missing, hidden, "
              "covered, disabled or paused) after 0.1 s");
    EXPECT_EQ(clicked.size(), 1u);
}

}  // namespace
}  // namespace script
