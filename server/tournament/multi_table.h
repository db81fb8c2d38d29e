#pragma once
// The scheduled multi-table tournaments of the Hold'em lobby's channel 3. Each is announced
// with registration open (the bots of the settings register at once), takes registrations and
// withdrawals until its start, and then is cancelled (every buy-in and fee paid back) when it
// has fewer entrants than the settings' least, or starts: tables of up to nine are formed, the
// blinds rise on one clock for every table, players move between tables as others are knocked
// out so that no table has two more than another, the last nine meet at the final table, and
// the paid places get their prizes from the pool as they are decided. Every change the lobby
// shows is pushed to everyone in the channel-3 lobby.
//
// A registered player who is in a lobby when the tournament starts (or when he is moved) is
// taken to his table; one who is not, or whose connection is lost, plays as away: his turns
// time out until "play" seats him again. The exit button leaves the tournament.

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/messages/tournament_messages.h"
#include "server/core/clock.h"
#include "server/core/random_source.h"
#include "server/room/table_links.h"
#include "server/store/account_store.h"
#include "server/tournament/prize_pool.h"
#include "server/tournament/sit_and_go.h"
#include "server/tournament/tournament_settings.h"
#include "server/tournament/tournament_table.h"

namespace pelora::server {

class MultiTableDesk {
public:
    MultiTableDesk(const TournamentSettings& settings, int edition, AccountStore& store,
                   const Clock& clock, RandomSource& random, boost::asio::io_context& io,
                   TournamentCounters& counters);
    ~MultiTableDesk();

    void connect(TableSeats& seats) { seats_ = &seats; }
    // Announces the next tournament of the schedule (and of the demo schedule).
    void startSchedule();
    // Announces a tournament that starts `after` from now; returns its id.
    std::int32_t announce(std::chrono::milliseconds after);

    std::vector<TournamentRecord> records() const;
    // Register, withdraw or play, whichever the tournament offers the player; nullopt when it
    // offers nothing (the reply then tells the player where he stands).
    TournamentRegister act(std::uint32_t userId, std::uint64_t sessionId,
                           const std::string& nickname, std::int32_t tournamentId);
    TournamentStateReply stateOf(std::uint32_t userId) const;

    bool deals(const Room& room) const;
    void seated(Room& room, int seat);
    void leaving(Room& room, int seat, bool asked);
    void closed(std::uint32_t roomId);
    TournamentTable* tableOfRoom(std::uint32_t roomId);
    void stop();

    // For tests: the tournament's state, its entrants' places (0 while in), its pool, whether
    // it is on a break, its blind level and the hands its tables have dealt.
    std::int32_t stateOfTournament(std::int32_t id) const;
    bool onBreak(std::int32_t id) const;
    int blindLevelOf(std::int32_t id) const;
    std::int64_t handsDealtIn(std::int32_t id) const;
    std::vector<int> placesOf(std::int32_t id) const;
    std::int64_t poolBalanceOf(std::int32_t id) const;
    int tablesOf(std::int32_t id) const;

private:
    struct Entrant {
        std::uint32_t userId = 0;
        std::uint64_t sessionId = 0;
        std::string nickname;
        bool bot = false;
        int place = 0;
        std::uint32_t roomId = 0;      // his table while he plays
        std::int64_t chipsToSeat = 0;  // chips waiting for his seat (a move)
        std::uint32_t movingTo = 0;    // the table he is being moved to
    };
    struct Tournament;

    Tournament* find(std::int32_t id);
    const Tournament* find(std::int32_t id) const;
    Tournament* tournamentOfRoom(std::uint32_t roomId);
    TournamentRecord recordOf(const Tournament& t) const;
    void pushUpdate(const Tournament& t);
    void scheduleNext();
    void start(std::int32_t id);
    void cancel(Tournament& t);
    std::uint32_t openTable(Tournament& t);
    void seatEntrant(Tournament& t, Entrant& e, std::uint32_t roomId, std::int64_t chips);
    void raiseBlindsLater(Tournament& t, std::chrono::milliseconds after);
    void raiseBlinds(Tournament& t);
    void whileRunningAfter(Tournament& t, boost::asio::steady_timer& timer,
                           std::chrono::steady_clock::duration after,
                           void (MultiTableDesk::*step)(Tournament&));
    void callBreakLater(Tournament& t);
    void callBreak(Tournament& t);
    void beginBreakIfAllWait(Tournament& t);
    void endBreak(Tournament& t);
    void tellTables(Tournament& t, const std::string& notice, bool inBox = false);
    void balance(Tournament& t);
    void balanceTables(Tournament& t);
    void placed(Tournament& t, std::uint32_t userId);
    void finish(Tournament& t);
    int playersLeft(const Tournament& t) const;

    const TournamentSettings& settings_;
    int edition_;
    AccountStore& store_;
    const Clock& clock_;
    RandomSource& random_;
    boost::asio::io_context& io_;
    TournamentCounters& counters_;
    TableSeats* seats_ = nullptr;
    std::map<std::int32_t, std::unique_ptr<Tournament>> tournaments_;
    std::int32_t nextId_ = 1;
    boost::asio::steady_timer scheduleTimer_;
    bool stopping_ = false;
};

}  // namespace pelora::server
