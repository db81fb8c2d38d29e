#pragma once
// The dealers of the Big Two rooms players make: one BigTwoGame per table, fed by the play and
// turn-ready requests of the seats' own sessions, by the exit button and disconnects the lobby
// reports, and by its timer on the io_context, with bots for the empty seats. Every outbox goes
// out in one order: its money to the ledger in one transaction, then its messages to the seats,
// then its timer; seats the engine freed are handed back to the lobby. Runs on the io_context
// thread like every service; no locks.
//
// Money: a person's money stays in his own balance of the table's currency (silver in channel
// 0, money in channel 1); at the end of a hand each loser pays the winner directly, in one
// transaction for the hand. A bot's money is the house's: it is paid into the table's account
// when the bot sits down, the bot's payments come out of it and its winnings go into it, and
// what is left goes back to the house when the bot leaves, so the table's account always holds
// exactly the money of its seated bots. A hand cut off by the server's stop is void: nothing
// has been paid during it, and the bots' money goes back to the house.
//
// Nobody pays more than his balance holds when the hand ends (a person may have moved money
// since he sat down): the hand's transaction still goes through, and the house bears what a
// person could not pay a bot.

#include <array>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "net/messages/bigtwo_messages.h"
#include "net/messages/holdem_messages.h"
#include "server/bots/bigtwo_bot.h"
#include "server/core/clock.h"
#include "server/core/random_source.h"
#include "server/games/bigtwo/bigtwo_game.h"
#include "server/room/dealt_tables.h"
#include "server/room/table_links.h"
#include "server/room/table_settings.h"
#include "server/server_counters.h"
#include "server/session/router.h"
#include "server/store/account_store.h"

namespace pelora::server {

class BigTwoTableService final : public TableDealers {
public:
    BigTwoTableService(const TableSettings& settings, AccountStore& store, ServerCounters& counters,
                       const Clock& clock, RandomSource& random, boost::asio::io_context& io);
    ~BigTwoTableService() override;

    void connect(TableSeats& seats) { seats_ = &seats; }
    static std::span<const ServiceRoute<BigTwoTableService>> routes();

    bool deals(const Room& room) const override;
    void seated(Room& room, int seat) override;
    void leaving(Room& room, int seat, bool asked) override;
    void closed(std::uint32_t roomId) override;

    // The server stops: no timer of a table is armed again, and the bots' money goes home.
    void stop();
    // Hands settled at every table since the start.
    std::int64_t handsPlayed() const { return handsPlayed_; }

private:
    struct Table;

    void onDownCard(Session& session, const BigTwoDownCardRequest& request);
    // Turn-ready is the one message every table sends after its deal; Hold'em's dealer waits
    // out its deal on its own timer, so only a Big Two table listens to it.
    void onTurnReady(Session& session, const RoomTurnReady& request);

    // The table and seat of the session's own seat; nullptr when it sits at no dealt table.
    Table* tableOf(Session& session, int& seat);
    Table* find(std::uint32_t roomId);

    void feed(Table& table, const bigtwo::Event& event);
    std::vector<Transfer> ledgerMoneyOf(const Table& table, const bigtwo::Outbox& out) const;
    std::vector<Transfer> payable(const Table& table, std::vector<Transfer> transfers) const;
    bool post(Table& table, const std::vector<Transfer>& wanted);
    void deliver(Table& table, const bigtwo::Outbox& out);
    void botsAnswerLater(Table& table);
    void botAnswers(std::uint32_t roomId, int seat, std::uint32_t botId);
    void arm(Table& table, const std::optional<bigtwo::Duration>& after);
    void handBackDeparted(Table& table, const std::vector<std::uint32_t>& departed);
    void showMoney(Table& table);
    void tidy(Table& table);
    void returnBotMoneyOnStop(Table& table);
    void seatBotsLater(Table& table);
    void seatBots(Table& table);
    void guarded(std::uint32_t roomId, const std::function<void()>& work);

    const TableSettings& settings_;
    AccountStore& store_;
    ServerCounters& counters_;
    const Clock& clock_;
    RandomSource& random_;
    boost::asio::io_context& io_;
    TableSeats* seats_ = nullptr;
    DealtTables<Table> tables_;
    std::uint32_t nextBotId_;
    std::int64_t handsPlayed_ = 0;
    bool stopping_ = false;
};

}  // namespace pelora::server
