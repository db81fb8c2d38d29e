#pragma once
// The Big Two table's messages: the round's steps the server sends (start, deal, turn, play,
// trick change, open hands, result, end, the state for a player who enters mid-hand) and the
// two requests the table sends (a play or pass, and the end of its deal animation). Card codes
// and counts travel as int32. The reader bounds every seat to the table's four, every card
// code to 0..52 and every card list to one seat's thirteen cards; whether a code is one the
// seat holds is the receiver's question.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/messages/field_limits.h"
#include "net/messages/message.h"
#include "net/messages/round_messages.h"
#include "net/opcodes.h"

namespace bigtwo_wire {

inline constexpr int kSeats = 4;
inline constexpr std::size_t kHandCards = 13;

// int32 count (at most 13), then count x int32 card codes. The count written is the list's
// size.
template <class V>
void cardList(V& v, const char* countName, const char* cardName, std::vector<int32_t>& cards) {
    auto n = static_cast<int32_t>(cards.size());
    v.count(countName, n, kHandCards);
    if constexpr (V::kReading) {
        cards.assign(v.ok() ? static_cast<std::size_t>(n) : 0, 0);
    }
    for (int32_t& code : cards) {
        v.card(cardName, code);
    }
}

}  // namespace bigtwo_wire

using BigTwoRoundSeat = RoundSeatMoneyOf<bigtwo_wire::kSeats>;
using BigTwoStartRound = StartRoundOf<bigtwo_wire::kSeats>;

// int32 seat, 13 x int32 card codes (52 for another player's cards)
struct BigTwoDealtHand {
    int32_t seat = 0;
    std::array<int32_t, bigtwo_wire::kHandCards> cards{};
    template <class V>
    void fields(V& v) {
        v.seat("seat", seat, bigtwo_wire::kSeats);
        for (int32_t& code : cards) {
            v.card("card", code);
        }
    }
};

// int32 game number, then dealt hands to the end
struct BigTwoDealCard {
    PELORA_MESSAGE(BigTwoDealCard, OP_SC_ROOM_DEAL_CARD)
    int32_t gameNumber = 0;
    std::vector<BigTwoDealtHand> hands;
    template <class V>
    void fields(V& v) {
        v("game_number", gameNumber);
        v.records("hands", hands, bigtwo_wire::kSeats);
    }
};

// int32 game number, int32 (not used), int32 seat: the seat's turn of 15 seconds begins
struct BigTwoTurnSlot {
    PELORA_MESSAGE(BigTwoTurnSlot, OP_SC_ROOM_TURN_SLOT)
    int32_t gameNumber = 0;
    int32_t unused = 0;
    int32_t seat = 0;
    template <class V>
    void fields(V& v) {
        v("game_number", gameNumber);
        v("unused", unused);
        v.seat("seat", seat, bigtwo_wire::kSeats);
    }
};

// int32 game number, int32 seat, int32 count (0: a pass), count x int32 card codes
struct BigTwoDownCard {
    PELORA_MESSAGE(BigTwoDownCard, OP_SC_ROOM_DOWN_CARD)
    int32_t gameNumber = 0;
    int32_t seat = 0;
    std::vector<int32_t> cards;
    template <class V>
    void fields(V& v) {
        v("game_number", gameNumber);
        v.seat("seat", seat, bigtwo_wire::kSeats);
        bigtwo_wire::cardList(v, "count", "card", cards);
    }
};

// The table's play or pass: int32 game number, int32 own seat, int32 count (0: a pass), count x
// int32 card codes in the order of selection
struct BigTwoDownCardRequest {
    PELORA_MESSAGE(BigTwoDownCardRequest, OP_CS_BIGTWO_DOWN_CARD)
    int32_t gameNumber = 0;
    int32_t seat = 0;
    std::vector<int32_t> cards;
    template <class V>
    void fields(V& v) {
        v("game_number", gameNumber);
        v.seat("seat", seat, bigtwo_wire::kSeats);
        bigtwo_wire::cardList(v, "count", "card", cards);
    }
};

// int32 game number, int32 new boss seat: the trick is over and the boss leads
struct BigTwoChangeBoss {
    PELORA_MESSAGE(BigTwoChangeBoss, OP_SC_ROOM_CHANGE_BOSS)
    int32_t gameNumber = 0;
    int32_t bossSeat = 0;
    template <class V>
    void fields(V& v) {
        v("game_number", gameNumber);
        v.seat("boss_seat", bossSeat, bigtwo_wire::kSeats);
    }
};

// int32 seat, int32 count, count x int32 card codes
struct BigTwoSeatCards {
    int32_t seat = 0;
    std::vector<int32_t> cards;
    template <class V>
    void fields(V& v) {
        v.seat("seat", seat, bigtwo_wire::kSeats);
        bigtwo_wire::cardList(v, "count", "card", cards);
    }
};

// int32 game number, then every player's remaining cards to the end
struct BigTwoOpenHands {
    PELORA_MESSAGE(BigTwoOpenHands, OP_SC_ROOM_OPEN_HANDS)
    int32_t gameNumber = 0;
    std::vector<BigTwoSeatCards> hands;
    template <class V>
    void fields(V& v) {
        v("game_number", gameNumber);
        v.records("hands", hands, bigtwo_wire::kSeats);
    }
};

// A loser: int32 seat, string nickname (EUC-KR), int64 money after the hand, int64 amount lost
struct BigTwoResultLoser {
    int32_t seat = 0;
    std::string nickname;
    int64_t money = 0;
    int64_t amount = 0;
    template <class V>
    void fields(V& v) {
        v.seat("seat", seat, bigtwo_wire::kSeats);
        v.text("nickname", nickname, limits::kNickname);
        v("money", money);
        v("amount", amount);
    }
};

// int32 game number, int32 boss seat of the next hand; the winner: int32 seat, string nickname,
// int64 money after the hand, int64 amount won, int64 (not used); then the losers to the end
struct BigTwoResult {
    PELORA_MESSAGE(BigTwoResult, OP_SC_ROOM_RESULT)
    int32_t gameNumber = 0;
    int32_t nextBossSeat = 0;
    int32_t winnerSeat = 0;
    std::string winnerNickname;
    int64_t winnerMoney = 0;
    int64_t winnerAmount = 0;
    int64_t unused = 0;
    std::vector<BigTwoResultLoser> losers;
    template <class V>
    void fields(V& v) {
        v("game_number", gameNumber);
        v.seat("next_boss_seat", nextBossSeat, bigtwo_wire::kSeats);
        v.seat("winner_seat", winnerSeat, bigtwo_wire::kSeats);
        v.text("winner_nickname", winnerNickname, limits::kNickname);
        v("winner_money", winnerMoney);
        v("winner_amount", winnerAmount);
        v("unused", unused);
        v.records("losers", losers, bigtwo_wire::kSeats - 1);
    }
};

using BigTwoEndRound = RoomEndRound;
using BigTwoWaitRound = RoomWaitRound;

// One player of the table state: int32 seat, int32 H, H x int32 hand cards, int32 D, D x int32
// played cards
struct BigTwoStatePlayer {
    int32_t seat = 0;
    std::vector<int32_t> hand;
    std::vector<int32_t> played;
    template <class V>
    void fields(V& v) {
        v.seat("seat", seat, bigtwo_wire::kSeats);
        bigtwo_wire::cardList(v, "hand_count", "hand_card", hand);
        bigtwo_wire::cardList(v, "played_count", "played_card", played);
    }
};

// The hand under way, for a player who enters: int32 N, int32 turn seat, int32 event count,
// int32 event target, int64 (not used), N players, float32 time value, int32 state (77 dealing,
// 79 turns, 84 hands open); state 79: int32 seat, int32 (not used); state 84: every player's
// remaining cards to the end. The time value: while dealing, minus the seconds since the deal
// began; during turns, the seconds left of the turn.
struct BigTwoTableState {
    PELORA_MESSAGE(BigTwoTableState, OP_SC_ROOM_TABLE_STATE)
    int32_t turnSeat = 0;
    int32_t eventCount = 0;
    int32_t eventTarget = 0;
    int64_t unused = 0;
    std::vector<BigTwoStatePlayer> players;
    float timeValue = 0;
    int32_t state = 0;
    int32_t stateSeat = 0;
    int32_t stateUnused = 0;
    std::vector<BigTwoSeatCards> openHands;
    template <class V>
    void fields(V& v) {
        auto n = static_cast<int32_t>(players.size());
        v.count("players", n, bigtwo_wire::kSeats);
        v.seat("turn_seat", turnSeat, bigtwo_wire::kSeats);
        v("event_count", eventCount);
        v("event_target", eventTarget);
        v("unused", unused);
        if constexpr (V::kReading) {
            players.assign(v.ok() ? static_cast<std::size_t>(n) : 0, BigTwoStatePlayer{});
        }
        for (BigTwoStatePlayer& player : players) {
            player.fields(v);
        }
        v("time_value", timeValue);
        v("state", state);
        if (state == OP_SC_ROOM_TURN_SLOT) {
            v.seat("state_seat", stateSeat, bigtwo_wire::kSeats);
            v("state_unused", stateUnused);
        } else if (state == OP_SC_ROOM_OPEN_HANDS) {
            v.records("open_hands", openHands, bigtwo_wire::kSeats);
        }
    }
};

using BigTwoTurnReady = TurnReadyOf<bigtwo_wire::kSeats>;
