/*
 * Owns the rooms in one map by id and keeps, for each lobby, a separate list of ids in creation
 * order. Creating a room enters it in both; unlisting takes it out of the lobby's list only, and
 * removing takes it out of both. Every listed id must therefore have a room, which roomsOf relies
 * on when it looks each one up.
 */
#include "server/lobby/room_directory.h"

#include <algorithm>

namespace pelora::server {

Room& RoomDirectory::create(RoomTerms terms) {
    const std::uint32_t id = nextId_++;
    const LobbyKey lobby{terms.gameKind, terms.channel};
    auto room = std::make_unique<Room>(id, std::move(terms));
    // The map owns the room through a pointer, so this reference survives later rehashing and ends
    // only when the room is removed.
    Room& made = *room;
    rooms_.emplace(id, std::move(room));
    lobbies_[lobby].push_back(id);
    return made;
}

void RoomDirectory::remove(std::uint32_t roomId) {
    const auto found = rooms_.find(roomId);
    if (found == rooms_.end()) {
        return;
    }
    // The list goes first, since lobbyOf reads the room that the last erase destroys. An id
    // already unlisted is simply not found here.
    auto& ids = lobbies_[lobbyOf(*found->second)];
    ids.erase(std::remove(ids.begin(), ids.end(), roomId), ids.end());
    rooms_.erase(found);
}

void RoomDirectory::unlist(std::uint32_t roomId) {
    const auto found = rooms_.find(roomId);
    if (found == rooms_.end()) {
        return;
    }
    auto& ids = lobbies_[lobbyOf(*found->second)];
    ids.erase(std::remove(ids.begin(), ids.end(), roomId), ids.end());
}

bool RoomDirectory::isListed(const Room& room) const {
    const auto found = lobbies_.find(lobbyOf(room));
    return found != lobbies_.end() &&
           std::find(found->second.begin(), found->second.end(), room.id()) != found->second.end();
}

Room* RoomDirectory::find(std::uint32_t roomId) {
    const auto found = rooms_.find(roomId);
    return found == rooms_.end() ? nullptr : found->second.get();
}

std::vector<const Room*> RoomDirectory::roomsOf(const LobbyKey& lobby) const {
    std::vector<const Room*> rooms;
    const auto found = lobbies_.find(lobby);
    if (found == lobbies_.end()) {
        return rooms;
    }
    rooms.reserve(found->second.size());
    for (const std::uint32_t id : found->second) {
        rooms.push_back(rooms_.at(id).get());
    }
    return rooms;
}

std::vector<Room*> RoomDirectory::roomsOf(const LobbyKey& lobby) {
    std::vector<Room*> rooms;
    const auto found = lobbies_.find(lobby);
    if (found == lobbies_.end()) {
        return rooms;
    }
    rooms.reserve(found->second.size());
    for (const std::uint32_t id : found->second) {
        rooms.push_back(rooms_.at(id).get());
    }
    return rooms;
}

}  // namespace pelora::server
