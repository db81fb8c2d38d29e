#pragma once
// The dealer of the Baccarat rooms: one Punto Banco dealer per room (server/games/baccarat),
// run on its own timer on the io_context while a person sits at the table. The people seated
// there watch: nobody bets, so no money moves and the ledger is never asked. A seat is freed
// as soon as its player leaves (there is no hand to finish for him): the table hears the leave
// message, then the lobby frees the seat. Runs on the io_context thread like every service; no
// locks.

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "server/core/clock.h"
#include "server/core/random_source.h"
#include "server/games/baccarat/baccarat_game.h"
#include "server/room/table_links.h"

namespace pelora::server {

class BaccaratTableService final : public TableDealers {
public:
    BaccaratTableService(const baccarat::BaccaratSettings& settings, const Clock& clock,
                         RandomSource& random, boost::asio::io_context& io);
    ~BaccaratTableService() override;

    void connect(TableSeats& seats) { seats_ = &seats; }

    bool deals(const Room& room) const override;
    void seated(Room& room, int seat) override;
    void leaving(Room& room, int seat, bool asked) override;
    void closed(std::uint32_t roomId) override;

    // The server stops: no timer of a table is armed again.
    void stop();
    std::int64_t roundsPlayed() const { return roundsPlayed_; }

private:
    struct Table;

    Table* find(std::uint32_t roomId);
    void onTimer(std::uint32_t roomId, std::uint64_t token);
    void deliver(Table& table, const games::Outbox& out);

    const baccarat::BaccaratSettings& settings_;
    const Clock& clock_;
    RandomSource& random_;
    boost::asio::io_context& io_;
    TableSeats* seats_ = nullptr;
    std::unordered_map<std::uint32_t, std::unique_ptr<Table>> tables_;
    std::int64_t roundsPlayed_ = 0;
    bool stopping_ = false;
};

}  // namespace pelora::server
