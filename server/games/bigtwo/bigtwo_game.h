#pragma once
// BigTwoGame: the rules of one Big Two table as a pure state machine. Events go in (a player
// sits, leaves, disconnects, plays, passes, finishes the deal animation; the timer fires), an
// Outbox comes out. It does no I/O; it reads the time only from the clock it is given and
// shuffles only with the random source passed to each event.
//
// The rules the table plays by:
// - Two to four players (seats 0 .. seatCount-1), thirteen cards each from one deck; a hand
//   starts when at least two seated players can pay the stake, a short wait after the table
//   fills or the last hand ends.
// - The first hand is led by the holder of the weakest card dealt (the three of suit 3 when four
//   play), and may open with any combination; later hands by the last winner while they still
//   play, otherwise again by the weakest card.
// - A play must beat the table by the shared rules (rules/bigtwo_rules.h); the leader of a trick
//   may not pass. When every other player has passed, the trick goes to its last player, who
//   leads the next one.
// - A turn lasts the client's 15 seconds plus a second of grace; a player who lets it run out
//   passes, or plays their weakest card when leading. A disconnected player's turns are taken at
//   once in the same way.
// - The first player out of cards wins. Every other player pays stake x cards left x the
//   multiplier the table shows (x2 per two left, x2 more with ten or more cards left), at most
//   what they have at the table; the winner receives what the losers pay. No rake.
// - A refused play or pass (not the seat's turn, cards not held, does not beat the table, a
//   pass when leading, an old game number) is logged and changes nothing; the seat is given its
//   turn again so that its buttons come back.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/bigtwo_rules.h"
#include "server/core/clock.h"
#include "server/core/random_source.h"
#include "server/games/bigtwo/bigtwo_events.h"
#include "server/games/bigtwo/bigtwo_outbox.h"
#include "server/store/ledger.h"

namespace pelora::server::bigtwo {

struct BigTwoSettings {
    int seatCount = 4;  // 2 to 4
    std::int64_t stakePerCard = 100;
    BalanceKind balanceKind = BalanceKind::Money;  // silver at channel 0
    Duration turnTime{15000};                      // what the client's timer bar shows
    Duration turnGrace{1000};                      // for the network, before a turn times out
    Duration startDelay{3000};                     // before a hand, once two can play
    Duration resultPause{5000};                    // result on screen before the table clears
    Duration dealGrace{2000};                      // beyond the deal animation, for turn-ready
};

class BigTwoGame {
public:
    static constexpr int kMaxSeats = 4;
    static constexpr int kHandSize = 13;

    BigTwoGame(const BigTwoSettings& settings, const Clock& clock);

    Outbox on(const Event& event, RandomSource& rng);

    // What a test or the room may ask; the bots never do.
    enum class Phase { Waiting, Dealing, Playing, Result };
    Phase phase() const { return phase_; }
    int gameNumber() const { return gameNumber_; }
    int turnSeat() const { return turn_; }
    int bossSeat() const { return boss_; }
    const BigTwoTable& table() const { return table_; }
    const std::vector<int>& handOf(int seat) const { return seats_[seat].hand; }
    bool isPlaying(int seat) const { return seats_[seat].playing; }
    bool isSeated(int seat) const { return seats_[seat].userId != 0; }
    std::int64_t moneyOf(int seat) const { return seats_[seat].money; }
    int handsPlayed() const { return handsPlayed_; }

private:
    struct Seat {
        std::uint32_t userId = 0;  // 0: free
        std::string nickname;
        std::int64_t money = 0;
        bool playing = false;
        bool connected = true;
        bool bookedExit = false;
        bool ready = false;
        std::vector<int> hand;
        std::vector<int> lastPlay;  // this trick's play, as the tables show it
    };

    void handle(const SitDown& e, Outbox& out);
    void handle(const LeaveSeat& e, Outbox& out);
    void handle(const Disconnect& e, Outbox& out);
    void handle(const PlayCards& e, Outbox& out);
    void handle(const PassTurn& e, Outbox& out);
    void handle(const TurnReady& e, Outbox& out);
    void handle(const TimerFired& e, Outbox& out);

    void startHand(RandomSource& rng, Outbox& out);
    void startTurns(Outbox& out);
    void giveTurn(int seat, Outbox& out);
    void play(int seat, const std::vector<int>& cards, Outbox& out);
    void pass(int seat, Outbox& out);
    void advanceTurn(Outbox& out);
    void takeAbsentTurns(Outbox& out);
    void timeOut(Outbox& out);
    void endHand(int winner, Outbox& out);
    void clearTable(Outbox& out);
    void removeSeat(int seat, Outbox& out);
    void armStartIfReady();
    void refuse(int seat, const char* why, Outbox& out);

    bool validSeat(int seat) const { return seat >= 0 && seat < settings_.seatCount; }
    bool canPlay(const Seat& seat) const;
    int nextPlayingSeat(int after) const;
    int weakestCardHolder() const;
    SeatSet allSeats() const;
    CPacket tableStateFor(int viewer) const;
    void sendToAll(CPacket packet, Outbox& out) const;
    void setDeadline(Duration fromNow);
    void fillTimer(Outbox& out) const;
    std::chrono::steady_clock::time_point now() const { return clock_.monotonicTime(); }

    BigTwoSettings settings_;
    const Clock& clock_;
    RandomSource* rng_ = nullptr;  // the source of the event being handled
    std::array<Seat, kMaxSeats> seats_{};
    Phase phase_ = Phase::Waiting;
    int gameNumber_ = 0;
    int handsPlayed_ = 0;
    int boss_ = 0;
    int turn_ = -1;
    int lastPlayer_ = -1;
    std::uint32_t lastWinnerUser_ = 0;
    BigTwoTable table_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    std::chrono::steady_clock::time_point dealStarted_{};
    bool startPending_ = false;
};

}  // namespace pelora::server::bigtwo
