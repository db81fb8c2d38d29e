/*
 * Reads one packet by its opcode and returns the matching event, or nothing when the packet is to
 * be ignored; the game number and the cards go into the event just as they came.
 */
#include "server/games/bigtwo/bigtwo_requests.h"

#include "engine/base/log.h"
#include "net/messages/bigtwo_messages.h"
#include "net/opcodes.h"

namespace pelora::server::bigtwo {

std::optional<Event> eventFromRequest(int senderSeat, CPacket& request) {
    switch (request.opcode()) {
        case OP_CS_BIGTWO_DOWN_CARD: {
            const auto play = BigTwoDownCardRequest::read(request);
            if (!play) {
                return std::nullopt;
            }
            if (play->seat != senderSeat) {
                engine::log("bigtwo: seat %d sent a play for seat %d; dropped", senderSeat,
                            play->seat);
                return std::nullopt;
            }
            // A play without cards becomes a pass, so the table never gets a PlayCards event with
            // an empty list from here.
            if (play->cards.empty()) {
                return PassTurn{.seat = senderSeat, .gameNumber = play->gameNumber};
            }
            return PlayCards{.seat = senderSeat,
                             .gameNumber = play->gameNumber,
                             .cards = {play->cards.begin(), play->cards.end()}};
        }
        case OP_CS_ROOM_TURN_READY: {
            const auto ready = BigTwoTurnReady::read(request);
            if (!ready || ready->seat != senderSeat) {
                return std::nullopt;
            }
            return TurnReady{.seat = senderSeat, .gameNumber = ready->gameNumber};
        }
        // The exit packet's content is not read, since the event needs nothing but the sender's
        // seat.
        case OP_CS_ROOM_EXIT:
            return LeaveSeat{.seat = senderSeat};
        default:
            return std::nullopt;
    }
}

}  // namespace pelora::server::bigtwo
