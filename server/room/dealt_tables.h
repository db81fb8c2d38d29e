#pragma once
// The tables a dealer service holds, one per room, and what every such service does with them
// alike: find an open one, close one from inside its own call stack, and find the table and
// seat of a request's sender. `Table` needs `closed`, `cancelTimers()` and `dealtUser` (the
// user dealt into each seat).

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "server/room/table_links.h"
#include "server/session/session.h"

namespace pelora::server {

template <class Table>
using DealtTables = std::unordered_map<std::uint32_t, std::unique_ptr<Table>>;

// The room's table, unless it has none or it is closing.
template <class Table>
Table* findOpenTable(DealtTables<Table>& tables, std::uint32_t roomId) {
    const auto found = tables.find(roomId);
    return found == tables.end() || found->second->closed ? nullptr : found->second.get();
}

// The room is gone: its table stops its timers at once and is dropped once the call stack it
// may be in has returned.
template <class Table>
void closeTable(DealtTables<Table>& tables, boost::asio::io_context& io, std::uint32_t roomId) {
    Table* table = findOpenTable(tables, roomId);
    if (table == nullptr) {
        return;
    }
    table->closed = true;
    table->cancelTimers();
    boost::asio::post(io, [&tables, roomId] { tables.erase(roomId); });
}

// The table and seat of the sender, from the room: never a seat a request names. Null when the
// sender holds no seat there that was dealt to him on this connection.
template <class Table>
Table* senderTable(DealtTables<Table>& tables, TableSeats* seats, Session& session, int& seat) {
    const std::uint32_t roomId = session.state().roomId;
    Table* table = findOpenTable(tables, roomId);
    Room* room = seats != nullptr ? seats->findRoom(roomId) : nullptr;
    if (table == nullptr || room == nullptr) {
        return nullptr;
    }
    const auto own = room->seatOf(session.state().userId);
    if (!own || *own < 0 || static_cast<std::size_t>(*own) >= table->dealtUser.size() ||
        static_cast<std::size_t>(*own) >= room->seats().size() ||
        room->seats()[static_cast<std::size_t>(*own)]->sessionId != session.id() ||
        table->dealtUser[static_cast<std::size_t>(*own)] != session.state().userId) {
        return nullptr;
    }
    seat = *own;
    return table;
}

}  // namespace pelora::server
