#pragma once
// HoldemGame: the dealer of one Hold'em cash table, as a pure state machine. It does no I/O:
// events go in (a player sits with his table stack, acts, leaves, sits out, disconnects, asks
// to show his cards, a timer fires) and every call returns an Outbox: the messages for each
// seat (a seat's pocket cards only to that seat), the money for the ledger, the next timer.
// Time is read only from the clock it is given, randomness only from the source passed with
// each event.
//
// Money model: a player's chips at the table are his table stack, bought in from his balance
// when he sits (a transfer player -> table) and paid back when his seat is freed (table ->
// player). While he plays, his chips move between stacks and pots inside the table's account:
// the table's ledger balance always equals the sum of the seated stacks plus what lies in the
// pot, and between hands the sum of the stacks alone.
//
// Rules: see "The Hold'em dealer" in README.md (blinds, button, minimum raise, side pots, odd
// chip, timeouts, leaving).
//
//   HoldemGame game(HoldemSettings{.stakeIndex = 1}, clock);
//   Outbox out = game.on(SitDown{.seat = 0, .userId = 7, .nickname = "ann", .stack = 1'000'000},
//                        random);
//   ... send out.messages, post out.money to the ledger, arm out.nextTimer ...
//   out = game.on(TimerFired{out.nextTimer->token}, random);

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "net/messages/holdem_messages.h"
#include "server/core/clock.h"
#include "server/core/random_source.h"
#include "server/games/holdem/table_extras.h"
#include "server/games/outbox.h"

namespace pelora::server::holdem {

using games::Outbox;

struct HoldemSettings {
    int stakeIndex = 0;  // 0 to 3
    int gameKind = 6;    // only Hold'em
    int edition = 4;
    int seatCount = 9;  // 2 to 9
    std::chrono::milliseconds turnTime{10'000};
    std::chrono::milliseconds dealPause{2'000};   // the pocket deal animation
    std::chrono::milliseconds boardPause{2'500};  // a street of community cards
    std::chrono::milliseconds showdownPause{3'000};
    std::chrono::milliseconds resultPause{7'000};  // the table shows the result this long
    std::chrono::milliseconds nextHandPause{1'000};
    // The jackpot, the award event and the reel game: none unless asked for.
    TableExtras extras;
};

// Events. Seats are the table's own numbers (0 .. seatCount-1), checked by the engine.
struct SitDown {
    int seat = 0;
    uint32_t userId = 0;
    std::string nickname;  // EUC-KR, as the result message carries it
    int64_t stack = 0;     // the buy-in, taken from his balance
};
// A booked exit: the seat is freed at once between hands, else when the hand ends.
struct Leave {
    int seat = 0;
};
// From the next hand on, the seat is (or is no longer) dealt in.
struct SitOut {
    int seat = 0;
    bool out = true;
};
// A bet request from the seat.
struct Act {
    int seat = 0;
    HoldemBetRequest request;
};
struct TimerFired {
    uint64_t token = 0;
};
// The session is gone: he folds when his turn comes (at once if it is his turn) and his seat is
// freed when the hand ends.
struct Disconnect {
    int seat = 0;
};
// After the result, a seat that was dealt in shows its cards to the table.
struct ShowCards {
    int seat = 0;
};

// The room service has moved `prize` from the jackpot pool to the table for the seat's
// jackpot (see HoldemGame::takeJackpotClaim): it joins his stack and the table hears of it.
struct JackpotPaid {
    int seat = 0;
    uint32_t userId = 0;
    int64_t prize = 0;
};

using Event =
    std::variant<SitDown, Leave, SitOut, Act, TimerFired, Disconnect, ShowCards, JackpotPaid>;

// A showdown winner's hand won this share of the jackpot pool; the room service, which knows
// the pool, pays it with a JackpotPaid.
struct JackpotClaim {
    int seat = 0;
    uint32_t userId = 0;
    int sharePerMille = 0;
};

// Where the table stands; for tests and the room's counters.
enum class TablePhase { Waiting, Starting, Dealing, Betting, Board, Showdown, Result };

struct SeatView {
    bool occupied = false;
    uint32_t userId = 0;
    int64_t stack = 0;
    bool inHand = false;
    bool folded = false;
    int64_t streetBet = 0;
    int64_t contributed = 0;  // put in during this hand
};

class HoldemGame {
public:
    // Throws std::invalid_argument for a game kind other than Hold'em, a stake level outside
    // 0..3 or a seat count outside 2..9.
    HoldemGame(const HoldemSettings& settings, const Clock& clock);

    Outbox on(const Event& event, RandomSource& random);
    // The big blind from the next hand on (a tournament's rising blinds); the hand under way
    // keeps its own. Ignored when not above 0.
    void setBigBlind(int64_t bigBlind);

    // The snapshot of the running hand as a player who sits down now sees it (his own cards are
    // none: he is not dealt in); nullopt between hands.
    std::optional<HoldemTableState> snapshotFor(int seat) const;

    TablePhase phase() const { return phase_; }
    int seatCount() const { return settings_.seatCount; }
    int button() const { return button_; }
    int turnSeat() const { return turnSeat_; }
    int32_t gameNumber() const { return gameNumber_; }
    int64_t bigBlind() const { return bigBlind_; }
    int64_t smallBlind() const { return bigBlind_ / 2; }
    SeatView seat(int seat) const;
    // Everything in the middle: every seat's bets of this hand.
    int64_t potTotal() const;
    std::vector<uint8_t> board() const { return board_; }
    std::array<uint8_t, 2> pocket(int seat) const;
    int64_t handsPlayed() const { return handsPlayed_; }
    // The jackpot the last settled hand won, once: nullopt when it won none.
    std::optional<JackpotClaim> takeJackpotClaim() { return std::exchange(jackpotClaim_, {}); }

private:
    struct Seat {
        bool occupied = false;
        uint32_t userId = 0;
        std::string nickname;
        int64_t stack = 0;
        bool sittingOut = false;
        bool leaveBooked = false;
        bool disconnected = false;
        // This hand:
        bool inHand = false;
        bool folded = false;
        bool shown = false;
        int64_t streetBet = 0;
        int64_t contributed = 0;
        bool needsToAct = false;
        bool actedSinceFullRaise = false;
        std::array<uint8_t, 2> cards{kNoCard, kNoCard};
    };
    static constexpr uint8_t kNoCard = 52;

    void handle(const SitDown& e);
    void handle(const Leave& e);
    void handle(const SitOut& e);
    void handle(const Act& e);
    void handle(const TimerFired& e);
    void handle(const Disconnect& e);
    void handle(const ShowCards& e);
    void handle(const JackpotPaid& e);

    void refuse(const std::string& why);
    bool validSeat(int seat) const { return seat >= 0 && seat < settings_.seatCount; }
    bool handRunning() const;
    bool canAct(const Seat& s) const { return s.inHand && !s.folded && s.stack > 0; }
    int contenders() const;
    int playersWhoCanAct() const;
    int nextSeat(int from, bool (HoldemGame::*wanted)(int) const) const;
    bool dealtInNextHand(int seat) const;
    bool inHandSeat(int seat) const { return seats_[seat].inHand; }
    bool occupiedSeat(int seat) const { return seats_[seat].occupied; }
    bool needsToActSeat(int seat) const { return seats_[seat].needsToAct && canAct(seats_[seat]); }
    int64_t highestBet() const;

    void requestTimer(std::chrono::milliseconds after);
    void scheduleNextHandIfReady();
    void startHand(RandomSource& random);
    void postBlind(int seat, int64_t amount, int32_t action);
    void dealPockets();
    void startStreet();
    void giveTurn(int seat);
    void applyAction(int seat, int32_t action, int64_t amount);
    void foldSeat(int seat);
    void actionDone(int seat);
    void endStreet();
    void dealBoard();
    void runOutOrShow();
    void startExtras(RandomSource& random, RoomStartRound& start);
    void settleHand();
    void payExtras(std::vector<int64_t>& won, int64_t pot);
    void claimJackpot(const std::vector<int64_t>& won, const std::vector<HandStrength>& strength);
    void finishHand();
    void freeSeat(int seat);
    void sendBet(int seat, int32_t action);
    void toEveryone(const CPacket& packet);
    void toSeat(int seat, const CPacket& packet);
    std::vector<HoldemPocketCards> contendersCards() const;

    HoldemSettings settings_;
    const Clock& clock_;
    int64_t bigBlind_ = 0;
    int64_t nextBigBlind_ = 0;  // 0: unchanged

    std::array<Seat, kHoldemSeatCount> seats_{};
    TablePhase phase_ = TablePhase::Waiting;
    int button_ = -1;
    int turnSeat_ = -1;
    int32_t gameNumber_ = 0;
    int64_t handsPlayed_ = 0;
    int street_ = 0;  // 0 pre-flop, 1 flop, 2 turn, 3 river
    int64_t lastRaiseSize_ = 0;
    bool showdownSent_ = false;
    bool wentToShowdown_ = false;
    std::vector<uint8_t> deck_;
    std::vector<uint8_t> board_;

    int bigBlindSeat_ = -1;
    RandomSource* random_ = nullptr;  // the source of the event being handled
    uint64_t timerToken_ = 0;
    bool timerArmed_ = false;
    std::chrono::steady_clock::time_point timerDeadline_{};
    Outbox out_;

    // The extras of the hand under way.
    int32_t awardCount_ = 0;  // hands dealt since the last award was paid
    bool awardThisHand_ = false;
    std::optional<ReelDraw> reel_;
    std::optional<JackpotClaim> jackpotClaim_;
};

}  // namespace pelora::server::holdem
