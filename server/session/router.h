#pragma once
// Which service method serves each opcode, and in which phase of a session. The router is the
// one place that refuses a message the session is not far enough along for, and the one place
// that drops an opcode nobody serves; handlers never repeat those checks.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>

#include "net/packet.h"
#include "server/server_counters.h"
#include "server/session/session.h"
#include "server/session/session_phase.h"

namespace pelora::server {

// One line of a service's route table. Made by `route<&Service::onSomething>(phase)`, which
// takes the opcode from the handler's message type, so a route cannot pair an opcode with the
// wrong layout.
template <class Service>
struct ServiceRoute {
    std::uint16_t opcode;
    Phase phase;
    void (*handler)(Service&, Session&, CPacket&);
};

namespace route_detail {

template <class Handler>
struct HandlerTraits;

template <class S, class M>
struct HandlerTraits<void (S::*)(Session&, const M&)> {
    using Service = S;
    using Message = M;
};

// Reads the handler's message whole and hands it on; a message that does not read (short, or a
// field out of its bounds) throws CPacketException, which closes the session as malformed.
template <auto Handler>
void decodeThen(typename HandlerTraits<decltype(Handler)>::Service& service, Session& session,
                CPacket& packet) {
    using Message = typename HandlerTraits<decltype(Handler)>::Message;
    const std::optional<Message> message = Message::read(packet);
    if (!message) {
        throw CPacketException();
    }
    (service.*Handler)(session, *message);
}

}  // namespace route_detail

template <auto Handler>
constexpr auto route(Phase phase) {
    using Traits = route_detail::HandlerTraits<decltype(Handler)>;
    return ServiceRoute<typename Traits::Service>{Traits::Message::kOpcode, phase,
                                                  &route_detail::decodeThen<Handler>};
}

class Router {
public:
    using Handler = std::function<void(Session&, CPacket&)>;

    explicit Router(ServerCounters& counters) : counters_(counters) {}

    // Throws std::logic_error when the opcode already has a route: two services must never
    // both answer one message.
    void add(std::uint16_t opcode, Phase phase, Handler handler);

    template <class Service>
    void add(Service& service, std::span<const ServiceRoute<Service>> routes) {
        for (const auto& route : routes) {
            add(route.opcode, route.phase,
                [&service, handler = route.handler](Session& session, CPacket& packet) {
                    handler(service, session, packet);
                });
        }
    }

    // Runs the opcode's handler when the session has reached the route's phase. Lets the
    // handler's exceptions through (CPacketException for a short message, store failures).
    void dispatch(Session& session, CPacket& packet) const;

    bool hasRoute(std::uint16_t opcode) const { return routes_.contains(opcode); }

private:
    struct Entry {
        Phase phase;
        Handler handler;
    };
    void refuseWrongPhase(Session& session, std::uint16_t opcode, Phase needed) const;
    void dropUnrouted(Session& session, std::uint16_t opcode) const;

    ServerCounters& counters_;
    std::unordered_map<std::uint16_t, Entry> routes_;
};

}  // namespace pelora::server
