#pragma once
// Every room of the server, and the lobbies that list them: one lobby per game kind and
// channel, its rooms in the order they were made. Room ids are unique server-wide and never
// reused while the server runs.

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/room/room.h"

namespace pelora::server {

struct LobbyKey {
    std::int32_t gameKind = 0;
    std::int32_t channel = 0;
    friend auto operator<=>(const LobbyKey&, const LobbyKey&) = default;
};

class RoomDirectory {
public:
    Room& create(RoomTerms terms);
    void remove(std::uint32_t roomId);
    // The room leaves its lobby's list but stays (a tournament table once it has started):
    // the lobby no longer shows it or tells of its seats.
    void unlist(std::uint32_t roomId);
    bool isListed(const Room& room) const;

    Room* find(std::uint32_t roomId);
    // The room's lobby, for a room that exists.
    LobbyKey lobbyOf(const Room& room) const {
        return {room.terms().gameKind, room.terms().channel};
    }
    // The lobby's rooms, oldest first.
    std::vector<const Room*> roomsOf(const LobbyKey& lobby) const;
    std::vector<Room*> roomsOf(const LobbyKey& lobby);
    std::size_t size() const { return rooms_.size(); }

private:
    std::uint32_t nextId_ = 1;
    std::unordered_map<std::uint32_t, std::unique_ptr<Room>> rooms_;
    std::map<LobbyKey, std::vector<std::uint32_t>> lobbies_;
};

}  // namespace pelora::server
