#pragma once
// The Baccarat dealer of one table: a shoe of several decks, shuffled with the injected random
// source, and Punto Banco rounds dealt one step per timer: the round's start with the seats'
// money, the first two cards of both hands, the player's third card, the banker's third card,
// the winner, then a pause before the next round. Rounds run while anyone is at the table.
// The people at the table watch: nobody bets, so no money moves and the outbox never carries a
// transfer. Pure: the room service sends the messages and arms the timers.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "server/core/clock.h"
#include "server/core/random_source.h"
#include "server/games/baccarat/punto_banco.h"
#include "server/games/outbox.h"

namespace pelora::server::baccarat {

struct BaccaratSettings {
    int decks = 8;
    // Fewer cards than this left in the shoe before a round: the shoe is shuffled again.
    int cutCards = 16;
    std::chrono::milliseconds firstRound{1500};
    std::chrono::milliseconds cardStep{900};
    std::chrono::milliseconds resultPause{4000};
};

// A seat of the room and its money, as the round's start lists it.
struct TableSeat {
    int seat = 0;
    std::int64_t money = 0;
};

enum class Step { Idle, Waiting, Opening, PlayerThird, BankerThird, Result };

class BaccaratGame {
public:
    BaccaratGame(BaccaratSettings settings, const Clock& clock);

    // Somebody sits at the table: an idle table starts its next round after a short wait.
    games::Outbox wake();
    // The timer with `token` fired. `seats` are the room's seats now; `watched` whether a
    // person is at the table (without one the table goes idle between rounds). A stale token
    // changes nothing.
    games::Outbox onTimer(std::uint64_t token, const std::vector<TableSeat>& seats, bool watched,
                          RandomSource& random);

    Step step() const { return step_; }
    std::int32_t gameNumber() const { return gameNumber_; }
    std::int64_t roundsPlayed() const { return roundsPlayed_; }
    // The round being dealt (or the last one), all of its cards decided at its start.
    const std::optional<Round>& round() const { return round_; }
    std::size_t cardsLeft() const { return shoe_.size() - next_; }

private:
    void startRound(games::Outbox& out, const std::vector<TableSeat>& seats, RandomSource& random);
    void putDown(games::Outbox& out, std::int32_t hand, const std::vector<std::int32_t>& cards,
                 std::size_t count) const;
    void finishRound(games::Outbox& out);
    void shuffle(RandomSource& random);
    std::int32_t draw();
    void after(games::Outbox& out, Step step, std::chrono::milliseconds wait);

    BaccaratSettings settings_;
    const Clock& clock_;
    Step step_ = Step::Idle;
    std::uint64_t token_ = 0;
    std::int32_t gameNumber_ = 0;
    std::int64_t roundsPlayed_ = 0;
    std::vector<std::int32_t> shoe_;
    std::size_t next_ = 0;
    std::optional<Round> round_;
    std::chrono::steady_clock::time_point roundStarted_{};
};

}  // namespace pelora::server::baccarat
