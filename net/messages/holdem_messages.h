#pragma once
// The Hold'em table's messages: the round's start and end, the deal, turns and bets, the
// showdown, the result, the snapshot for a player who joins during a round, shown cards, the
// jackpot, the reel game and the room's stake. The server's dealer writes them and the table
// and the bots read them. Seats are bounded by the table's nine seats, card codes by 0..52 and
// counts by what a table can hold, so a reader never indexes past a seat or card array.

#include <cstdint>
#include <string>
#include <vector>

#include "net/messages/field_limits.h"
#include "net/messages/message.h"
#include "net/messages/round_messages.h"
#include "net/opcodes.h"

inline constexpr int kHoldemSeatCount = 9;
inline constexpr std::size_t kHoldemCommunityCards = 5;

// Action codes of the bet request and of the server's bet news.
enum HoldemAction : int32_t {
    kHoldemCheck = 0,
    kHoldemRaise = 2,
    kHoldemCall = 4,
    kHoldemFold = 5,
    kHoldemAllIn = 6,
    kHoldemSmallBlind = 7,
    kHoldemBigBlind = 8,
    kHoldemPostBlind = 9,
};

// The opcodes of the round's phases, as the table snapshot names them.
enum HoldemPhase : int32_t {
    kPhaseDealing = OP_SC_ROOM_DEAL_CARD,
    kPhaseBoard = OP_SC_ROOM_DOWN_CARD,
    kPhaseBetting = OP_SC_HOLDEM_BET,
    kPhaseHandsOpen = OP_SC_ROOM_OPEN_HANDS,
};

namespace holdem_wire {

// A list sent as a count and then that many items: reading sizes the list from the count (none
// when the count did not read), writing sends what the list holds.
template <class V, class T>
void sizeFromCount(V& v, std::vector<T>& items, int32_t count) {
    if constexpr (V::kReading) {
        items.assign(v.ok() ? static_cast<std::size_t>(count) : 0, T{});
    }
}

}  // namespace holdem_wire

using RoundSeatMoney = RoundSeatMoneyOf<kHoldemSeatCount>;
using RoomStartRound = StartRoundOf<kHoldemSeatCount>;

// int32 game number, int32 dealer seat, int32 turn seat
struct HoldemTurn {
    PELORA_MESSAGE(HoldemTurn, OP_SC_HOLDEM_TURN)
    int32_t gameNumber = 0;
    int32_t dealerSeat = 0;
    int32_t turnSeat = 0;
    template <class V>
    void fields(V& v) {
        v("game_number", gameNumber);
        v.seat("dealer_seat", dealerSeat, kHoldemSeatCount);
        v.seat("turn_seat", turnSeat, kHoldemSeatCount);
    }
};

// int32 game number, int32 seat, int32 action, int64 amount (chips added now: the raise amount,
// or what is left to call)
struct HoldemBetRequest {
    PELORA_MESSAGE(HoldemBetRequest, OP_CS_HOLDEM_BET)
    int32_t gameNumber = 0;
    int32_t seat = 0;
    int32_t action = 0;
    int64_t amount = 0;
    template <class V>
    void fields(V& v) {
        v("game_number", gameNumber);
        v.seat("seat", seat, kHoldemSeatCount);
        v("action", action);
        v("amount", amount);
    }
};

// int32 game number, int32 seat, int32 action, int64 money after the bet, int64 the seat's bet
// in this betting round, int64 pot (everything on the table), int64 call level, int32 (not used)
struct HoldemBet {
    PELORA_MESSAGE(HoldemBet, OP_SC_HOLDEM_BET)
    int32_t gameNumber = 0;
    int32_t seat = 0;
    int32_t action = 0;
    int64_t money = 0;
    int64_t bet = 0;
    int64_t pot = 0;
    int64_t callLevel = 0;
    int32_t unused = 0;
    template <class V>
    void fields(V& v) {
        v("game_number", gameNumber);
        v.seat("seat", seat, kHoldemSeatCount);
        v("action", action);
        v("money", money);
        v("bet", bet);
        v("pot", pot);
        v("call_level", callLevel);
        v("unused", unused);
    }
};

// int32 game number
struct HoldemBetRoundEnd {
    PELORA_MESSAGE(HoldemBetRoundEnd, OP_SC_HOLDEM_BET_ROUND_END)
    int32_t gameNumber = 0;
    template <class V>
    void fields(V& v) {
        v("game_number", gameNumber);
    }
};

// int32 seat, string nickname (EUC-KR), int64 money after the result, int64 amount; a winner's
// record also carries an int64 (not used)
struct HoldemResultRecord {
    int32_t seat = 0;
    std::string nickname;
    int64_t money = 0;
    int64_t amount = 0;
    template <class V>
    void fields(V& v) {
        v.seat("seat", seat, kHoldemSeatCount);
        v.text("nickname", nickname, limits::kNickname);
        v("money", money);
        v("amount", amount);
    }
};

struct HoldemWinnerRecord {
    HoldemResultRecord record;
    int64_t unused = 0;
    template <class V>
    void fields(V& v) {
        record.fields(v);
        v("unused", unused);
    }
};

// int32 game number, bool show result, int32 boss seat of the next round, int32 winner count,
// that many winner records (amount won), then loser records to the end (amount lost)
struct HoldemResult {
    PELORA_MESSAGE(HoldemResult, OP_SC_ROOM_RESULT)
    int32_t gameNumber = 0;
    bool showResult = false;
    int32_t bossSeat = 0;
    std::vector<HoldemWinnerRecord> winners;
    std::vector<HoldemResultRecord> losers;
    template <class V>
    void fields(V& v) {
        v("game_number", gameNumber);
        v("show_result", showResult);
        v.seat("boss_seat", bossSeat, kHoldemSeatCount);
        int32_t winnerCount = static_cast<int32_t>(winners.size());
        v.count("winner_count", winnerCount, kHoldemSeatCount);
        holdem_wire::sizeFromCount(v, winners, winnerCount);
        for (HoldemWinnerRecord& winner : winners) {
            winner.fields(v);
        }
        v.records("losers", losers, kHoldemSeatCount);
    }
};

// int32 seat, int32 card code 1, int32 card code 2 (52: a card the receiver may not see)
struct HoldemPocketCards {
    int32_t seat = 0;
    int32_t card1 = 52;
    int32_t card2 = 52;
    template <class V>
    void fields(V& v) {
        v.seat("seat", seat, kHoldemSeatCount);
        v.card("card_1", card1);
        v.card("card_2", card2);
    }
};

// int32 game number, then pocket cards to the end
struct HoldemDealCard {
    PELORA_MESSAGE(HoldemDealCard, OP_SC_ROOM_DEAL_CARD)
    int32_t gameNumber = 0;
    std::vector<HoldemPocketCards> pockets;
    template <class V>
    void fields(V& v) {
        v("game_number", gameNumber);
        v.records("pockets", pockets, kHoldemSeatCount);
    }
};

// int32 game number, int32 count, count int32 card codes
struct HoldemDownCard {
    PELORA_MESSAGE(HoldemDownCard, OP_SC_ROOM_DOWN_CARD)
    int32_t gameNumber = 0;
    std::vector<int32_t> cards;
    template <class V>
    void fields(V& v) {
        v("game_number", gameNumber);
        int32_t count = static_cast<int32_t>(cards.size());
        v.count("count", count, kHoldemCommunityCards);
        holdem_wire::sizeFromCount(v, cards, count);
        for (int32_t& card : cards) {
            v.card("card", card);
        }
    }
};

// Pocket cards to the end (no game number)
struct HoldemShowdown {
    PELORA_MESSAGE(HoldemShowdown, OP_SC_HOLDEM_SHOWDOWN)
    std::vector<HoldemPocketCards> pockets;
    template <class V>
    void fields(V& v) {
        v.records("pockets", pockets, kHoldemSeatCount);
    }
};

// int32 game number, then pocket cards to the end
struct HoldemOpenHands {
    PELORA_MESSAGE(HoldemOpenHands, OP_SC_ROOM_OPEN_HANDS)
    int32_t gameNumber = 0;
    std::vector<HoldemPocketCards> pockets;
    template <class V>
    void fields(V& v) {
        v("game_number", gameNumber);
        v.records("pockets", pockets, kHoldemSeatCount);
    }
};

// int32 seat, int64 bet in the current betting round, bool folded, int32 card 1, int32 card 2
struct HoldemSnapshotSeat {
    int32_t seat = 0;
    int64_t bet = 0;
    bool folded = false;
    int32_t card1 = 52;
    int32_t card2 = 52;
    template <class V>
    void fields(V& v) {
        v.seat("seat", seat, kHoldemSeatCount);
        v("bet", bet);
        v("folded", folded);
        v.card("card_1", card1);
        v.card("card_2", card2);
    }
};

// int64 pot, int32 (not used), int32 seat count, int32 (not used), int32 event count, int32 event
// target, int64 event prize, seat records x count, int32 community count, that many int32 cards,
// float32 remaining seconds of the phase, int32 phase (77, 81, 36, 84); phase 36: int32 turn
// seat, int32 (not used); phase 84: pocket cards to the end
struct HoldemTableState {
    PELORA_MESSAGE(HoldemTableState, OP_SC_ROOM_TABLE_STATE)
    int64_t pot = 0;
    int32_t unused1 = 0;
    int32_t unused2 = 0;
    int32_t eventCount = 0;
    int32_t eventTarget = 0;
    int64_t eventPrize = 0;
    std::vector<HoldemSnapshotSeat> seats;
    std::vector<int32_t> community;
    float remainingSeconds = 0;
    int32_t phase = 0;
    int32_t turnSeat = 0;
    int32_t unused3 = 0;
    std::vector<HoldemPocketCards> openHands;
    template <class V>
    void fields(V& v) {
        v("pot", pot);
        v("unused_1", unused1);
        int32_t seatCount = static_cast<int32_t>(seats.size());
        v.count("seat_count", seatCount, kHoldemSeatCount);
        v("unused_2", unused2);
        v("event_count", eventCount);
        v("event_target", eventTarget);
        v("event_prize", eventPrize);
        holdem_wire::sizeFromCount(v, seats, seatCount);
        for (HoldemSnapshotSeat& seat : seats) {
            seat.fields(v);
        }
        int32_t communityCount = static_cast<int32_t>(community.size());
        v.count("community_count", communityCount, kHoldemCommunityCards);
        holdem_wire::sizeFromCount(v, community, communityCount);
        for (int32_t& card : community) {
            v.card("card", card);
        }
        v("remaining", remainingSeconds);
        v("phase", phase);
        if (phase == kPhaseBetting) {
            v.seat("turn_seat", turnSeat, kHoldemSeatCount);
            v("unused_3", unused3);
        } else if (phase == kPhaseHandsOpen) {
            v.records("open_hands", openHands, kHoldemSeatCount);
        }
    }
};

using RoomTurnReady = TurnReadyOf<kHoldemSeatCount>;

// int32 local seat: show my cards after the result
struct HoldemShowCardRequest {
    PELORA_MESSAGE(HoldemShowCardRequest, OP_CS_HOLDEM_SHOW_CARD)
    int32_t seat = 0;
    template <class V>
    void fields(V& v) {
        v.seat("seat", seat, kHoldemSeatCount);
    }
};

// int32 seat, int32 card code 1, int32 card code 2: a seat shows its cards
struct HoldemShowCard {
    PELORA_MESSAGE(HoldemShowCard, OP_SC_HOLDEM_SHOW_CARD)
    HoldemPocketCards pocket;
    template <class V>
    void fields(V& v) {
        pocket.fields(v);
    }
};

// uint32 user id, string nickname (EUC-KR), int64 prize, int64 money after it
struct RoomJackpotWin {
    PELORA_MESSAGE(RoomJackpotWin, OP_SC_ROOM_JACKPOT_WIN)
    uint32_t userId = 0;
    std::string nickname;
    int64_t prize = 0;
    int64_t money = 0;
    template <class V>
    void fields(V& v) {
        v("user_id", userId);
        v.text("nickname", nickname, limits::kNickname);
        v("prize", prize);
        v("money", money);
    }
};

// int32 award level (0 none, 1 to 3), three int32 reel symbols (0, 1 or 2). The symbols pick
// animation frames on the table, so they are bounded like counts.
struct HoldemReelEvent {
    PELORA_MESSAGE(HoldemReelEvent, OP_SC_HOLDEM_REEL_EVENT)
    int32_t awardLevel = 0;
    int32_t symbol1 = 0;
    int32_t symbol2 = 0;
    int32_t symbol3 = 0;
    template <class V>
    void fields(V& v) {
        v.count("award_level", awardLevel, 3);
        v.count("symbol_1", symbol1, 2);
        v.count("symbol_2", symbol2, 2);
        v.count("symbol_3", symbol3, 2);
    }
};

// int32 (not used), int64 stake of the room
struct HoldemRoomStake {
    PELORA_MESSAGE(HoldemRoomStake, OP_SC_HOLDEM_ROOM_STAKE)
    int32_t unused = 0;
    int64_t stake = 0;
    template <class V>
    void fields(V& v) {
        v("unused", unused);
        v("stake", stake);
    }
};
