/*
 * Walks an engine outbox one message at a time, sending each to the people it names before the
 * bots hear it, and hands bot replies to the caller's callback.
 */
#include "server/room/holdem_seat_cast.h"

#include <algorithm>

namespace pelora::server {

void castToSeats(const games::Outbox& out, int seatCount, std::uint32_t roomId, TableSeats& seats,
                 const DealtUsers& dealtUser, SeatBots& bots, RandomSource& random,
                 const BotAnswered& answered) {
    // The seat arrays have kHoldemSeatCount entries, so a larger seatCount must not index past
    // them.
    const int count = std::min(seatCount, kHoldemSeatCount);
    for (const auto& [to, packet] : out.messages) {
        // The room is looked up per message: a message may free the last seat.
        if (Room* room = seats.findRoom(roomId)) {
            for (int seat = 0; seat < count; ++seat) {
                const auto index = static_cast<std::size_t>(seat);
                if (to.has(seat) && dealtUser[index] != 0 && !bots[index]) {
                    seats.sendToSeat(*room, seat, packet);
                }
            }
        }
        // Outside the room check on purpose of order: bots still get the message when findRoom
        // returned null.
        for (int seat = 0; seat < count; ++seat) {
            auto& bot = bots[static_cast<std::size_t>(seat)];
            if (!bot || !to.has(seat)) {
                continue;
            }
            if (const auto reply = bot->onMessage(packet, random)) {
                answered(seat, *reply);
            }
        }
    }
}

}  // namespace pelora::server
