#pragma once
// Every answer a service sends goes out here, so the outgoing counter sees them all.

#include "server/server_counters.h"
#include "server/session/session.h"

namespace pelora::server {

inline void reply(Session& session, const CPacket& packet, ServerCounters& counters) {
    counters.messagesOut.fetch_add(1, std::memory_order_relaxed);
    session.send(packet);
}

// One message to many sessions: `frame` is built once with shareFrame for all of them.
inline void reply(Session& session, const CPacket& packet, const SharedFrame& frame,
                  ServerCounters& counters) {
    counters.messagesOut.fetch_add(1, std::memory_order_relaxed);
    session.send(packet, frame);
}

}  // namespace pelora::server
