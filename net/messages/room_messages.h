#pragma once
// The messages that take a player to a table: make room, join room and the server's move to
// another room, with the room block the last two carry.

#include <cstdint>
#include <string>

#include "net/messages/field_limits.h"
#include "net/messages/message.h"
#include "net/opcodes.h"

// string title, string password, uint8 0, uint16 maximum players, int64 enter money,
// int64 limit money, int32 stake index, uint8 0, uint8 0
struct MakeRoomRequest {
    PELORA_MESSAGE(MakeRoomRequest, OP_CS_MAKE_ROOM)
    std::string title;
    std::string password;
    uint8_t flagA = 0;
    uint16_t maxPlayers = 0;
    int64_t enterMoney = 0;
    int64_t limitMoney = 0;
    int32_t stakeIndex = 0;
    uint8_t flagB = 0;
    uint8_t flagC = 0;
    template <class V>
    void fields(V& v) {
        v.text("title", title, limits::kRoomTitle);
        v.secretText("password", password, limits::kRoomPassword);
        v("flag_a", flagA);
        v("max_players", maxPlayers);
        v("enter_money", enterMoney);
        v("limit_money", limitMoney);
        v("stake_index", stakeIndex);
        v("flag_b", flagB);
        v("flag_c", flagC);
    }
};

// uint8 result; when the result is 0: int32 game kind, uint32 room number
struct MakeRoomReply {
    PELORA_MESSAGE(MakeRoomReply, OP_SC_MAKE_ROOM)
    uint8_t result = 0;
    int32_t gameKind = 0;
    uint32_t roomNumber = 0;
    template <class V>
    void fields(V& v) {
        v("result", result);
        if (result == 0) {
            v("game_kind", gameKind);
            v("room_number", roomNumber);
        }
    }
};

// The room block: uint32 room number, string title (EUC-KR), string password, uint8 room flag A,
// uint16 maximum players, int64 enter money, int64 limit money, int64 stake money, uint8 room
// flag B, uint8 room flag C, int32 own seat number
struct RoomBlock {
    uint32_t number = 0;
    std::string title;
    std::string password;
    uint8_t flagA = 0;
    uint16_t maxPlayers = 0;
    int64_t enterMoney = 0;
    int64_t limitMoney = 0;
    int64_t stakeMoney = 0;
    uint8_t flagB = 0;
    uint8_t flagC = 0;
    int32_t seatNumber = 0;
    template <class V>
    void fields(V& v) {
        v("room_number", number);
        v.text("title", title, limits::kRoomTitle);
        v.secretText("password", password, limits::kRoomPassword);
        v("flag_a", flagA);
        v("max_players", maxPlayers);
        v("enter_money", enterMoney);
        v("limit_money", limitMoney);
        v("stake_money", stakeMoney);
        v("flag_b", flagB);
        v("flag_c", flagC);
        v("seat_number", seatNumber);
    }
};

// uint8 result; when the result is 0: int32 game kind, then the room block
struct JoinRoomReply {
    PELORA_MESSAGE(JoinRoomReply, OP_SC_JOIN_ROOM)
    uint8_t result = 0;
    int32_t gameKind = 0;
    RoomBlock room;
    template <class V>
    void fields(V& v) {
        v("result", result);
        if (result == 0) {
            v("game_kind", gameKind);
            room.fields(v);
        }
    }
};

// int32 game kind, int32 channel, uint32 (not used), then the room block
struct MoveRoomNotice {
    PELORA_MESSAGE(MoveRoomNotice, OP_SC_MOVE_ROOM)
    int32_t gameKind = 0;
    int32_t channel = 0;
    uint32_t unused = 0;
    RoomBlock room;
    template <class V>
    void fields(V& v) {
        v("game_kind", gameKind);
        v("channel", channel);
        v("unused", unused);
        room.fields(v);
    }
};
