#pragma once
// The tournaments of the Hold'em lobby: the dealer of the sit-and-go tables (channel 2) and of
// the scheduled multi-table tournaments (channel 3), and the tournament requests of the lobby
// (the list, register / withdraw / play, the player's registration). Runs on the io_context
// thread like every service; no locks.

#include <boost/asio/io_context.hpp>
#include <memory>
#include <span>

#include "net/messages/tournament_messages.h"
#include "server/core/clock.h"
#include "server/core/random_source.h"
#include "server/room/table_links.h"
#include "server/server_counters.h"
#include "server/session/router.h"
#include "server/store/account_store.h"
#include "server/tournament/multi_table.h"
#include "server/tournament/sit_and_go.h"
#include "server/tournament/tournament_settings.h"

namespace pelora::server {

class TournamentService final : public TableDealers, public HoldemSeatRequests {
public:
    TournamentService(const TournamentSettings& settings, int edition, AccountStore& store,
                      ServerCounters& counters, const Clock& clock, RandomSource& random,
                      boost::asio::io_context& io);
    ~TournamentService() override;

    // The lobby: opens the sit-and-go tables and starts the schedule.
    void connect(TableSeats& seats);
    static std::span<const ServiceRoute<TournamentService>> routes();

    bool deals(const Room& room) const override;
    std::int64_t stackOnJoin(const Room& room, std::int64_t balance) const override;
    void seated(Room& room, int seat) override;
    void leaving(Room& room, int seat, bool asked) override;
    void closed(std::uint32_t roomId) override;

    void bet(Session& session, const HoldemBetRequest& request) override;
    void showCards(Session& session) override;

    void stop();
    SitAndGoDesk& sitAndGo() { return sitAndGo_; }
    MultiTableDesk& multiTable() { return multiTable_; }

private:
    void onList(Session& session, const TournamentListRequest& request);
    void onAction(Session& session, const TournamentAction& request);
    void onStateQuery(Session& session, const TournamentStateQuery& request);
    TournamentTable* tableOf(Session& session);

    AccountStore& store_;
    ServerCounters& serverCounters_;
    TournamentCounters counters_;
    SitAndGoDesk sitAndGo_;
    MultiTableDesk multiTable_;
    TableSeats* seats_ = nullptr;
};

}  // namespace pelora::server
