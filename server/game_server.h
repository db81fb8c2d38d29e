#pragma once
// pelora-server's core: the acceptor, the sessions and the services behind them, all on one
// io_context thread. run() serves until stop(), which any thread may call.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/account_service.h"
#include "server/core/clock.h"
#include "server/core/random_source.h"
#include "server/economy/deposit_service.h"
#include "server/economy/economy_service.h"
#include "server/economy/jackpot_pools.h"
#include "server/economy/mailbox_service.h"
#include "server/economy/present_service.h"
#include "server/economy/safe_service.h"
#include "server/economy/shop_service.h"
#include "server/economy/store_service.h"
#include "server/lobby/lobby_service.h"
#include "server/logon_service.h"
#include "server/room/baccarat_table_service.h"
#include "server/room/bigtwo_table_service.h"
#include "server/room/dealer_desk.h"
#include "server/room/table_service.h"
#include "server/server_config.h"
#include "server/server_counters.h"
#include "server/session/router.h"
#include "server/session/send_threads.h"
#include "server/session/session.h"
#include "server/store/account_store.h"
#include "server/tournament/tournament_service.h"

namespace pelora::server {

class GameServer : private SessionOwner {
public:
    // Binds at once, so the port is known (and a taken port fails) before run().
    // Throws boost::system::system_error when the address cannot be bound. Every reading of
    // the time and every random byte goes through `clock` and `random`; both must outlive the
    // server.
    GameServer(ServerConfig config, std::unique_ptr<AccountStore> store,
               const Clock& clock = systemClock(), RandomSource& random = cryptoRandomSource());
    ~GameServer() override;

    std::uint16_t port() const { return port_; }
    const ServerCounters& counters() const { return counters_; }

    void run();
    // Runs what is ready (accepts, reads, replies, due timers) on the caller's thread and
    // returns without waiting: for a caller that owns the loop, such as the fuzz target that
    // is both the server's thread and its client's. Never alongside run().
    std::size_t poll();
    // Serves one end of a stream socket pair made in this process as a new connection: for the
    // fuzz target, which drives the sessions and their routes and has no use
    // for TCP's handshakes. Takes the descriptor over.
    void serveLocalConnection(int descriptor);
    void stop();
    // True when a turn's movements could not be committed: the server stopped without
    // reporting them, and exits with a failure.
    bool storeFailed() const { return storeFailed_; }
    // SIGINT and SIGTERM stop the server (for the command line).
    void stopOnTerminationSignals();

private:
    void acceptNext();
    bool acceptWaiting();
    void onAccepted(boost::asio::ip::tcp::socket socket);
    // Why a new connection from `address` is over a cap, or nullptr.
    const char* capReached(const std::string& address) const;
    void refuse(boost::asio::ip::tcp::socket& socket, const std::string& address, const char* why);
    void logRefusedNotLogged(std::chrono::steady_clock::time_point now);
    void onAcceptFailed(const boost::system::error_code& ec);
    void checkDeadlinesLater();
    void checkDeadlines();
    void dripJackpotsLater();
    void dripJackpots();
    void onMessage(Session& session, CPacket& packet) override;
    void onClosed(Session& session) override;
    bool readyToSend() override;
    // Commits the turn's movements; on failure stops the server and returns false.
    bool commitTurn();
    void closeEverything();

    ServerConfig config_;
    std::unique_ptr<AccountStore> store_;
    const Clock& clock_;
    ServerCounters counters_;
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::unique_ptr<boost::asio::signal_set> signals_;
    boost::asio::steady_timer acceptRetryTimer_;
    boost::asio::steady_timer deadlineTimer_;
    boost::asio::steady_timer jackpotTimer_;
    std::uint16_t port_ = 0;
    std::uint64_t nextSessionId_ = 1;
    std::unordered_map<std::uint64_t, std::shared_ptr<Session>> sessions_;
    std::unique_ptr<SendThreads> sendThreads_;
    std::unordered_map<std::string, std::size_t> connectionsPerAddress_;
    bool stopping_ = false;
    bool storeFailed_ = false;
    // Failed accepts: the current wait before the next try, and the failures not yet logged.
    std::chrono::milliseconds acceptRetryDelay_{0};
    std::uint64_t acceptErrorsUnlogged_ = 0;
    std::optional<std::chrono::steady_clock::time_point> lastAcceptErrorLog_;
    LogThrottle refusedLog_;
    LogonService logon_;
    AccountService account_;
    JackpotPools jackpots_;
    LobbyService lobby_;
    EconomyService economy_;
    SafeService safe_;
    PresentDesk presents_;
    MailboxService mailbox_;
    PresentService presentSender_;
    ShopService shop_;
    DepositService deposits_;
    StoreService storePurchases_;
    TableService tables_;
    BaccaratTableService baccaratTables_;
    BigTwoTableService bigTwoTables_;
    DealerDesk dealers_;
    TournamentService tournaments_;
    Router router_;
};

}  // namespace pelora::server
