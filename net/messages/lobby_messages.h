#pragma once
// The messages of the channel screen and the lobby: entering a channel, the player's own record,
// the room list and its seats, joining and quick joining, the free refill, the money reply, the
// safe's balances and the chat request.

#include <cstdint>
#include <string>
#include <vector>

#include "net/messages/field_limits.h"
#include "net/messages/message.h"
#include "net/opcodes.h"

PELORA_EMPTY_MESSAGE(EnterChannelRequest, OP_CS_ENTER_CHANNEL);
PELORA_EMPTY_MESSAGE(EnterChannelReply, OP_SC_ENTER_CHANNEL);
PELORA_EMPTY_MESSAGE(UserInfoQuery, OP_CS_USER_INFO_QUERY);
PELORA_EMPTY_MESSAGE(RefillRequest, OP_CS_REFILL);
PELORA_EMPTY_MESSAGE(QuickJoinAnyRequest, OP_CS_QUICK_JOIN_ANY);
PELORA_EMPTY_MESSAGE(QuickJoinNoRoom, OP_SC_QUICK_JOIN_NO_ROOM);

// uint32 user id, int64 money, string nickname (EUC-KR), uint8 gender (0 = "M"), string (not
// used), int32 premium level, int64 safe balance, int64 (not used), int64 (not used), int64 silver
struct UserInfo {
    PELORA_MESSAGE(UserInfo, OP_SC_USER_INFO)
    uint32_t userId = 0;
    int64_t money = 0;
    std::string nickname;
    uint8_t gender = 0;
    std::string unusedText;
    int32_t premiumLevel = 0;
    int64_t safeBalance = 0;
    int64_t unused1 = 0;
    int64_t unused2 = 0;
    int64_t silver = 0;
    template <class V>
    void fields(V& v) {
        v("user_id", userId);
        v("money", money);
        v.text("nickname", nickname, limits::kNickname);
        v("gender", gender);
        v.text("unused_text", unusedText, limits::kChatText);
        v("premium_level", premiumLevel);
        v("safe_balance", safeBalance);
        v("unused_1", unused1);
        v("unused_2", unused2);
        v("silver", silver);
    }
};

// One lobby user: uint32, string, int64, uint8, bool (read and not used)
struct LobbyUserRecord {
    uint32_t userId = 0;
    std::string nickname;
    int64_t money = 0;
    uint8_t value = 0;
    bool flag = false;
    template <class V>
    void fields(V& v) {
        v("user_id", userId);
        v.text("nickname", nickname, limits::kNickname);
        v("money", money);
        v("value", value);
        v("flag", flag);
    }
};

// int32, then lobby users to the end of the payload (read and not used)
struct LobbyUserList {
    PELORA_MESSAGE(LobbyUserList, OP_SC_LOBBY_USER_LIST)
    int32_t header = 0;
    std::vector<LobbyUserRecord> users;
    template <class V>
    void fields(V& v) {
        v("header", header);
        v.records("users", users, limits::kLobbyRecords);
    }
};

// int32, uint32 (read and not used)
struct LobbyStatus {
    PELORA_MESSAGE(LobbyStatus, OP_SC_LOBBY_STATUS)
    int32_t first = 0;
    uint32_t second = 0;
    template <class V>
    void fields(V& v) {
        v("first", first);
        v("second", second);
    }
};

// One table of the room list: uint32 room id, string title, string password (empty: an open
// table), uint8 attribute, uint16 players, uint16 max players, int64 enter money, int64 limit
// money, int64 stake money, uint8, uint8 (not used), uint8 enterable (the server's verdict),
// int32 (not used), bool, bool (not used), then max players x uint32 seated user ids.
// The password travels so that the client knows the table is locked; our server sends a marker
// here and checks the password typed into the join request itself.
struct LobbyRoomRecord {
    uint32_t roomId = 0;
    std::string title;
    std::string password;
    uint8_t attribute = 0;
    uint16_t players = 0;
    uint16_t maxPlayers = 0;
    int64_t enterMoney = 0;
    int64_t limitMoney = 0;
    int64_t stakeMoney = 0;
    uint8_t unusedA = 0;
    uint8_t unusedB = 0;
    uint8_t enterable = 0;
    int32_t unusedNumber = 0;
    bool unusedFlagA = false;
    bool unusedFlagB = false;
    std::vector<uint32_t> seatUserIds;
    template <class V>
    void fields(V& v) {
        v("room_id", roomId);
        v.text("title", title, limits::kRoomTitle);
        v.secretText("password", password, limits::kRoomPassword);
        v("attribute", attribute);
        v("players", players);
        v.count("max_players", maxPlayers, limits::kSeatRecords);
        v("enter_money", enterMoney);
        v("limit_money", limitMoney);
        v("stake_money", stakeMoney);
        v("unused_a", unusedA);
        v("unused_b", unusedB);
        v("enterable", enterable);
        v("unused_number", unusedNumber);
        v("unused_flag_a", unusedFlagA);
        v("unused_flag_b", unusedFlagB);
        if constexpr (V::kReading) {
            seatUserIds.assign(v.ok() ? maxPlayers : 0, 0);
        } else {
            seatUserIds.resize(maxPlayers, 0);
        }
        for (uint32_t& userId : seatUserIds) {
            v("seat_user_id", userId);
        }
    }
};

// Room records until the payload ends. A record cut short ends the list; the whole ones stand.
struct LobbyAddRoom {
    PELORA_MESSAGE(LobbyAddRoom, OP_SC_LOBBY_ADD_ROOM)
    std::vector<LobbyRoomRecord> rooms;
    template <class V>
    void fields(V& v) {
        v.records("rooms", rooms, limits::kLobbyRecords);
    }
};

// uint32 room id: the lobby drops a table (12), the player asks for a table's seats (22) or to
// join it (17; see JoinRoomRequest).
template <uint16_t Opcode>
struct RoomIdMessage {
    PELORA_MESSAGE(RoomIdMessage, Opcode)
    uint32_t roomId = 0;
    template <class V>
    void fields(V& v) {
        v("room_id", roomId);
    }
};

using LobbyDelRoom = RoomIdMessage<OP_SC_LOBBY_DEL_ROOM>;
using RoomDetailRequest = RoomIdMessage<OP_CS_ROOM_DETAIL>;

// uint32 room id; for a locked table the typed password follows as a string. The server checks
// it: a password compared only by the client would let anyone in who sends the request by hand.
struct JoinRoomRequest {
    PELORA_MESSAGE(JoinRoomRequest, OP_CS_JOIN_ROOM)
    uint32_t roomId = 0;
    bool hasPassword = false;
    std::string password;
    template <class V>
    void fields(V& v) {
        v("room_id", roomId);
        if (v.tail(hasPassword)) {
            v.secretText("password", password, limits::kRoomPassword);
        }
    }
};

// int32 stake index
struct QuickJoinRequest {
    PELORA_MESSAGE(QuickJoinRequest, OP_CS_QUICK_JOIN)
    int32_t stakeIndex = 0;
    template <class V>
    void fields(V& v) {
        v("stake_index", stakeIndex);
    }
};

// One seat of a table's details: uint32 user id; when it is not 0: string nickname (EUC-KR),
// int64 money, uint8 (not used), int32 avatar kind, int32 avatar index
struct RoomDetailSeat {
    uint32_t userId = 0;
    std::string nickname;
    int64_t money = 0;
    uint8_t unused = 0;
    int32_t avatarKind = 0;
    int32_t avatarIndex = 0;
    template <class V>
    void fields(V& v) {
        v("user_id", userId);
        if (userId != 0) {
            v.text("nickname", nickname, limits::kNickname);
            v("money", money);
            v("unused", unused);
            v("avatar_kind", avatarKind);
            v("avatar_index", avatarIndex);
        }
    }
};

// uint32 room id, bool, bool (not used), int32 sit-and-go stake index, then seats in seat order
// to the end of the payload. The table knows its size; the reader bounds the list loosely.
struct RoomDetail {
    PELORA_MESSAGE(RoomDetail, OP_SC_ROOM_DETAIL)
    uint32_t roomId = 0;
    bool unusedA = false;
    bool unusedB = false;
    int32_t sitAndGoStakeIndex = 0;
    std::vector<RoomDetailSeat> seats;
    template <class V>
    void fields(V& v) {
        v("room_id", roomId);
        v("unused_a", unusedA);
        v("unused_b", unusedB);
        v("sng_stake_index", sitAndGoStakeIndex);
        v.records("seats", seats, limits::kSeatRecords);
    }
};

// uint8 result; when it is 0: int64 money. Result 10: maintenance time.
struct UserMoney {
    PELORA_MESSAGE(UserMoney, OP_SC_USER_MONEY)
    uint8_t result = 0;
    int64_t money = 0;
    template <class V>
    void fields(V& v) {
        v("result", result);
        if (result == 0) {
            v("money", money);
        }
    }
};

// One entry of the lobby's money list: uint32, int64 (read and not used)
struct LobbyMoneyRecord {
    uint32_t userId = 0;
    int64_t money = 0;
    template <class V>
    void fields(V& v) {
        v("user_id", userId);
        v("money", money);
    }
};

struct LobbyMoneyList {
    PELORA_MESSAGE(LobbyMoneyList, OP_SC_LOBBY_MONEY_LIST)
    std::vector<LobbyMoneyRecord> entries;
    template <class V>
    void fields(V& v) {
        v.records("entries", entries, limits::kLobbyRecords);
    }
};

// int32 mode (1 = into the safe, 0 = out of it), int64 amount
struct SafeInOutRequest {
    PELORA_MESSAGE(SafeInOutRequest, OP_CS_SAFE_IN_OUT)
    int32_t mode = 1;
    int64_t amount = 0;
    template <class V>
    void fields(V& v) {
        v("mode", mode);
        v("amount", amount);
    }
};

// int64 money, int64 safe balance: the balances after a safe movement.
struct SafeInOutReply {
    PELORA_MESSAGE(SafeInOutReply, OP_SC_SAFE_IN_OUT)
    int64_t money = 0;
    int64_t safeBalance = 0;
    template <class V>
    void fields(V& v) {
        v("money", money);
        v("safe_balance", safeBalance);
    }
};

// uint8 kind; when the kind is 0: string own nickname (EUC-KR); string text (EUC-KR). The
// server names the sender itself and never relays the nickname the client put here.
struct ChatRequest {
    PELORA_MESSAGE(ChatRequest, OP_CS_CHAT)
    uint8_t kind = 0;
    std::string nickname;
    std::string text;
    template <class V>
    void fields(V& v) {
        v("kind", kind);
        if (kind == 0) {
            v.text("nickname", nickname, limits::kNickname);
        }
        v.text("text", text, limits::kChatText);
    }
};
