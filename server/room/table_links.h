#pragma once
// The two sides of a table: the lobby seats players and keeps the room's seats and its news;
// the table service deals to the seats. Each side reaches the other only through these.

#include <cstdint>
#include <optional>

#include "net/packet.h"
#include "server/room/room.h"

namespace pelora::server {

// What the lobby tells the dealer of a room.
class TableDealers {
public:
    virtual ~TableDealers() = default;
    // A dealer sits at this room: its seats are taken and freed through the dealer.
    virtual bool deals(const Room& room) const = 0;
    // A person has been seated in the room (and sent its user list).
    virtual void seated(Room& room, int seat) = 0;
    // The person in `seat` leaves: `asked` for the exit button (he stays until the hand ends),
    // else his connection is gone and the room has detached it already. The dealer frees the
    // seat through TableSeats::seatFreed, at once or when the hand ends; the room may be gone
    // when this returns.
    virtual void leaving(Room& room, int seat, bool asked) = 0;
    // The room is gone.
    virtual void closed(std::uint32_t roomId) = 0;
};

// What a dealer asks of the lobby.
class TableSeats {
public:
    virtual ~TableSeats() = default;
    virtual Room* findRoom(std::uint32_t roomId) = 0;
    // To the connection of the seat, when it has one.
    virtual void sendToSeat(const Room& room, int seat, const CPacket& packet) = 0;
    // Seats a player without a connection (a bot), tells the table and the lobby.
    virtual std::optional<int> seatBot(Room& room, SeatedPlayer bot) = 0;
    // The dealer has freed the user's seat: the room, the lobby and the player (back to the
    // lobby when he asked to leave) follow. The room may be gone when this returns.
    virtual void seatFreed(std::uint32_t roomId, std::uint32_t userId) = 0;
};

}  // namespace pelora::server
