#include "server/lobby/room_records.h"

namespace pelora::server {

namespace {

std::string passwordShown(const Room& room) {
    return room.isLocked() ? kLockedRoomMarker : "";
}

}  // namespace

LobbyRoomRecord lobbyRecordOf(const Room& room) {
    const RoomTerms& terms = room.terms();
    LobbyRoomRecord record;
    record.roomId = room.id();
    record.title = terms.title;
    record.password = passwordShown(room);
    record.players = static_cast<std::uint16_t>(room.playerCount());
    record.maxPlayers = terms.maxPlayers;
    record.enterMoney = terms.enterMoney;
    record.limitMoney = terms.limitMoney;
    record.stakeMoney = terms.stakeMoney;
    // The client applies its own money rule on top of this; the server's verdict is the seat.
    record.enterable = room.isFull() ? 0 : 1;
    for (const auto& seat : room.seats()) {
        record.seatUserIds.push_back(seat ? seat->userId : 0);
    }
    return record;
}

RoomDetail roomDetailOf(const Room& room) {
    RoomDetail detail;
    detail.roomId = room.id();
    // The sit-and-go lobby finds a level's page by it; the cash lobbies read past it.
    detail.sitAndGoStakeIndex = room.terms().stakeIndex;
    for (const auto& seat : room.seats()) {
        RoomDetailSeat shown;
        if (seat) {
            shown.userId = seat->userId;
            shown.nickname = seat->nickname;
            shown.money = seat->money;
            shown.avatarKind = 0;  // built-in avatars only until photos are kept
            shown.avatarIndex = seat->avatarIndex;
        }
        detail.seats.push_back(std::move(shown));
    }
    return detail;
}

RoomUserRecord userRecordOf(const SeatedPlayer& player, int seat) {
    RoomUserRecord record;
    record.seat = seat;
    record.userId = player.userId;
    record.nickname = player.nickname;
    record.money = player.money;
    record.hasPhoto = 0;
    record.avatarIndex = player.avatarIndex;
    return record;
}

RoomUserList userListOf(const Room& room) {
    RoomUserList list;
    list.header = room.id();
    list.bossSeat = room.bossSeat();
    for (std::size_t index = 0; index < room.seats().size(); ++index) {
        if (const auto& seat = room.seats()[index]) {
            list.users.push_back(userRecordOf(*seat, static_cast<int>(index)));
        }
    }
    return list;
}

RoomBlock roomBlockOf(const Room& room, int ownSeat) {
    const RoomTerms& terms = room.terms();
    RoomBlock block;
    block.number = room.id();
    block.title = terms.title;
    block.password = passwordShown(room);
    block.maxPlayers = terms.maxPlayers;
    block.enterMoney = terms.enterMoney;
    block.limitMoney = terms.limitMoney;
    block.stakeMoney = terms.stakeMoney;
    block.seatNumber = ownSeat;
    return block;
}

// Each record is written once into the packet being filled; a record that does not fit starts
// the next packet. A single record is far below any limit a frame allows (its strings are
// bounded), so every packet holds at least one.
std::vector<CPacket> roomListPackets(const std::vector<const Room*>& rooms,
                                     std::size_t payloadLimit) {
    std::vector<CPacket> packets;
    CPacket current(OP_SC_LOBBY_ADD_ROOM);
    std::size_t inCurrent = 0;
    for (const Room* room : rooms) {
        CPacket one(OP_SC_LOBBY_ADD_ROOM);
        LobbyRoomRecord record = lobbyRecordOf(*room);
        MessageWriter writer(one);
        record.fields(writer);
        // The client's reader takes a bounded number of records per message, too.
        const bool full = current.writePos() + one.writePos() > payloadLimit ||
                          inCurrent == limits::kLobbyRecords;
        if (inCurrent > 0 && full) {
            packets.push_back(std::move(current));
            current = CPacket(OP_SC_LOBBY_ADD_ROOM);
            inCurrent = 0;
        }
        current.append(one.payload(), one.writePos());
        ++inCurrent;
    }
    if (inCurrent > 0) {
        packets.push_back(std::move(current));
    }
    return packets;
}

}  // namespace pelora::server
