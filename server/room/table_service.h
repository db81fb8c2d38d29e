#pragma once
// The dealers of the rooms: one Hold'em engine per table players make, fed by the table
// requests of the seats' own sessions and by its timer on the io_context, with bots for the
// empty seats. Every outbox goes out in one order: its money to the ledger in one transaction,
// then its messages to the seats, then its timer; seats the engine freed are handed back to the
// lobby. Runs on the io_context thread like every service; no locks.
//
// Money: a person buys in with the whole balance of the table's currency (silver in channel 0,
// money in channel 1) and gets his stack back when his seat is freed; a bot's buy-in comes from
// the house and goes back to it. The table's pot account holds the chips in between.

#include <array>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>

#include "net/messages/holdem_messages.h"
#include "server/bots/holdem_bot.h"
#include "server/core/clock.h"
#include "server/core/random_source.h"
#include "server/games/holdem/holdem_game.h"
#include "server/room/dealt_tables.h"
#include "server/room/table_links.h"
#include "server/room/table_settings.h"
#include "server/server_counters.h"
#include "server/session/router.h"
#include "server/store/account_store.h"

namespace pelora::server {

class TableService final : public TableDealers {
public:
    TableService(const TableSettings& settings, int edition, AccountStore& store,
                 ServerCounters& counters, const Clock& clock, RandomSource& random,
                 boost::asio::io_context& io);
    ~TableService() override;

    void connect(TableSeats& seats) { seats_ = &seats; }
    // Where the requests of seats at tables this service does not deal go.
    void passOn(HoldemSeatRequests& others) { others_ = &others; }
    static std::span<const ServiceRoute<TableService>> routes();

    bool deals(const Room& room) const override;
    void seated(Room& room, int seat) override;
    void leaving(Room& room, int seat, bool asked) override;
    void closed(std::uint32_t roomId) override;

    // The server stops: no timer of a table is armed again.
    void stop();
    // Hands settled at every table since the start.
    std::int64_t handsPlayed() const { return handsPlayed_; }

private:
    struct Table;

    void onBet(Session& session, const HoldemBetRequest& request);
    void onShowCard(Session& session, const HoldemShowCardRequest& request);

    // The table and seat of the session's own seat; nullptr when it sits at no dealt table.
    Table* tableOf(Session& session, int& seat);
    Table* find(std::uint32_t roomId);

    void feed(Table& table, const holdem::Event& event);
    bool post(Table& table, const games::Outbox& out);
    void deliver(Table& table, const games::Outbox& out);
    void botActsLater(Table& table, int seat, const bots::BotReply& reply);
    void arm(Table& table, games::TimerRequest timer);
    void payJackpot(Table& table, const holdem::JackpotClaim& claim);
    void handBackFreedSeats(Table& table);
    void tidy(Table& table);
    void refundOnStop(Table& table);
    void seatBotsLater(Table& table);
    void seatBots(Table& table);
    void guarded(std::uint32_t roomId, const std::function<void()>& work);
    LedgerAccount accountOf(const Table& table, const games::ChipAccount& account) const;

    const TableSettings& settings_;
    int edition_;
    AccountStore& store_;
    ServerCounters& counters_;
    const Clock& clock_;
    RandomSource& random_;
    boost::asio::io_context& io_;
    TableSeats* seats_ = nullptr;
    HoldemSeatRequests* others_ = nullptr;
    DealtTables<Table> tables_;
    std::uint32_t nextBotId_;
    std::int64_t handsPlayed_ = 0;
    bool stopping_ = false;
};

}  // namespace pelora::server
