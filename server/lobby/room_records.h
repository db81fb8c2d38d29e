#pragma once
// A room as the wire shows it: the lobby's room record and seat details, the table's user
// records and the room block of the join reply. A locked table shows the marker "*" in place
// of its password; the password itself never leaves the server.

#include <cstddef>
#include <vector>

#include "net/messages/lobby_messages.h"
#include "net/messages/room_messages.h"
#include "net/messages/table_messages.h"
#include "server/room/room.h"

namespace pelora::server {

inline constexpr const char* kLockedRoomMarker = "*";

LobbyRoomRecord lobbyRecordOf(const Room& room);
RoomDetail roomDetailOf(const Room& room);
RoomUserRecord userRecordOf(const SeatedPlayer& player, int seat);
RoomUserList userListOf(const Room& room);
RoomBlock roomBlockOf(const Room& room, int ownSeat);

// The room list as LobbyAddRoom messages, each payload at most `payloadLimit` bytes, the rooms
// in the order given. No rooms: no message.
std::vector<CPacket> roomListPackets(const std::vector<const Room*>& rooms,
                                     std::size_t payloadLimit = limits::kFramePayload);

}  // namespace pelora::server
