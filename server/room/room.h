#pragma once
// One table: its stake, its seats and who sits in them. The lobby makes and removes rooms and
// seats players; the table service deals to its seats (server/room/table_service.h). Runs on the
// io_context thread like every service; no locks.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelora::server {

// Who sits in a seat. `sessionId` is 0 for the placeholder players of the demo tables, which
// have no connection behind them.
struct SeatedPlayer {
    std::uint32_t userId = 0;
    std::uint64_t sessionId = 0;
    std::string nickname;    // EUC-KR, the account's own
    std::int64_t money = 0;  // the balance of the room's channel when the player sat down
    std::int32_t avatarIndex = 0;
};

// What a room is made with; the money fields come from the stake tables, never from a client.
struct RoomTerms {
    std::int32_t gameKind = 0;
    std::int32_t channel = 0;
    std::int32_t stakeIndex = 0;
    std::uint16_t maxPlayers = 0;
    std::int64_t enterMoney = 0;
    std::int64_t limitMoney = 0;  // 0: no limit
    std::int64_t stakeMoney = 0;
    std::string title;
    std::string password;  // empty: an open table; never logged, never sent
    // Stays in the lobby when the last player leaves (the demo tables).
    bool permanent = false;
};

class Room {
public:
    Room(std::uint32_t id, RoomTerms terms);

    std::uint32_t id() const { return id_; }
    const RoomTerms& terms() const { return terms_; }
    bool isLocked() const { return !terms_.password.empty(); }
    // Compares in full, byte for byte.
    bool passwordMatches(const std::string& typed) const { return typed == terms_.password; }

    // Seats the player in the lowest free seat; nullopt when the table is full.
    std::optional<int> seat(SeatedPlayer player);
    // Frees the player's seat; nullopt when the user sits nowhere here.
    std::optional<int> leave(std::uint32_t userId);

    std::optional<int> seatOf(std::uint32_t userId) const;
    // The player's connection has gone (or moved on) while the dealer still holds his seat:
    // nothing is sent to the seat any more and he no longer counts as a person at the table.
    void detach(std::uint32_t userId);
    // The chips the seat holds now, as the next user list shows them.
    void setMoney(int seat, std::int64_t money);
    bool isFull() const { return playerCount() >= terms_.maxPlayers; }
    int playerCount() const;
    // No connected player left (placeholders do not count).
    bool hasNoPeople() const;
    // The dealer: the lowest occupied seat (0 when the table is empty).
    int bossSeat() const;

    // One entry per seat, in seat order, `maxPlayers` of them.
    const std::vector<std::optional<SeatedPlayer>>& seats() const { return seats_; }

private:
    std::uint32_t id_;
    RoomTerms terms_;
    std::vector<std::optional<SeatedPlayer>> seats_;
};

}  // namespace pelora::server
