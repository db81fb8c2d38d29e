/*
 * Keeps a table's seats in a vector whose length is fixed by maxPlayers and whose index is the
 * seat number. Leaving empties an entry without shifting the others, so seat numbers stay valid
 * while players come and go.
 */
#include "server/room/room.h"

#include <algorithm>

namespace pelora::server {

// seats_ must stay declared after terms_: it is sized from the member, since the parameter has
// been moved from.
Room::Room(std::uint32_t id, RoomTerms terms)
    : id_(id), terms_(std::move(terms)), seats_(terms_.maxPlayers) {}

std::optional<int> Room::seat(SeatedPlayer player) {
    for (std::size_t index = 0; index < seats_.size(); ++index) {
        if (!seats_[index]) {
            seats_[index] = std::move(player);
            return static_cast<int>(index);
        }
    }
    return std::nullopt;
}

std::optional<int> Room::leave(std::uint32_t userId) {
    const auto index = seatOf(userId);
    if (index) {
        seats_[static_cast<std::size_t>(*index)].reset();
    }
    return index;
}

std::optional<int> Room::seatOf(std::uint32_t userId) const {
    for (std::size_t index = 0; index < seats_.size(); ++index) {
        if (seats_[index] && seats_[index]->userId == userId) {
            return static_cast<int>(index);
        }
    }
    return std::nullopt;
}

void Room::detach(std::uint32_t userId) {
    if (const auto index = seatOf(userId)) {
        // The entry stays filled, so playerCount and isFull still count him while hasNoPeople does
        // not.
        seats_[static_cast<std::size_t>(*index)]->sessionId = 0;
    }
}

void Room::setMoney(int seat, std::int64_t money) {
    if (seat >= 0 && static_cast<std::size_t>(seat) < seats_.size() &&
        seats_[static_cast<std::size_t>(seat)]) {
        seats_[static_cast<std::size_t>(seat)]->money = money;
    }
}

int Room::playerCount() const {
    return static_cast<int>(
        std::count_if(seats_.begin(), seats_.end(), [](const auto& s) { return s.has_value(); }));
}

bool Room::hasNoPeople() const {
    return std::none_of(seats_.begin(), seats_.end(),
                        [](const auto& s) { return s && s->sessionId != 0; });
}

// With seats 0 and 1 empty and 2 taken this gives 2; a result of 0 may also mean an empty table.
int Room::bossSeat() const {
    for (std::size_t index = 0; index < seats_.size(); ++index) {
        if (seats_[index]) {
            return static_cast<int>(index);
        }
    }
    return 0;
}

}  // namespace pelora::server
