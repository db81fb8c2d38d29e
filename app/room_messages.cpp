// The replies that take the player to a table: the make-room reply, the join-room reply and
// the server's move to another room. Each ends by asking for the table screen of the game kind.

#include "app/game_main.h"
#include "app/global_message_texts.h"
#include "app/scene_ids.h"
#include "engine/base/log.h"
#include "net/opcodes.h"
#include "net/packet.h"

namespace {

// The current-room fields as the join-room and move-room messages carry them.
struct RoomBlock {
    uint32_t number = 0;
    std::string title;  // EUC-KR
    std::string password;
    uint8_t flagA = 0;
    uint16_t maxPlayers = 0;
    int64_t enterMoney = 0;
    int64_t limitMoney = 0;
    int64_t stakeMoney = 0;
    uint8_t flagB = 0;
    uint8_t flagC = 0;
    int32_t seatNumber = 0;
};

// Room block
//   uint32 room number
//   string title (EUC-KR)
//   string password
//   uint8  room flag A
//   uint16 maximum players
//   int64  enter money
//   int64  limit money
//   int64  stake money
//   uint8  room flag B
//   uint8  room flag C
//   int32  own seat number
RoomBlock readRoomBlock(CPacket& packet) {
    RoomBlock room;
    room.number = packet.read<uint32_t>();
    packet >> room.title >> room.password;
    room.flagA = packet.read<uint8_t>();
    room.maxPlayers = packet.read<uint16_t>();
    room.enterMoney = packet.read<int64_t>();
    room.limitMoney = packet.read<int64_t>();
    room.stakeMoney = packet.read<int64_t>();
    room.flagB = packet.read<uint8_t>();
    room.flagC = packet.read<uint8_t>();
    room.seatNumber = packet.read<int32_t>();
    return room;
}

void storeRoom(CGameMain& main, RoomBlock room) {
    main.m_RoomNumber = room.number;
    main.m_RoomTitle = std::move(room.title);
    main.m_RoomPassword = std::move(room.password);
    main.m_RoomFlagA = room.flagA;
    main.m_RoomMaxPlayers = room.maxPlayers;
    main.m_RoomEnterMoney = room.enterMoney;
    main.m_RoomLimitMoney = room.limitMoney;
    main.m_RoomStakeMoney = room.stakeMoney;
    main.m_RoomFlagB = room.flagB;
    main.m_RoomFlagC = room.flagC;
    main.m_MySeatNumber = room.seatNumber;
}

}  // namespace

void CGameMain::switchToTable() {
    // Input stays disabled: the table screen gives it back once it has joined.
    const int32_t scene = roomSceneForGameKind(m_GameKind);
    if (scene == kSceneNone) {
        engine::log("switchToTable: no table for game kind %d", m_GameKind);
        return;
    }
    setNextScene(scene);
}

// OP_SC_MAKE_ROOM
//   uint8  result
//   when the result is 0:
//   int32  game kind
//   uint32 room number
void CGameMain::On_MakeRoom(CPacket& packet) {
    const uint8_t result = packet.read<uint8_t>();
    // The maker sits in seat 0, whatever the result.
    m_MySeatNumber = 0;
    if (result != 0) {
        SetInputEnable(true);
        return;
    }
    const int32_t gameKind = packet.read<int32_t>();
    const uint32_t roomNumber = packet.read<uint32_t>();

    m_GameKind = gameKind;
    m_RoomNumber = roomNumber;
    switchToTable();
}

// OP_SC_JOIN_ROOM
//   uint8  result
//   when the result is 0:
//   int32  game kind
//   room block (see readRoomBlock)
void CGameMain::On_JoinRoom(CPacket& packet) {
    const uint8_t result = packet.read<uint8_t>();
    if (result != 0) {
        SetInputEnable(true);
        if (result == 2) {
            showNotice(kTextSameIpInRoom, kGuiEventNone);
        } else if (result == 3) {
            showNotice(kTextMasterAlreadyIn, kGuiEventNone);
        }
        return;
    }
    const int32_t gameKind = packet.read<int32_t>();
    RoomBlock room = readRoomBlock(packet);

    m_GameKind = gameKind;
    storeRoom(*this, std::move(room));
    switchToTable();
}

// OP_SC_MOVE_ROOM
//   int32  game kind
//   int32  channel
//   uint32 (not used)
//   room block (see readRoomBlock)
void CGameMain::On_MoveRoom(CPacket& packet) {
    const int32_t gameKind = packet.read<int32_t>();
    const int32_t channel = packet.read<int32_t>();
    packet.read<uint32_t>();
    RoomBlock room = readRoomBlock(packet);

    m_GameKind = gameKind;
    m_Channel = channel;
    storeRoom(*this, std::move(room));
    switchToTable();
}
