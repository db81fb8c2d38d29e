#pragma once
// The Baccarat table's messages. Players watch: the server deals Punto Banco rounds and the
// table shows the start of each round, the cards of the player's and the banker's hands as
// they are put down, and the winner. Numbers travel as int32. The reader bounds every card
// code to 0..52, every card list to a hand's three cards, the hand to 0..1, the winner to 0..2
// and the list lengths to the table's seats; a seat number in the round's list is checked by
// the table, which skips a seat it does not have and applies the rest.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/messages/field_limits.h"
#include "net/messages/message.h"
#include "net/opcodes.h"

namespace baccarat_wire {

inline constexpr int kSeats = 7;
// A hand holds two cards, three with its third.
inline constexpr std::size_t kHandCards = 3;
// The deal message's card block per seat.
inline constexpr std::size_t kDealtCards = 13;

enum Hand : int32_t { kHandPlayer = 0, kHandBanker = 1 };
enum Winner : int32_t { kWinnerPlayer = 0, kWinnerBanker = 1, kWinnerTie = 2 };

// The points of both hands in one number: player * 10 + banker, each 0..9.
inline constexpr int32_t kHighestPoints = 99;

}  // namespace baccarat_wire

// int32 seat (checked by the table), int64 money at the start of the round
struct BaccaratRoundSeat {
    int32_t seat = 0;
    int64_t money = 0;
    template <class V>
    void fields(V& v) {
        v("seat", seat);
        v("money", money);
    }
};

// uint8 status (anything but 0: nothing follows that the table reads); when 0: int32 game
// number, int32 boss seat, int64 pot, int32 event count, int32 event target, int64 event prize
// (none of them used at this table), then (int32 seat, int64 money) to the end
struct BaccaratStartRound {
    PELORA_MESSAGE(BaccaratStartRound, OP_SC_ROOM_START_ROUND)
    uint8_t status = 0;
    int32_t gameNumber = 0;
    int32_t bossSeat = 0;
    int64_t pot = 0;
    int32_t eventCount = 0;
    int32_t eventTarget = 0;
    int64_t eventPrize = 0;
    std::vector<BaccaratRoundSeat> seats;
    template <class V>
    void fields(V& v) {
        v("status", status);
        if (status != 0) {
            return;
        }
        v("game_number", gameNumber);
        v("boss_seat", bossSeat);
        v("pot", pot);
        v("event_count", eventCount);
        v("event_target", eventTarget);
        v("event_prize", eventPrize);
        v.records("seats", seats, limits::kSeatRecords);
    }
};

// int32 seat, 13 x int32 card codes
struct BaccaratDealtSeat {
    int32_t seat = 0;
    std::array<int32_t, baccarat_wire::kDealtCards> cards{};
    template <class V>
    void fields(V& v) {
        v.seat("seat", seat, baccarat_wire::kSeats);
        for (int32_t& code : cards) {
            v.card("card", code);
        }
    }
};

// int32 game number, then dealt seats to the end: read and not used (the table runs no deal
// of its own).
struct BaccaratDealCard {
    PELORA_MESSAGE(BaccaratDealCard, OP_SC_ROOM_DEAL_CARD)
    int32_t gameNumber = 0;
    std::vector<BaccaratDealtSeat> seats;
    template <class V>
    void fields(V& v) {
        v("game_number", gameNumber);
        v.records("seats", seats, baccarat_wire::kSeats);
    }
};

// int32 game number, int32 winner (0 player, 1 banker, 2 tie), int32 points (player * 10 +
// banker): the round is decided
struct BaccaratRoundResult {
    PELORA_MESSAGE(BaccaratRoundResult, OP_SC_ROOM_TURN_SLOT)
    int32_t gameNumber = 0;
    int32_t winner = 0;
    int32_t points = 0;
    template <class V>
    void fields(V& v) {
        v("game_number", gameNumber);
        v.count("winner", winner, baccarat_wire::kWinnerTie);
        v.count("points", points, baccarat_wire::kHighestPoints);
    }

    int32_t playerPoints() const { return points / 10; }
    int32_t bankerPoints() const { return points % 10; }
};

// int32 game number, int32 hand (0 player, 1 banker), int32 count (at most 3), count x int32
// card codes: the hand's cards on the table so far, in the order they were dealt
struct BaccaratDownCard {
    PELORA_MESSAGE(BaccaratDownCard, OP_SC_ROOM_DOWN_CARD)
    int32_t gameNumber = 0;
    int32_t hand = 0;
    std::vector<int32_t> cards;
    template <class V>
    void fields(V& v) {
        v("game_number", gameNumber);
        v.count("hand", hand, baccarat_wire::kHandBanker);
        auto n = static_cast<int32_t>(cards.size());
        v.count("count", n, baccarat_wire::kHandCards);
        if constexpr (V::kReading) {
            cards.assign(v.ok() ? static_cast<std::size_t>(n) : 0, 0);
        }
        for (int32_t& code : cards) {
            v.card("card", code);
        }
    }
};

// int32 game number only: read and not used
struct BaccaratChangeBoss {
    PELORA_MESSAGE(BaccaratChangeBoss, OP_SC_ROOM_CHANGE_BOSS)
    int32_t gameNumber = 0;
    template <class V>
    void fields(V& v) {
        v("game_number", gameNumber);
    }
};
