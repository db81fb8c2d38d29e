/*
 * Keeps one table's seats and works out whether a given balance may enter it.
 */
#include "scenes/lobby/list_box_item_room.h"

#include <algorithm>

#include "net/messages/game_kinds.h"
#include "rules/stake_tables.h"

bool canEnterTable(uint16_t players, uint16_t maxPlayers, int64_t balance, int64_t enterMoney,
                   int64_t limitMoney) {
    return players < maxPlayers && balanceFitsStake(balance, enterMoney, limitMoney);
}

ListBoxItem_Room::ListBoxItem_Room(int32_t gameKind)
    : seats(static_cast<size_t>(seatCountOfGameKind(gameKind))) {
    ListBoxItem_Room::Clear();
}

void ListBoxItem_Room::Clear() {
    // Nickname and money keep their old values; userId 0 alone marks a seat as empty.
    for (ListBoxItem_UserInfo& seat : seats) {
        seat.userId = 0;
        seat.avatarKind = -1;
        seat.avatarIndex = -1;
        seat.photoShown = 0;
    }
}

void ListBoxItem_Room::resetLoadedPhoto() {
    for (ListBoxItem_UserInfo& seat : seats) {
        seat.photoShown = 0;
    }
}

void ListBoxItem_Room::UpdateEnterState(int64_t balance) {
    enterable = canEnterTable(players, maxPlayers, balance, enterMoney, limitMoney);
}

int ListBoxItem_Room::usableSeats() const {
    // A server count of 9 with 5 seats in the array gives 5, so loops up to this count stay inside
    // `seats`.
    return std::min(static_cast<int>(maxPlayers), static_cast<int>(seats.size()));
}
