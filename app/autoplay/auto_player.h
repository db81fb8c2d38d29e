#pragma once
// The self-playing client (`pelora --autoplay N`): logged in by the saved login, it goes to a
// table of its own through the screens as a player does, plays N hands there with a game's
// strategy (table_strategy.h), pressing the table's own buttons, then books the exit and
// leaves for the lobby. It closes the notices a first visit opens, and prints a line per hand:
// hands played, the balance, and the errors met so far (notices the client showed).
//
// Driven by the client's frame loop: step() once before every frame. The way in and the way
// out are automation scripts (app/script/), so their waits and errors are the scripts' own.
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/autoplay/table_strategy.h"
#include "app/script/script_runner.h"

namespace autoplay {

class AutoPlayer {
public:
    enum class State { Playing, Done, Failed };
    using Printer = std::function<void(std::string_view line)>;

    // No hand ending for this long at the table is an error (a stuck table, a lost server).
    static constexpr int kHandTimeoutFrames = 180 * script::kFramesPerSecond;

    AutoPlayer(std::unique_ptr<TableStrategy> strategy, int hands, Printer print);
    // Stops listening to the client's messages.
    ~AutoPlayer();
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;

    State step();
    State state() const { return state_; }
    // "autoplay: ..." once failed.
    const std::string& error() const { return error_; }
    int handsPlayed() const { return handsPlayed_; }
    int errors() const { return errors_; }

private:
    enum class Phase { Opening, AtTable, Leaving };

    void noteMessage(uint16_t opcode);
    void closeNotices();
    void countShownNotices();
    void playTurn();
    void startLeaving();
    bool runScript();
    void fail(const std::string& why);
    std::string balance() const;
    std::string stack() const;

    std::unique_ptr<TableStrategy> strategy_;
    const int hands_;
    Printer print_;
    State state_ = State::Playing;
    Phase phase_ = Phase::Opening;
    std::string error_;
    std::unique_ptr<script::ScriptRunner> runner_;

    int handsPlayed_ = 0;
    int handsEnded_ = 0;  // told by the server, counted when the next step sees them
    int framesSinceHand_ = 0;
    int errors_ = 0;
    bool noticeShown_ = false;
    bool chatClosed_ = false;  // on the way in, in the lobby
};

}  // namespace autoplay
