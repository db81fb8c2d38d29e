/*
 * Plays a script against the running game. Each call of step() counts as one frame and works from
 * the command at next_: one that is not ready is tried again by the next call until its timeout,
 * and a finished one moves next_ on. Commands find widgets by path in the running scene and act
 * through the engine's test touches. Log lines and messages arrive through noteLogLine and
 * noteMessage and stay in queues that the waits use up. After a failure step() does nothing until
 * skipFailedLine or dropUnfinished is called.
 */
#include "app/script/script_runner.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <utility>

#include "app/game_main.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/input/touch_testing.h"
#include "engine/widgets/slider.h"
#include "engine/widgets/text_field.h"
#include "engine/widgets/widget.h"
#include "engine/window/frame_capture.h"
#include "net/opcodes.h"

namespace script {
namespace {

// What the waits keep that no line has matched yet; the oldest go first past this.
constexpr size_t kKeptLogLines = 4096;
constexpr size_t kKeptMessages = 4096;
// The runner's own lines ("script:3: tap ok") must not satisfy a wait-log of the same text.
constexpr std::string_view kOwnPrefix = "script:";

bool isAction(CommandKind kind) {
    return kind == CommandKind::Tap || kind == CommandKind::Type || kind == CommandKind::Drag ||
           kind == CommandKind::TapAny || kind == CommandKind::TapUntil;
}

std::string seconds(int frames) {
    const double value = static_cast<double>(frames) / kFramesPerSecond;
    char text[32];
    // %g leaves out trailing zeros: 150 frames read "2.5 s" and 600 read "10 s".
    std::snprintf(text, sizeof text, "%g s", value);
    return text;
}

bool isPasswordField(const engine::Node* node) {
    const auto* field = dynamic_cast<const engine::ui::TextField*>(node);
    return field != nullptr && field->isPasswordEnabled();
}

bool writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    // Closing before the test flushes what is still buffered, so a write that fails only then is
    // reported too.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

ScriptRunner::ScriptRunner(Script script, Printer print)
    : script_(std::move(script)), print_(std::move(print)) {}

void ScriptRunner::append(Script more) {
    for (Command& command : more.commands) {
        script_.commands.push_back(std::move(command));
    }
    // Only a runner that had finished starts again. After a failure the new commands are queued,
    // but the state stays Failed until skipFailedLine is called.
    if (state_ == State::Passed) {
        state_ = State::Running;
    }
}

void ScriptRunner::dropUnfinished() {
    // Keeps the finished commands in front of next_ and drops the rest, including a line that
    // failed, since next_ still points at it. Passed then means nothing is left, and append can
    // set the runner going again. The queued log lines and messages stay.
    script_.commands.resize(std::min(next_, script_.commands.size()));
    framesWaited_ = 0;
    logged_ = false;
    notYet_.clear();
    error_.clear();
    state_ = State::Passed;
}

void ScriptRunner::skipFailedLine() {
    if (state_ != State::Failed) {
        return;
    }
    // step() leaves next_ on the line that failed, so this moves past it. If it was the last line,
    // the next step() ends as Passed.
    ++next_;
    framesWaited_ = 0;
    logged_ = false;
    notYet_.clear();
    error_.clear();
    state_ = State::Running;
}

void ScriptRunner::noteLogLine(std::string_view line) {
    if (line.substr(0, kOwnPrefix.size()) == kOwnPrefix) {
        return;
    }
    // waitLog takes the same lock, so lines may come in from another thread while a script runs.
    std::lock_guard<std::mutex> lock(logMutex_);
    logLines_.emplace_back(line);
    if (logLines_.size() > kKeptLogLines) {
        logLines_.pop_front();
    }
}

void ScriptRunner::noteMessage(uint16_t opcode) {
    // Unlike logLines_, this queue has no lock, so noteMessage must not run at the same time as
    // step().
    messages_.push_back(opcode);
    if (messages_.size() > kKeptMessages) {
        messages_.pop_front();
    }
}

ScriptRunner::State ScriptRunner::step() {
    while (state_ == State::Running) {
        if (next_ >= script_.commands.size()) {
            state_ = State::Passed;
            break;
        }
        const Command& command = script_.commands[next_];
        if (!logged_) {
            logCommand(command);
            logged_ = true;
        }
        Outcome outcome = run(command);
        // framesWaited_ counts the tries that ended in NotYet. With a timeout of 60 frames the
        // 60th such try fails, and the error gives the last reason kept in notYet_, as in "no
        // widget there after 1 s".
        if (outcome == Outcome::NotYet && ++framesWaited_ >= command.timeoutFrames) {
            outcome = fail(command, notYet_ + " after " + seconds(command.timeoutFrames));
        }
        if (outcome == Outcome::Failed) {
            if (lineListener_) {
                lineListener_(command, &error_);
            }
            break;
        }
        if (outcome == Outcome::NotYet) {
            break;
        }
        if (lineListener_) {
            lineListener_(command, nullptr);
        }
        // Clearing these gives the next line its full timeout and its own log entry. Waits,
        // checks, dumps and screenshots then go on to the next line within the same call.
        ++next_;
        framesWaited_ = 0;
        logged_ = false;
        notYet_.clear();
        if (isAction(command.kind)) {
            break;  // the next line sees the frame after the action
        }
    }
    return state_;
}

ScriptRunner::Outcome ScriptRunner::run(const Command& command) {
    switch (command.kind) {
        case CommandKind::Tap:
            return tap(command);
        case CommandKind::Type:
            return type(command);
        case CommandKind::Drag:
            return drag(command);
        case CommandKind::WaitScreen:
            return waitScreen(command);
        case CommandKind::WaitWidget: {
            auto node = find(command.target);
            if (node && node->isVisibleInTree()) {
                return Outcome::Done;
            }
            notYetBecause(node ? "still hidden" : "not there");
            return Outcome::NotYet;
        }
        case CommandKind::WaitLog:
            return waitLog(command);
        case CommandKind::WaitMessage:
            return waitMessage(command);
        case CommandKind::AssertText:
            return assertText(command);
        case CommandKind::AssertVisible:
        case CommandKind::AssertHidden: {
            auto node = find(command.target);
            const bool visible = node && node->isVisibleInTree();
            const bool wantVisible = command.kind == CommandKind::AssertVisible;
            // The checks are decided at once, with no retry. A missing widget counts as not
            // visible, so assert-hidden passes for it and "no widget there" can only come from
            // assert-visible.
            if (visible == wantVisible) {
                return Outcome::Done;
            }
            return fail(command, !node ? "no widget there" : visible ? "visible" : "hidden");
        }
        case CommandKind::Dump:
            return dump(command);
        case CommandKind::Screenshot:
            return screenshot(command);
        case CommandKind::TapAny:
            return tapFirstOf(command.target) ? Outcome::Done : Outcome::NotYet;
        case CommandKind::TapUntil:
            return tapUntil(command);
    }
    return fail(command, "unknown command");
}

// Null both without a running scene and without a match, so a widget that was found also means
// there is a scene to dereference.
std::shared_ptr<engine::Node> ScriptRunner::find(const std::string& path) const {
    const std::shared_ptr<engine::Scene>& scene = engine::Director::instance().runningScene();
    return scene ? scene->findByPath(path) : nullptr;
}

// Sets the error and the state and returns Failed, so that callers can return its result directly.
// A message reads like "script:3: tap PATH: no widget there after 10 s".
ScriptRunner::Outcome ScriptRunner::fail(const Command& command, const std::string& why) {
    std::string subject(commandWord(command.kind));
    if (!command.target.empty()) {
        subject += " " + command.target;
    }
    error_ = "script:" + std::to_string(command.line) + ": " + subject + ": " + why;
    state_ = State::Failed;
    return Outcome::Failed;
}

void ScriptRunner::logCommand(const Command& command) const {
    std::string line(commandWord(command.kind));
    if (!command.target.empty()) {
        line += " " + command.target;
    }
    if (command.kind == CommandKind::Type || command.kind == CommandKind::AssertText) {
        // A field that is not there yet may turn out to be a password field.
        auto node = find(command.target);
        // The text is written out only when the widget exists and is not a password field; in the
        // other cases three stars stand in for it.
        line += node && !isPasswordField(node.get()) ? " \"" + command.text + "\"" : " ***";
    } else if (command.kind == CommandKind::Drag) {
        line += " " + std::to_string(command.percent);
    }
    engine::log("script:%d: %s", command.line, line.c_str());
}

// ---- actions --------------------------------------------------------------------------------

ScriptRunner::Outcome ScriptRunner::tap(const Command& command) {
    const std::shared_ptr<engine::Scene>& scene = engine::Director::instance().runningScene();
    auto node = find(command.target);
    if (!node) {
        notYetBecause("no widget there");
        return Outcome::NotYet;
    }
    if (!engine::testing::tap(*scene, command.target)) {
        notYetBecause("the widget does not take the tap (hidden, covered, disabled or paused)");
        return Outcome::NotYet;
    }
    return Outcome::Done;
}

bool ScriptRunner::tapFirstOf(std::string_view paths) {
    const std::shared_ptr<engine::Scene>& scene = engine::Director::instance().runningScene();
    while (!paths.empty()) {
        // For a|b the first round takes a and leaves b; the second finds no bar, takes b and
        // leaves nothing. The order matters, because the first path that takes the tap ends the
        // search.
        const size_t bar = paths.find('|');
        const std::string path(paths.substr(0, bar));
        paths = bar == std::string_view::npos ? std::string_view() : paths.substr(bar + 1);
        // Only a widget that is there and shown is tapped: a missing one is no failure here.
        const auto node = find(path);
        if (scene && node && node->isVisibleInTree() && engine::testing::tap(*scene, path)) {
            return true;
        }
    }
    notYetBecause("none of them takes the tap (missing, hidden, covered, disabled or paused)");
    return false;
}

// The screen is checked first, so nothing is tapped once it is shown. A tap that lands still gives
// NotYet, which makes the timeout cover the whole wait and not each tap. The reason from
// waitScreen is put back after tapFirstOf, so a timeout names the screen that was showing.
ScriptRunner::Outcome ScriptRunner::tapUntil(const Command& command) {
    if (waitScreen(command) == Outcome::Done) {
        return Outcome::Done;
    }
    const std::string why = notYet_;
    tapFirstOf(command.text);
    notYetBecause(why);
    return Outcome::NotYet;
}

ScriptRunner::Outcome ScriptRunner::type(const Command& command) {
    const std::shared_ptr<engine::Scene>& scene = engine::Director::instance().runningScene();
    auto node = find(command.target);
    if (!node) {
        notYetBecause("no widget there");
        return Outcome::NotYet;
    }
    auto field = std::dynamic_pointer_cast<engine::ui::TextField>(node);
    if (!field) {
        return fail(command, std::string("a ") + node->typeName() + " is no text field");
    }
    // Typing replaces what the field held, as a player would clear it first: tap it (which
    // opens the keyboard), clear, type, close the keyboard.
    if (!engine::testing::tap(*scene, command.target) || !field->isAttachedWithIME()) {
        notYetBecause("the field does not take the tap (hidden, covered, disabled or paused)");
        return Outcome::NotYet;
    }
    field->clearTyped();
    field->typeText(command.text);
    field->closeKeyboard();
    return Outcome::Done;
}

ScriptRunner::Outcome ScriptRunner::drag(const Command& command) {
    auto node = find(command.target);
    if (!node) {
        notYetBecause("no widget there");
        return Outcome::NotYet;
    }
    auto slider = std::dynamic_pointer_cast<engine::ui::Slider>(node);
    if (!slider) {
        return fail(command, std::string("a ") + node->typeName() + " is no slider");
    }
    // The percent is used as a value on the slider's own scale and is cut to its maximum. With a
    // maximum of 200, drag 50 aims at a quarter of the width; with a maximum of 40 it aims at 40.
    // Raising maximum to at least 1 keeps pointAt from dividing by zero.
    const int maximum = std::max(1, slider->getMaxPercent());
    const int wanted = std::min(command.percent, slider->getMaxPercent());
    const engine::Size& size = slider->getContentSize();
    const auto pointAt = [&](int percent) {
        const float x = size.width * static_cast<float>(percent) / static_cast<float>(maximum);
        return slider->convertToWorldSpace({x, size.height / 2});
    };
    // From the ball to the wanted place, as a finger would slide it.
    const engine::Vec2 from = pointAt(slider->getPercent());
    const engine::Vec2 to = pointAt(wanted);
    constexpr int kMoves = 4;
    engine::testing::press(from);
    for (int i = 1; i <= kMoves; ++i) {
        engine::testing::moveTo(from + (to - from) * (static_cast<float>(i) / kMoves));
    }
    // Where the ball got to before it is let go: a slider that springs back when released
    // (the Big Two table's sort slider) has still been slid.
    const int reached = slider->getPercent();
    engine::testing::release(to);
    // The value must match exactly. If it does not, the whole drag is repeated in the next frame,
    // starting from where the ball is then.
    if (reached != wanted) {
        notYetBecause("the slider stays at " + std::to_string(reached) +
                      " (hidden, covered, disabled or paused)");
        return Outcome::NotYet;
    }
    return Outcome::Done;
}

// ---- waits ----------------------------------------------------------------------------------

ScriptRunner::Outcome ScriptRunner::waitScreen(const Command& command) {
    // Without a game object the current id is taken as 0, while ids given as numbers in a script
    // start at 1.
    const int current = g_GameMain != nullptr ? g_GameMain->m_CurSceneId : 0;
    if (current == command.screenId) {
        return Outcome::Done;
    }
    const std::string_view name = screenName(current);
    notYetBecause("not shown (the screen is " +
                  (name.empty() ? std::to_string(current) : std::string(name)) + ")");
    return Outcome::NotYet;
}

ScriptRunner::Outcome ScriptRunner::waitLog(const Command& command) {
    std::lock_guard<std::mutex> lock(logMutex_);
    const auto found = std::find_if(logLines_.begin(), logLines_.end(), [&](const std::string& l) {
        return l.find(command.target) != std::string::npos;
    });
    if (found == logLines_.end()) {
        notYetBecause("no such log line");
        return Outcome::NotYet;
    }
    // Takes out the matching line and all before it. With A, B and C queued, waiting for B leaves
    // only C, so a second wait for B needs a new line. Lines that came in before the wait began
    // count as well, and a try without a match removes nothing.
    logLines_.erase(logLines_.begin(), found + 1);
    return Outcome::Done;
}

ScriptRunner::Outcome ScriptRunner::waitMessage(const Command& command) {
    const auto found = std::find(messages_.begin(), messages_.end(), command.opcode);
    if (found == messages_.end()) {
        notYetBecause("no such message");
        return Outcome::NotYet;
    }
    // Used up in the same way as the log lines, but from a separate queue, so the two waits do not
    // affect each other.
    messages_.erase(messages_.begin(), found + 1);
    return Outcome::Done;
}

// ---- checks and pictures --------------------------------------------------------------------

ScriptRunner::Outcome ScriptRunner::assertText(const Command& command) {
    auto node = find(command.target);
    if (!node) {
        return fail(command, "no widget there");
    }
    // Comes before the comparison because the message of a mismatch would print the field's text.
    if (isPasswordField(node.get())) {
        return fail(command, "a password field's text is never shown");
    }
    const auto* widget = dynamic_cast<const engine::ui::Widget*>(node.get());
    if (widget == nullptr) {
        return fail(command, std::string("a ") + node->typeName() + " has no text");
    }
    const std::string shown = widget->describeText();
    if (shown != command.text) {
        return fail(command, "the text is \"" + shown + "\", not \"" + command.text + "\"");
    }
    return Outcome::Done;
}

ScriptRunner::Outcome ScriptRunner::dump(const Command& command) {
    const std::shared_ptr<engine::Scene>& scene = engine::Director::instance().runningScene();
    const std::string text =
        scene ? engine::testing::screenDump(*scene) : std::string("(no running scene)\n");
    // Without a file name the text goes to print_, and without a printer the command still counts
    // as done. Having no scene is not a failure here, though it is for screenshot.
    if (command.target.empty()) {
        if (print_) {
            print_(text);
        }
        return Outcome::Done;
    }
    if (!writeFile(command.target, text)) {
        return fail(command, "cannot write the file");
    }
    return Outcome::Done;
}

ScriptRunner::Outcome ScriptRunner::screenshot(const Command& command) {
    const std::shared_ptr<engine::Scene>& scene = engine::Director::instance().runningScene();
    if (!scene) {
        return fail(command, "no running scene");
    }
    std::string error;
    if (!engine::writeFramePng(*scene, command.target, error)) {
        return fail(command, error);
    }
    return Outcome::Done;
}

}  // namespace script
