/*
 * Plays the client as a four-phase state machine moved on by step(): a script leads to the lobby,
 * another to the table, the strategy's presses play the hands, and a last script leaves while the
 * presses go on. Server messages come in through the receive observer, which only feeds the script
 * runner and counts ended hands; step() turns that count into progress lines and phase changes.
 * fail() ends the run from any phase, and finishGame() either starts the next game or sets Done.
 */
#include "app/autoplay/auto_player.h"

#include <cinttypes>
#include <cstdio>
#include <utility>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "app/script/script.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/input/touch_testing.h"
#include "rules/stake_tables.h"
#include "tables/table_scene.h"
#include "ui/popup_ids.h"

namespace autoplay {
namespace {

// The notices a first visit opens, each with its close button; the top one first (the notice
// page opens over the warning).
constexpr std::pair<int, const char*> kNoticeCloseButtons[] = {
    {popup::kWebView, "cover/close"},
    {popup::kWarning, "bg/close"},
    {popup::kGameTip, "bg/close"},
};

// Null stands alike for no controller, no such popup and one that is not visible, so callers need
// a single test.
std::shared_ptr<engine::Node> shownPopup(int id) {
    std::shared_ptr<engine::Node> node = g_GameMain ? g_GameMain->GetUI_Ptr(id) : nullptr;
    return node && node->isVisibleInTree() ? node : nullptr;
}

std::string withThousands(int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    // Going from the right keeps the positions still to come valid: 1234567 has seven digits, so
    // commas go in at 4, then at 1, giving 1,234,567. The loop ends at 0, so 123456 gets no
    // leading comma.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<size_t>(at), ",");
    }
    return (value < 0 ? "-" : "") + digits;
}

// The runner of one of the autoplay's own scripts; null, with `error` set, when a strategy's
// script does not parse.
std::unique_ptr<script::ScriptRunner> runnerFor(const std::string& source, std::string& error) {
    auto parsed = script::parseScript(source, [](const std::string&) { return std::nullopt; });
    if (auto* problem = std::get_if<script::ParseError>(&parsed)) {
        error = problem->message;
        return nullptr;
    }
    return std::make_unique<script::ScriptRunner>(std::get<script::Script>(std::move(parsed)),
                                                  nullptr);
}

}  // namespace

AutoPlayer::AutoPlayer(std::vector<std::unique_ptr<TableStrategy>> games, int hands, Printer print)
    : games_(std::move(games)), hands_(hands), print_(std::move(print)) {
    if (g_GameMain != nullptr) {
        // The observer holds a bare this, so the destructor has to take it away again.
        g_GameMain->setReceiveObserver([this](uint16_t opcode) { noteMessage(opcode); });
    }
    // game() indexes games_ without a check, so an empty list must stop here, before startGame()
    // uses it.
    if (games_.empty()) {
        fail("no game to play");
        return;
    }
    startGame("");
}

// `toTheChannel`: the script lines from where the player is to the channel screen, where
// every game's way to its table starts.
void AutoPlayer::startGame(const std::string& toTheChannel) {
    // errors_ is left out of this reset: it runs on over all the games, while the hand counters
    // belong to one.
    phase_ = Phase::ToLobby;
    handsPlayed_ = 0;
    handsEnded_ = 0;
    framesSinceHand_ = 0;
    presses_ = 0;
    chatClosed_ = false;
    print_("autoplay: " + std::to_string(hands_) + " " + game().gameName() + " " +
           game().roundName() + (hands_ == 1 ? "" : "s") + " against the server's bots");
    std::string error;
    // Both ways run as one script. The first game adds nothing in front; a later one first goes
    // back from the lobby to the channel screen.
    runner_ = runnerFor(toTheChannel + game().wayToLobby(), error);
    if (!runner_) {
        fail(error);
    }
}

AutoPlayer::~AutoPlayer() {
    if (g_GameMain != nullptr) {
        g_GameMain->setReceiveObserver(nullptr);
    }
}

// The runner hears of messages in every phase, for its wait-message lines. Hand ends count only at
// the table, so one that arrives after the exit is booked does not add to the hands played.
void AutoPlayer::noteMessage(uint16_t opcode) {
    if (runner_) {
        runner_->noteMessage(opcode);
    }
    if (phase_ == Phase::AtTable && opcode == game().handEndOpcode()) {
        ++handsEnded_;
    }
}

// Only sets the state and prints; the caller has to leave its own path afterwards, as the returns
// and breaks after each call do.
void AutoPlayer::fail(const std::string& why) {
    error_ = "autoplay: " + why;
    state_ = State::Failed;
    print_(error_ + " (" + roundsPlayed() + ", " + balance() + ", errors " +
           std::to_string(errors_) + ")");
}

std::string AutoPlayer::roundsPlayed() const {
    std::string text;
    for (size_t i = 0; i < games_.size() && i <= current_; ++i) {
        // A finished game has its count in played_, the running one still in handsPlayed_. With
        // three hands done and one game into the second, this gives "hands played 3, games played
        // 1".
        const int played = i < played_.size() ? played_[i] : handsPlayed_;
        text += (text.empty() ? "" : ", ") + games_[i]->roundName() + "s played " +
                std::to_string(played);
    }
    return text;
}

std::string AutoPlayer::balance() const {
    if (g_GameMain == nullptr) {
        return "balance unknown";
    }
    return "balance " + withThousands(g_GameMain->My_Infomation.silver) + " silver, " +
           withThousands(g_GameMain->My_Infomation.money) + " money";
}

void AutoPlayer::closeNotices() {
    for (const auto& [id, closeButton] : kNoticeCloseButtons) {
        if (const auto notice = shownPopup(id)) {
            engine::testing::tap(*notice, closeButton);
        }
    }
    // The chat box covers the lobby's left (its page buttons) on the first visit.
    if ((phase_ == Phase::ToLobby || phase_ == Phase::ToTable) && !chatClosed_ &&
        g_GameMain != nullptr && g_GameMain->m_CurSceneId == kSceneLobby) {
        if (const auto chat = shownPopup(popup::kChatBox)) {
            // While tap() returns false the box is tried again on the next frame; once true, it is
            // left alone until startGame() clears the flag.
            chatClosed_ = engine::testing::tap(*chat, "bg/close_chat");
        }
    }
}

// A message box is a notice to the player (a refused action, a lost connection): each one
// shown counts as an error.
void AutoPlayer::countShownNotices() {
    const bool shown = shownPopup(popup::kMessageBox) != nullptr;
    // Counts the change from hidden to shown, so a box that stays up for 100 frames adds one
    // error, not 100.
    if (shown && !noticeShown_) {
        ++errors_;
        engine::log("autoplay: the client shows a notice (error %d)", errors_);
    }
    noticeShown_ = shown;
}

// True once the script has passed. False means either still running or failed; in the second case
// fail() has already set state_, which step() returns.
bool AutoPlayer::runScript() {
    const script::ScriptRunner::State state = runner_->step();
    if (state == script::ScriptRunner::State::Failed) {
        fail(runner_->error());
        return false;
    }
    return state == script::ScriptRunner::State::Passed;
}

std::string AutoPlayer::stack() const {
    const std::shared_ptr<engine::Scene>& scene = engine::Director::instance().runningScene();
    const std::string shown = scene ? game().stack(*scene) : std::string();
    // The trailing comma and blank let callers put the text straight before the next item; with no
    // stack shown, nothing is left behind.
    return shown.empty() ? std::string() : "stack " + shown + " at the table, ";
}

void AutoPlayer::playTurn() {
    const std::shared_ptr<engine::Scene>& scene = engine::Director::instance().runningScene();
    // While leaving, the screen changes to the lobby before the script is through; from then on
    // this check keeps the strategy from being asked.
    if (!scene || g_GameMain == nullptr || g_GameMain->m_CurSceneId != game().tableScreen()) {
        return;
    }
    const std::optional<Press> press = game().move(*scene);
    if (!press) {
        return;
    }
    ++presses_;
    if (press->at) {
        engine::testing::touchAt(*press->at);
    } else {
        engine::testing::tap(*scene, press->path);
    }
}

void AutoPlayer::startLeaving() {
    phase_ = Phase::Leaving;
    print_("autoplay: leaving the table");
    // Booked during a hand: the table lets the player go when it ends; its turns are answered
    // until then (step() goes on playing them). Back in the lobby, the balances it asks for
    // on every visit.
    std::string error;
    runner_ = runnerFor(
        "tap menu/exit\nwait-screen lobby 180\nwait-widget PageView_Room\n"
        "wait-message OP_SC_SILVER 30\n",
        error);
    if (!runner_) {
        fail(error);
    }
}

void AutoPlayer::makeTable() {
    const int64_t silver = g_GameMain ? g_GameMain->My_Infomation.silver : 0;
    const int64_t entry =
        getRoomEnterMoney(game().gameKind(), 0, g_GameMain ? g_GameMain->m_EditionId : 0);
    // A balance equal to the entry money is enough. The script that ran before waited for the
    // silver message, so the comparison uses the balance that came with this lobby.
    if (silver < entry) {
        fail("the balance, " + withThousands(silver) + " silver, does not cover a " +
             game().gameName() + " table (" + withThousands(entry) + " silver)");
        return;
    }
    phase_ = Phase::ToTable;
    std::string error;
    runner_ = runnerFor(game().wayToTable(), error);
    if (!runner_) {
        fail(error);
    }
}

std::optional<std::string> AutoPlayer::cannotGoOn() const {
    const auto* table =
        dynamic_cast<const CTableScene*>(g_GameMain ? g_GameMain->GetCurrentScene() : nullptr);
    const _T_ROOM_USER_INFO* seat =
        table ? table->seatRecord(g_GameMain->m_Room.seatNumber) : nullptr;
    // With no table or seat record to read, play goes on. For Hold'em, which needs 1, a seat with
    // 0 stops and a seat with 1 plays.
    if (seat == nullptr || seat->money >= game().moneyToPlay()) {
        return std::nullopt;
    }
    return "no money left to play on at the " + game().gameName() + " table (" +
           withThousands(seat->money) + ", a " + game().roundName() + " needs " +
           withThousands(game().moneyToPlay()) + ")";
}

void AutoPlayer::finishGame() {
    // Stored before current_ moves on, because roundsPlayed() reads the finished games from here
    // and startGame() sets handsPlayed_ back to 0.
    played_.push_back(handsPlayed_);
    if (current_ + 1 < games_.size()) {
        ++current_;
        startGame("tap top_cover/back\nwait-screen channel 30\n");
        return;
    }
    state_ = State::Done;
    print_("autoplay: done, " + roundsPlayed() + ", " + balance() + ", errors " +
           std::to_string(errors_));
}

AutoPlayer::State AutoPlayer::step() {
    // Done and Failed are final: no popup is tapped and no script runs after them.
    if (state_ != State::Playing) {
        return state_;
    }
    if (g_GameMain != nullptr && g_GameMain->m_CurSceneId == kSceneLogin) {
        fail(
            "the login form is shown: autoplay logs in with the saved login (log in once, or "
            "use ./dev run's profile)");
        return state_;
    }
    closeNotices();
    countShownNotices();
    switch (phase_) {
        case Phase::ToLobby:
            if (runScript()) {
                makeTable();
            }
            break;
        case Phase::ToTable:
            if (runScript()) {
                phase_ = Phase::AtTable;
                print_("autoplay: at the table, " + stack() + balance());
            }
            break;
        case Phase::AtTable: {
            // Kept before the loop below counts handsEnded_ down to 0.
            const bool handEnded = handsEnded_ > 0;
            // Several hand ends may have come since the last step; each gets its own line, and the
            // presses are all credited to the first of them.
            for (; handsEnded_ > 0; --handsEnded_) {
                ++handsPlayed_;
                framesSinceHand_ = 0;
                print_("autoplay: " + game().roundName() + " " + std::to_string(handsPlayed_) +
                       " of " + std::to_string(hands_) + " played, " + stack() + "presses " +
                       std::to_string(presses_) + ", errors " + std::to_string(errors_));
                presses_ = 0;
            }
            // Tested before the money, so a player who loses everything in the last hand still
            // leaves normally instead of failing.
            if (handsPlayed_ >= hands_) {
                startLeaving();
                break;
            }
            // Only asked between hands: during one, a bet may have taken the seat's money below
            // the minimum while the hand can still be won.
            if (handEnded) {
                if (const std::optional<std::string> why = cannotGoOn()) {
                    fail(*why);
                    break;
                }
            }
            // Counts steps at the table since the last hand ended, whether or not the player had a
            // turn in them.
            if (++framesSinceHand_ > kHandTimeoutFrames) {
                fail("no hand ended in " + std::to_string(kHandTimeoutFrames / 60) + " s");
                break;
            }
            playTurn();
            break;
        }
        case Phase::Leaving:
            // Played before the script's step, since the exit waits for the hand to end and the
            // hand may be waiting for this player.
            playTurn();
            if (runScript()) {
                finishGame();
            }
            break;
    }
    return state_;
}

}  // namespace autoplay
