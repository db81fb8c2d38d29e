#pragma once
// The sit-and-go tables of the Hold'em lobby's channel 2: one open table per stake level. A
// player who sits down pays the level's buy-in and fee; the table starts when its nine seats
// are filled (bots take the free ones a while after the first player sat down), the blinds
// rise on a clock, players are knocked out until one holds every chip, and the paid places get
// their prizes from the pool as they are decided. When a table starts, the level gets a new
// open one. A player whose connection is lost plays on as away (his turns time out); the exit
// button leaves the tournament. Runs on the io_context thread like every service; no locks.

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/core/clock.h"
#include "server/core/random_source.h"
#include "server/room/table_links.h"
#include "server/store/account_store.h"
#include "server/tournament/prize_pool.h"
#include "server/tournament/tournament_settings.h"
#include "server/tournament/tournament_table.h"

namespace pelora::server {

// Ids and names for the bots of the tournaments, and the pools' serial numbers.
struct TournamentCounters {
    std::uint32_t nextBotId = 0xFFD00000u;
    std::int64_t nextPoolSerial = 1;
};

class SitAndGoDesk {
public:
    SitAndGoDesk(const TournamentSettings& settings, int edition, AccountStore& store,
                 const Clock& clock, RandomSource& random, boost::asio::io_context& io,
                 TournamentCounters& counters);
    ~SitAndGoDesk();

    void connect(TableSeats& seats) { seats_ = &seats; }
    // One open table per level (called once the lobby is connected).
    void openTables();

    bool deals(const Room& room) const;
    // The chips every player of the room's sit-and-go starts with.
    std::int64_t startingChipsOf(const Room& room) const;
    void seated(Room& room, int seat);
    void leaving(Room& room, int seat, bool asked);
    void closed(std::uint32_t roomId);
    TournamentTable* tableOfRoom(std::uint32_t roomId);

    // Fills the open table of `level` with bots at once and starts it (for tests and demos).
    void startWithBots(int level);
    void stop();

    // Sit-and-go tables played to the end since the start.
    int finished() const { return finished_; }
    // The open table of each level (0 while none).
    std::uint32_t openRoomOf(int level) const;

private:
    struct Entrant {
        std::uint32_t userId = 0;
        std::string nickname;
        bool bot = false;
        int place = 0;  // 0 while he plays
    };
    struct Game;

    Game* find(std::uint32_t roomId);
    void openTable(int level);
    void fillWithBotsLater(Game& game);
    void fillWithBots(Game& game);
    void start(Game& game);
    void raiseBlindsLater(Game& game);
    void placed(Game& game, std::uint32_t userId);
    void finish(Game& game);

    const TournamentSettings& settings_;
    int edition_;
    AccountStore& store_;
    const Clock& clock_;
    RandomSource& random_;
    boost::asio::io_context& io_;
    TournamentCounters& counters_;
    TableSeats* seats_ = nullptr;
    std::map<std::uint32_t, std::unique_ptr<Game>> games_;  // by room id
    std::map<int, std::uint32_t> openRooms_;                // level -> room id
    int finished_ = 0;
    bool stopping_ = false;
};

}  // namespace pelora::server
