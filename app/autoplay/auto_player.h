#pragma once
// The self-playing client (`pelora --autoplay N`): logged in by the saved login, it plays its
// games one after the other. For each it goes to a table of its own through the screens as a
// player does (from the channel screen; after the first game, back through the lobby's back
// button), plays N hands (or games) there with the game's strategy (table_strategy.h),
// pressing the table's own buttons and cards, then books the exit, answers its turns until the
// table lets it go, and is back in the lobby. It closes the notices a first visit opens, and
// prints a line per hand: hands played, the stack, and the errors met so far (notices the
// client showed).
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
#include <vector>

#include "app/autoplay/table_strategy.h"
#include "app/script/script_runner.h"

namespace autoplay {

class AutoPlayer {
public:
    enum class State { Playing, Done, Failed };
    using Printer = std::function<void(std::string_view line)>;

    // No hand ending for this long at the table is an error (a stuck table, a lost server).
    static constexpr int kHandTimeoutFrames = 180 * script::kFramesPerSecond;

    // Plays `hands` of each game, in order.
    AutoPlayer(std::vector<std::unique_ptr<TableStrategy>> games, int hands, Printer print);
    // Stops listening to the client's messages.
    ~AutoPlayer();
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;

    State step();
    State state() const { return state_; }
    // "autoplay: ..." once failed.
    const std::string& error() const { return error_; }
    // Of the game being played (the last, once done).
    int handsPlayed() const { return handsPlayed_; }
    int errors() const { return errors_; }

private:
    enum class Phase { ToLobby, ToTable, AtTable, Leaving };

    const TableStrategy& game() const { return *games_[current_]; }
    void startGame(const std::string& toTheChannel);
    void noteMessage(uint16_t opcode);
    void closeNotices();
    void countShownNotices();
    void playTurn();
    void startLeaving();
    // In the game's lobby, balances known: on to a table, unless the silver does not cover one.
    void makeTable();
    // After a hand: why the player cannot be dealt another (no money left at the table).
    std::optional<std::string> cannotGoOn() const;
    void finishGame();
    bool runScript();
    void fail(const std::string& why);
    std::string balance() const;
    std::string stack() const;
    // "hands played 3, games played 3": the games played so far.
    std::string roundsPlayed() const;

    std::vector<std::unique_ptr<TableStrategy>> games_;
    size_t current_ = 0;
    std::vector<int> played_;  // hands (or games) played of each game finished
    const int hands_;
    Printer print_;
    State state_ = State::Playing;
    Phase phase_ = Phase::ToLobby;
    std::string error_;
    std::unique_ptr<script::ScriptRunner> runner_;

    int handsPlayed_ = 0;
    int handsEnded_ = 0;  // told by the server, counted when the next step sees them
    int framesSinceHand_ = 0;
    int presses_ = 0;  // on the table, since the last hand ended
    int errors_ = 0;
    bool noticeShown_ = false;
    bool chatClosed_ = false;  // on the way in, in the lobby
};

}  // namespace autoplay
