#pragma once
// The round messages every card table shares: the start of a round, its end, the wait for the
// next one, and the table's word that its deal animation has ended. One layout for every table;
// only the table's seat count, which bounds the seat numbers, differs.

#include <cstdint>
#include <vector>

#include "net/messages/message.h"
#include "net/opcodes.h"

PELORA_EMPTY_MESSAGE(RoomEndRound, OP_SC_ROOM_END_ROUND);
PELORA_EMPTY_MESSAGE(RoomWaitRound, OP_SC_ROOM_WAIT_ROUND);

// int32 seat, int64 money at the start of the round
template <int SeatCount>
struct RoundSeatMoneyOf {
    int32_t seat = 0;
    int64_t money = 0;
    template <class V>
    void fields(V& v) {
        v.seat("seat", seat, SeatCount);
        v("money", money);
    }
};

// uint8 status (anything but 0: nothing follows that a table reads); when 0: int32 game number,
// int32 boss seat, int64 pot, int32 event count, int32 event target, int64 event prize, then
// (int32 seat, int64 money) to the end
template <int SeatCount>
struct StartRoundOf {
    PELORA_MESSAGE(StartRoundOf, OP_SC_ROOM_START_ROUND)
    uint8_t status = 0;
    int32_t gameNumber = 0;
    int32_t bossSeat = 0;
    int64_t pot = 0;
    int32_t eventCount = 0;
    int32_t eventTarget = 0;
    int64_t eventPrize = 0;
    std::vector<RoundSeatMoneyOf<SeatCount>> seats;
    template <class V>
    void fields(V& v) {
        v("status", status);
        if (status != 0) {
            return;
        }
        v("game_number", gameNumber);
        v.seat("boss_seat", bossSeat, SeatCount);
        v("pot", pot);
        v("event_count", eventCount);
        v("event_target", eventTarget);
        v("event_prize", eventPrize);
        v.records("seats", seats, SeatCount);
    }
};

// int32 game number, int32 local seat: the table's deal animation has ended
template <int SeatCount>
struct TurnReadyOf {
    PELORA_MESSAGE(TurnReadyOf, OP_CS_ROOM_TURN_READY)
    int32_t gameNumber = 0;
    int32_t seat = 0;
    template <class V>
    void fields(V& v) {
        v("game_number", gameNumber);
        v.seat("seat", seat, SeatCount);
    }
};
