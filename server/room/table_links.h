#pragma once
// The two sides of a table: the lobby seats players and keeps the room's seats and its news;
// the table service deals to the seats. Each side reaches the other only through these.

#include <cstdint>
#include <optional>

#include "net/messages/holdem_messages.h"
#include "net/packet.h"
#include "server/room/room.h"

namespace pelora::server {

class Session;

// What the lobby tells the dealer of a room.
class TableDealers {
public:
    virtual ~TableDealers() = default;
    // A dealer sits at this room: its seats are taken and freed through the dealer.
    virtual bool deals(const Room& room) const = 0;
    // What a person who joins the room shows as his money there: his balance, or a
    // tournament's starting chips (his balance is nobody else's business).
    virtual std::int64_t stackOnJoin(const Room& /*room*/, std::int64_t balance) const {
        return balance;
    }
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
    // A room the dealer opens itself (a tournament table), listed in its lobby or not.
    virtual Room* openRoom(const RoomTerms& /*terms*/, bool /*listed*/) { return nullptr; }
    // The room leaves its lobby's list (the lobby is told it is gone) and stays.
    virtual void unlistRoom(std::uint32_t /*roomId*/) {}
    // Seats the player of that session at the room as a join would (the join reply, the user
    // lists); nullopt when he is not in a lobby or the room has no seat.
    virtual std::optional<int> seatPerson(std::uint64_t /*sessionId*/, Room& /*room*/,
                                          std::int64_t /*chips*/) {
        return std::nullopt;
    }
    // To every player in the lobby of that game kind and channel.
    virtual void sendToLobby(std::int32_t /*gameKind*/, std::int32_t /*channel*/,
                             const CPacket& /*packet*/) {}
};

// The Hold'em requests of a seat at a table the Hold'em table service does not deal (a
// tournament's): it passes them on.
class HoldemSeatRequests {
public:
    virtual ~HoldemSeatRequests() = default;
    virtual void bet(Session& session, const HoldemBetRequest& request) = 0;
    virtual void showCards(Session& session) = 0;
};

}  // namespace pelora::server
