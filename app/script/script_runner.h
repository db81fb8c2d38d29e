#pragma once
// Runs an automation script against the running client, driven by the client's own frame
// loop: step() once after every frame. Actions (tap, type, drag) go through the real touch
// dispatcher, so a hidden, covered or paused widget does not answer a script either; an
// action that finds its widget not ready tries again each frame until the wait runs out.
// After an action the step ends, so the next line sees the frame that followed it. Waits
// count frames (60 a second), which makes a headless run deterministic.
//
// wait-log and wait-message look at what arrived since the previous line of their kind
// matched (from the start for the first), so a reply that came while an earlier line was
// waiting is still found. Texts typed into password fields are never logged or printed.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "app/script/script.h"

namespace engine {
class Node;
}

namespace script {

class ScriptRunner {
public:
    enum class State { Running, Passed, Failed };
    // Where dump without a file goes (standard output in the client).
    using Printer = std::function<void(std::string_view text)>;

    ScriptRunner(Script script, Printer print);

    // Runs the script's lines that are due this frame.
    State step();
    State state() const { return state_; }
    // "script:LINE: ..." once failed.
    const std::string& error() const { return error_; }

    // More lines to run after those given so far (a control connection sends them one by
    // one); a runner that had passed runs again.
    void append(Script more);
    // After a failure: drops the failed line and goes on with the next.
    void skipFailedLine();
    // Whether a line given has not ended yet.
    bool hasUnfinishedLines() const { return next_ < script_.commands.size(); }
    // Drops the lines not finished yet (the one waiting or failed among them); the runner has
    // passed. Not from inside step().
    void dropUnfinished();
    // Told of every line as it ends: `error` is null when it passed.
    using LineListener = std::function<void(const Command& line, const std::string* error)>;
    void setLineListener(LineListener listener) { lineListener_ = std::move(listener); }

    // The client's log lines (from any thread) and the messages it took from the server
    // (main thread), for the waits.
    void noteLogLine(std::string_view line);
    void noteMessage(uint16_t opcode);

private:
    enum class Outcome { Done, NotYet, Failed };

    Outcome run(const Command& command);
    Outcome tap(const Command& command);
    // Taps the first of the paths (separated by '|') that is shown and takes the tap.
    bool tapFirstOf(std::string_view paths);
    Outcome tapUntil(const Command& command);
    Outcome type(const Command& command);
    Outcome drag(const Command& command);
    Outcome waitScreen(const Command& command);
    Outcome waitLog(const Command& command);
    Outcome waitMessage(const Command& command);
    Outcome assertText(const Command& command);
    Outcome dump(const Command& command);
    Outcome screenshot(const Command& command);

    std::shared_ptr<engine::Node> find(const std::string& path) const;
    Outcome fail(const Command& command, const std::string& why);
    // Why the current line has not succeeded yet, for the message when its wait runs out.
    void notYetBecause(std::string why) { notYet_ = std::move(why); }
    void logCommand(const Command& command) const;

    Script script_;
    Printer print_;
    LineListener lineListener_;
    State state_ = State::Running;
    std::string error_;
    size_t next_ = 0;
    int framesWaited_ = 0;
    bool logged_ = false;
    std::string notYet_;

    std::mutex logMutex_;
    std::deque<std::string> logLines_;  // not yet matched by a wait-log
    std::deque<uint16_t> messages_;     // not yet matched by a wait-message
};

}  // namespace script
