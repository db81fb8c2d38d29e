/*
 * Keeps the table from opcode to phase and handler, which add fills and dispatch consults for each
 * message. A message either runs its handler, is refused because the session's phase is too early,
 * or is dropped for want of a route. The last two are counted and leave the session open, and
 * flags in the session's state hold each kind to one log line.
 */
#include "server/session/router.h"

#include <stdexcept>
#include <string>

#include "engine/base/log.h"

namespace pelora::server {

void Router::add(std::uint16_t opcode, Phase phase, Handler handler) {
    // emplace leaves an existing entry untouched, so when this throws the first route still
    // stands.
    const bool added = routes_.emplace(opcode, Entry{phase, std::move(handler)}).second;
    if (!added) {
        throw std::logic_error("opcode " + std::to_string(opcode) + " has two routes");
    }
}

void Router::dispatch(Session& session, CPacket& packet) const {
    const std::uint16_t opcode = packet.opcode();
    const auto found = routes_.find(opcode);
    if (found == routes_.end()) {
        dropUnrouted(session, opcode);
        return;
    }
    const Entry& route = found->second;
    // Checked after the lookup, so an opcode without a route counts as unrouted whatever the
    // session's phase.
    if (!hasReached(phaseOf(session.state()), route.phase)) {
        refuseWrongPhase(session, opcode, route.phase);
        return;
    }
    route.handler(session, packet);
}

// Logged for the first refusal of a session only: a client looping on a request must not fill
// the log. The counter sees every one.
void Router::refuseWrongPhase(Session& session, std::uint16_t opcode, Phase needed) const {
    // Relaxed order is enough: the counter is a figure on its own and publishes no other data.
    counters_.messagesRefusedForPhase.fetch_add(1, std::memory_order_relaxed);
    auto& state = session.state();
    if (state.loggedWrongPhase) {
        return;
    }
    state.loggedWrongPhase = true;
    engine::log(
        "session %llu: opcode %u needs the session %s, it is %s; refused (further "
        "refusals are only counted)",
        static_cast<unsigned long long>(session.id()), opcode, phaseName(needed),
        phaseName(phaseOf(state)));
}

void Router::dropUnrouted(Session& session, std::uint16_t opcode) const {
    counters_.messagesUnrouted.fetch_add(1, std::memory_order_relaxed);
    // This flag is separate from the wrong-phase one, so a session that has used up one kind of
    // line can still log the other.
    auto& state = session.state();
    if (state.loggedUnrouted) {
        return;
    }
    state.loggedUnrouted = true;
    engine::log(
        "session %llu: opcode %u not served, ignored (further unserved opcodes are only "
        "counted)",
        static_cast<unsigned long long>(session.id()), opcode);
}

}  // namespace pelora::server
