#pragma once
// The room messages every table handles alike: who sits where, arrivals and departures, money,
// voices, photos, the booked exit, and the table's answers to the server's seat questions.
// Seat numbers travel as plain numbers here: only the table knows its size, and it checks each
// seat once before it indexes anything.

#include <cstdint>
#include <string>
#include <vector>

#include "net/messages/field_limits.h"
#include "net/messages/message.h"
#include "net/opcodes.h"

PELORA_EMPTY_MESSAGE(RoomExitRequest, OP_CS_ROOM_EXIT);
PELORA_EMPTY_MESSAGE(RoomVoiceQuery, OP_SC_ROOM_VOICE_QUERY);
PELORA_EMPTY_MESSAGE(RoomMoveFail, OP_SC_ROOM_MOVE_FAIL);
PELORA_EMPTY_MESSAGE(RoomSlotQuery, OP_SC_ROOM_SLOT_QUERY);

// One seated player: int32 seat, uint32 user id, string nickname (EUC-KR), int64 money,
// bool book exit, string text, char sex (1: 'W'), bool flag, int32 voice (0 male, 1 female),
// char code, int32 has photo (1: a profile photo exists), int32 avatar index
struct RoomUserRecord {
    int32_t seat = 0;
    uint32_t userId = 0;
    std::string nickname;
    int64_t money = 0;
    bool bookExit = false;
    std::string text;
    uint8_t sex = 0;
    bool flag = false;
    int32_t voice = 0;
    uint8_t code = 0;
    int32_t hasPhoto = 0;
    int32_t avatarIndex = 0;
    template <class V>
    void fields(V& v) {
        v("seat", seat);
        v("user_id", userId);
        v.text("nickname", nickname, limits::kNickname);
        v("money", money);
        v("book_exit", bookExit);
        v.text("text", text, limits::kChatText);
        v("sex", sex);
        v("flag", flag);
        v("voice", voice);
        v("code", code);
        v("has_photo", hasPhoto);
        v("avatar_index", avatarIndex);
    }
};

// uint32 header (not read further), int32 boss seat, then user records to the end of the
// payload. A record cut short ends the list; the whole records before it stand.
struct RoomUserList {
    PELORA_MESSAGE(RoomUserList, OP_SC_ROOM_USER_LIST)
    uint32_t header = 0;
    int32_t bossSeat = 0;
    std::vector<RoomUserRecord> users;
    template <class V>
    void fields(V& v) {
        v("header", header);
        v("boss_seat", bossSeat);
        v.records("users", users, limits::kSeatRecords);
    }
};

// uint32 user id, uint32 (not used), uint32 new boss seat
struct RoomUserLeave {
    PELORA_MESSAGE(RoomUserLeave, OP_SC_ROOM_USER_LEAVE)
    uint32_t userId = 0;
    uint32_t unused = 0;
    uint32_t bossSeat = 0;
    template <class V>
    void fields(V& v) {
        v("user_id", userId);
        v("unused", unused);
        v("boss_seat", bossSeat);
    }
};

// uint32 user id, bool booked
struct RoomBookExit {
    PELORA_MESSAGE(RoomBookExit, OP_SC_ROOM_BOOK_EXIT)
    uint32_t userId = 0;
    bool booked = false;
    template <class V>
    void fields(V& v) {
        v("user_id", userId);
        v("booked", booked);
    }
};

// uint32 user id, int64 money, int32 (not used), int32 (not used)
struct RoomUserMoney {
    PELORA_MESSAGE(RoomUserMoney, OP_SC_ROOM_USER_MONEY)
    uint32_t userId = 0;
    int64_t money = 0;
    int32_t unused1 = 0;
    int32_t unused2 = 0;
    template <class V>
    void fields(V& v) {
        v("user_id", userId);
        v("money", money);
        v("unused_1", unused1);
        v("unused_2", unused2);
    }
};

// uint32 user id, int32 voice: the table's answer to the voice query (113) and the server's
// news of a seat's voice (114) share the layout.
template <uint16_t Opcode>
struct VoiceInfo {
    PELORA_MESSAGE(VoiceInfo, Opcode)
    uint32_t userId = 0;
    int32_t voice = 0;
    template <class V>
    void fields(V& v) {
        v("user_id", userId);
        v("voice", voice);
    }
};

using RoomVoiceInfoRequest = VoiceInfo<OP_CS_ROOM_VOICE_INFO>;
using RoomVoiceInfo = VoiceInfo<OP_SC_ROOM_VOICE_INFO>;

// int32 local seat number: the table is seated (183), or answers the slot query (185).
template <uint16_t Opcode>
struct SeatNumberRequest {
    PELORA_MESSAGE(SeatNumberRequest, Opcode)
    int32_t seat = 0;
    template <class V>
    void fields(V& v) {
        v("seat", seat);
    }
};

using RoomSeatedRequest = SeatNumberRequest<OP_CS_ROOM_SEATED>;
using RoomSlotReply = SeatNumberRequest<OP_CS_ROOM_SLOT_REPLY>;

// int32, bool, int32: read and not acted on
struct RoomSeatFlag {
    PELORA_MESSAGE(RoomSeatFlag, OP_SC_ROOM_SEAT_FLAG)
    int32_t first = 0;
    bool flag = false;
    int32_t second = 0;
    template <class V>
    void fields(V& v) {
        v("first", first);
        v("flag", flag);
        v("second", second);
    }
};

// uint32 user id, int32 kind (0: a built-in avatar), int32 avatar value, int32 length, then
// `length` bytes of picture (none when the length is 0 or less)
struct ProfilePhoto {
    PELORA_MESSAGE(ProfilePhoto, OP_SC_PROFILE_PHOTO)
    uint32_t userId = 0;
    int32_t kind = 0;
    int32_t avatarValue = 0;
    int32_t length = 0;
    std::vector<uint8_t> picture;
    template <class V>
    void fields(V& v) {
        v("user_id", userId);
        v("kind", kind);
        v("avatar_value", avatarValue);
        v("length", length);
        if (length > 0) {
            v.blob("picture", picture, length, limits::kFramePayload);
        }
    }
};

// uint32 user id, string nickname (EUC-KR), int64 amount
struct RoomMoneyAdd {
    PELORA_MESSAGE(RoomMoneyAdd, OP_SC_ROOM_MONEY_ADD)
    uint32_t userId = 0;
    std::string nickname;
    int64_t amount = 0;
    template <class V>
    void fields(V& v) {
        v("user_id", userId);
        v.text("nickname", nickname, limits::kNickname);
        v("amount", amount);
    }
};

// uint32 old user id, uint32 new user id
struct RoomUserIdChange {
    PELORA_MESSAGE(RoomUserIdChange, OP_SC_ROOM_USER_ID_CHANGE)
    uint32_t oldId = 0;
    uint32_t newId = 0;
    template <class V>
    void fields(V& v) {
        v("old_id", oldId);
        v("new_id", newId);
    }
};
