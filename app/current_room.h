#pragma once
// The room the player is in (or is going to): what the make-room request sent, or the room block
// that the join-room and move-room replies brought, with the player's own seat in it (0 after
// making a room: the maker sits in seat 0).

#include "net/messages/room_messages.h"

using CurrentRoom = RoomBlock;
