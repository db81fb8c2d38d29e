/*
 * Keeps one dealer game and one timer per room, from the first seating until the room closes.
 * Seating wakes the game; what the game returns goes through one delivery step that logs, sends
 * packets to the seats and arms the next timer. When that timer expires the game is fed again, so
 * rounds follow each other as a loop. Closing a table only marks it and erases it later, so the
 * code checks the mark before using a table.
 */
#include "server/room/baccarat_table_service.h"

#include <boost/asio/post.hpp>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "net/messages/game_kinds.h"
#include "net/messages/table_messages.h"

namespace pelora::server {

namespace asio = boost::asio;

struct BaccaratTableService::Table {
    Table(std::uint32_t id, const baccarat::BaccaratSettings& settings, const Clock& clock,
          asio::io_context& io)
        : roomId(id), game(settings, clock), timer(io) {}

    std::uint32_t roomId;
    baccarat::BaccaratGame game;
    asio::steady_timer timer;
    bool closed = false;
};

BaccaratTableService::BaccaratTableService(const baccarat::BaccaratSettings& settings,
                                           const Clock& clock, RandomSource& random,
                                           asio::io_context& io)
    : settings_(settings), clock_(clock), random_(random), io_(io) {}

BaccaratTableService::~BaccaratTableService() = default;

void BaccaratTableService::stop() {
    stopping_ = true;
    for (auto& [id, table] : tables_) {
        // Cancelling does not recall a handler that is already queued as successful, so the flags
        // set here are checked again when a timer arrives.
        table->timer.cancel();
        table->closed = true;
    }
}

bool BaccaratTableService::deals(const Room& room) const {
    return room.terms().gameKind == kGameBaccarat;
}

void BaccaratTableService::seated(Room& room, int /*seat*/) {
    if (stopping_) {
        return;
    }
    // A new entry starts as a null pointer and is filled just below; a second person in the room
    // finds the existing table and its running game.
    auto [found, made] = tables_.try_emplace(room.id());
    if (made) {
        found->second = std::make_unique<Table>(room.id(), settings_, clock_, io_);
    }
    Table& table = *found->second;
    if (!table.closed) {
        deliver(table, table.game.wake());
    }
}

// Nothing is at stake: the seat is freed at once. The leave message goes to the table first,
// the leaver included when he asked (it takes his client back to the lobby).
void BaccaratTableService::leaving(Room& room, int seat, bool /*asked*/) {
    const auto& player = room.seats().at(static_cast<std::size_t>(seat));
    if (!player || seats_ == nullptr) {
        return;
    }
    // Both ids are copied out because `player` refers into the room, which the last call may
    // destroy.
    const std::uint32_t userId = player->userId;
    const std::uint32_t roomId = room.id();
    // The lowest occupied seat other than the leaver's: with seats 0 and 2 taken and 0 leaving, it
    // is 2. With nobody else seated it stays 0.
    int boss = 0;
    for (std::size_t s = 0; s < room.seats().size(); ++s) {
        if (room.seats()[s] && static_cast<int>(s) != seat) {
            boss = static_cast<int>(s);
            break;
        }
    }
    const CPacket leave = RoomUserLeave{userId, 0, static_cast<std::uint32_t>(boss)}.packet();
    for (int s = 0; s < static_cast<int>(room.seats().size()); ++s) {
        seats_->sendToSeat(room, s, leave);
    }
    // The room may be gone after this.
    seats_->seatFreed(roomId, userId);
}

void BaccaratTableService::closed(std::uint32_t roomId) {
    Table* table = find(roomId);
    if (table == nullptr) {
        return;
    }
    table->closed = true;
    table->timer.cancel();
    // The table may be in the middle of its own call stack: it goes once that has returned.
    asio::post(io_, [this, roomId] { tables_.erase(roomId); });
}

BaccaratTableService::Table* BaccaratTableService::find(std::uint32_t roomId) {
    const auto found = tables_.find(roomId);
    return found == tables_.end() || found->second->closed ? nullptr : found->second.get();
}

void BaccaratTableService::onTimer(std::uint32_t roomId, std::uint64_t token) {
    Table* table = find(roomId);
    Room* room = seats_ != nullptr ? seats_->findRoom(roomId) : nullptr;
    if (table == nullptr || room == nullptr || stopping_) {
        return;
    }
    // The seats are read afresh at each timer, so people who came or left since the last one are
    // taken into account here.
    std::vector<baccarat::TableSeat> seats;
    for (std::size_t s = 0; s < room->seats().size(); ++s) {
        if (const auto& player = room->seats()[s]) {
            seats.push_back({static_cast<int>(s), player->money});
        }
    }
    // Adding only the difference keeps the service's total when a table is erased.
    const std::int64_t before = table->game.roundsPlayed();
    const games::Outbox out = table->game.onTimer(token, seats, !room->hasNoPeople(), random_);
    roundsPlayed_ += table->game.roundsPlayed() - before;
    deliver(*table, out);
}

void BaccaratTableService::deliver(Table& table, const games::Outbox& out) {
    for (const std::string& line : out.logLines) {
        engine::log("table %u: %s", table.roomId, line.c_str());
    }
    if (Room* room = seats_ != nullptr ? seats_->findRoom(table.roomId) : nullptr) {
        for (const auto& [to, packet] : out.messages) {
            for (int s = 0; s < static_cast<int>(room->seats().size()); ++s) {
                if (to.has(s)) {
                    seats_->sendToSeat(*room, s, packet);
                }
            }
        }
    }
    // Without a next timer the loop rests until someone is seated and wakes the game.
    if (!out.nextTimer || table.closed || stopping_) {
        return;
    }
    // The handler carries the id and token, not the table, which may be erased before the handler
    // runs.
    const std::uint32_t roomId = table.roomId;
    const std::uint64_t token = out.nextTimer->token;
    table.timer.expires_after(out.nextTimer->after);
    table.timer.async_wait([this, roomId, token](const boost::system::error_code& ec) {
        if (!ec) {
            onTimer(roomId, token);
        }
    });
}

}  // namespace pelora::server
