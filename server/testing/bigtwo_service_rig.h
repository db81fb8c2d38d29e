#pragma once
// One Big Two room dealt by the real table service on a real ledger, without sockets: the
// lobby's side is a stand-in that keeps the room, the service seats its bots there, and the
// person in seat 0 is a bot brain whose answers go in through the service's own routes from a
// session that has no connection. The caller's thread runs the io_context, so thousands of
// hands play in the time their decisions and transactions take. For the long seeded runs and
// the benchmarks.

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "net/messages/game_kinds.h"
#include "server/bots/bigtwo_bot.h"
#include "server/core/clock.h"
#include "server/core/random_source.h"
#include "server/room/bigtwo_table_service.h"
#include "server/room/room.h"
#include "server/room/table_links.h"
#include "server/session/session.h"
#include "server/store/account_store.h"

namespace pelora::server::testing {

class BigTwoServiceRig final : public TableSeats, private SessionOwner {
public:
    // Bots of the service think for no time; the turns and pauses are the settings' own.
    BigTwoServiceRig(const TableSettings& settings, AccountStore& store, RandomSource& random,
                     RoomTerms terms)
        : settings_(withQuickBots(settings)),
          room_(1, std::move(terms)),
          service_(settings_, store, counters_, systemClock(), random, io_),
          session_(boost::asio::ip::tcp::socket(io_), *this, 1, ScramblerKey{0, 0, 0},
                   SessionLimits{}, systemClock()) {
        service_.connect(*this);
    }
    ~BigTwoServiceRig() override { service_.stop(); }

    static RoomTerms bigTwoRoom(std::int64_t stakeMoney) {
        return RoomTerms{.gameKind = kGameBigTwo,
                         .channel = kChannelMoney,
                         .maxPlayers = 4,
                         .stakeMoney = stakeMoney};
    }

    // The person (an account of the store) sits down with `money` of his balance.
    void seatPerson(std::uint32_t userId, std::int64_t money) {
        session_.state().userId = userId;
        session_.state().roomId = room_.id();
        const auto seat = room_.seat({userId, session_.id(), "person", money, 0});
        brain_.emplace(seat.value_or(0), std::chrono::milliseconds(0), systemClock());
        service_.seated(room_, seat.value_or(0));
    }

    // Runs the table until `hands` more hands are settled; false when it stalls (nothing left
    // to run) first.
    bool play(std::int64_t hands) {
        const std::int64_t target = service_.handsPlayed() + hands;
        while (service_.handsPlayed() < target) {
            if (io_.run_one() == 0) {
                return false;
            }
        }
        return true;
    }

    BigTwoTableService& service() { return service_; }
    Room& room() { return room_; }
    const ServerCounters& counters() const { return counters_; }
    boost::asio::io_context& io() { return io_; }

    // TableSeats: the lobby's side of the one room.
    Room* findRoom(std::uint32_t roomId) override {
        return roomId == room_.id() ? &room_ : nullptr;
    }
    void sendToSeat(const Room&, int, const CPacket& packet) override {
        if (!brain_) {
            return;
        }
        brain_->receive(packet);
        if (std::optional<CPacket> answer = brain_->takeAnswer()) {
            // The answer arrives later, as a request from the connection would.
            boost::asio::post(io_, [this, request = std::move(*answer)]() mutable {
                request.seekRead(0);
                for (const auto& route : BigTwoTableService::routes()) {
                    if (route.opcode == request.opcode()) {
                        route.handler(service_, session_, request);
                    }
                }
            });
        }
    }
    std::optional<int> seatBot(Room& room, SeatedPlayer bot) override {
        return room.seat(std::move(bot));
    }
    void seatFreed(std::uint32_t, std::uint32_t userId) override {
        room_.leave(userId);
        if (userId == session_.state().userId) {
            brain_.reset();
        }
    }

private:
    static TableSettings withQuickBots(TableSettings settings) {
        settings.botWait = std::chrono::milliseconds(0);
        settings.botThinkTime = std::chrono::milliseconds(0);
        return settings;
    }

    // The session without a connection: nothing reaches it through the router.
    void onMessage(Session&, CPacket&) override {}
    void onClosed(Session&) override {}

    TableSettings settings_;
    boost::asio::io_context io_;
    ServerCounters counters_;
    Room room_;
    BigTwoTableService service_;
    Session session_;
    std::optional<bots::BigTwoBot> brain_;
};

}  // namespace pelora::server::testing
