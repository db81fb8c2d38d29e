/*
 * Looks the dealer up afresh on every call through dealerOf, so the desk keeps no record per room;
 * with no taker, the balance comes back unchanged and seat events are dropped.
 */
#include "server/room/dealer_desk.h"

namespace pelora::server {

TableDealers* DealerDesk::dealerOf(const Room& room) const {
    // The const method can hand out a mutable dealer because the vector holds reference wrappers.
    for (TableDealers& dealer : dealers_) {
        if (dealer.deals(room)) {
            return &dealer;
        }
    }
    return nullptr;
}

std::int64_t DealerDesk::stackOnJoin(const Room& room, std::int64_t balance) const {
    const TableDealers* dealer = dealerOf(room);
    return dealer != nullptr ? dealer->stackOnJoin(room, balance) : balance;
}

void DealerDesk::seated(Room& room, int seat) {
    if (TableDealers* dealer = dealerOf(room)) {
        dealer->seated(room, seat);
    }
}

void DealerDesk::leaving(Room& room, int seat, bool asked) {
    if (TableDealers* dealer = dealerOf(room)) {
        dealer->leaving(room, seat, asked);
    }
}

// With only an id there is no Room to ask deals() about, so each service must tolerate ids it
// never held.
void DealerDesk::closed(std::uint32_t roomId) {
    for (TableDealers& dealer : dealers_) {
        dealer.closed(roomId);
    }
}

}  // namespace pelora::server
