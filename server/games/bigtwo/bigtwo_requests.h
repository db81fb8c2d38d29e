#pragma once
// A Big Two table's requests (a play or pass, the end of the deal animation, the exit button)
// turned into the table's events. The sender's seat comes from the room, never from the
// message: a request that names another seat is dropped.

#include <optional>

#include "net/packet.h"
#include "server/games/bigtwo/bigtwo_events.h"

namespace pelora::server::bigtwo {

// Nothing for a request that does not read, names another seat, or is no Big Two request.
std::optional<Event> eventFromRequest(int senderSeat, CPacket& request);

}  // namespace pelora::server::bigtwo
