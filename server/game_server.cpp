#include "server/game_server.h"

#include <unistd.h>

#include <algorithm>
#include <boost/asio/post.hpp>
#include <stdexcept>
#include <vector>

#include "engine/base/log.h"

namespace pelora::server {

namespace asio = boost::asio;

GameServer::GameServer(ServerConfig config, std::unique_ptr<AccountStore> store, const Clock& clock,
                       RandomSource& random)
    : config_(std::move(config)),
      store_(std::move(store)),
      clock_(clock),
      acceptor_(io_),
      acceptRetryTimer_(io_),
      deadlineTimer_(io_),
      jackpotTimer_(io_),
      refusedLog_(config_.refusedConnectionLogLimit),
      logon_(config_, *store_, counters_, clock, random),
      account_(config_, *store_, counters_, clock),
      jackpots_(*store_),
      lobby_(config_, *store_, counters_, clock, jackpots_),
      economy_(config_, *store_, counters_, clock),
      safe_(*store_, counters_),
      presents_(config_.economy, *store_),
      mailbox_(config_.economy, *store_, counters_, presents_),
      presentSender_(*store_, counters_, presents_, mailbox_),
      shop_(config_, *store_, counters_, clock),
      deposits_(config_, *store_, counters_, clock),
      storePurchases_(config_, *store_, counters_, random),
      tables_(config_.tables, config_.edition, *store_, counters_, clock, random, io_),
      baccaratTables_(config_.tables.baccarat, clock, random, io_),
      bigTwoTables_(config_.tables, *store_, counters_, clock, random, io_),
      tournaments_(config_.tournaments, config_.edition, *store_, counters_, clock, random, io_),
      router_(counters_) {
    router_.add(logon_, LogonService::routes());
    router_.add(account_, AccountService::routes());
    router_.add(lobby_, LobbyService::routes());
    router_.add(economy_, EconomyService::routes());
    router_.add(tables_, TableService::routes());
    router_.add(safe_, SafeService::routes());
    router_.add(mailbox_, MailboxService::routes());
    router_.add(presentSender_, PresentService::routes());
    router_.add(shop_, ShopService::routes());
    router_.add(deposits_, DepositService::routes());
    router_.add(storePurchases_, StoreService::routes());
    account_.setAfterCashReply([this](Session& session, const Account& account) {
        storePurchases_.offerIfShort(session, account);
    });
    mailbox_.setSessionFinder(
        [this](std::uint32_t userId) { return logon_.loggedInSession(userId); });
    dealers_.add(tables_);
    dealers_.add(baccaratTables_);
    baccaratTables_.connect(lobby_);
    lobby_.connect(dealers_);
    tables_.connect(lobby_);
    router_.add(bigTwoTables_, BigTwoTableService::routes());
    dealers_.add(bigTwoTables_);
    bigTwoTables_.connect(lobby_);
    router_.add(tournaments_, TournamentService::routes());
    dealers_.add(tournaments_);
    tables_.passOn(tournaments_);
    tournaments_.connect(lobby_);
    logon_.setLogonEndedHandler([this](Session& session) { lobby_.forget(session); });
    lobby_.seedDemoTables();
    lobby_.sendRoomNewsLater(
        [this](std::function<void()> send) { asio::post(io_, std::move(send)); });
    // One commit per turn of the loop for every movement of the turn; the sessions wait for it
    // before they write (readyToSend), and it runs by itself at the end of a quiet turn.
    store_->batch().enable([this] { asio::post(io_, [this] { commitTurn(); }); });
    if (config_.sendThreads > 0) {
        sendThreads_ = std::make_unique<SendThreads>(config_.sendThreads);
    }

    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(config_.bindAddress),
                                           config_.port);
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    acceptNext();
    checkDeadlinesLater();
    dripJackpotsLater();
}

GameServer::~GameServer() {
    // Sessions call back into this object when they close; close them while it is whole.
    closeEverything();
    // The services go before the store: what they write on the way commits on its own.
    commitTurn();
    store_->batch().enable({});
    // The writes handed over end (the sockets are closed), and their completions come back
    // here to let their sessions go.
    sendThreads_.reset();
    io_.restart();
    io_.poll();
}

bool GameServer::readyToSend() {
    return commitTurn();
}

bool GameServer::commitTurn() {
    if (storeFailed_) {
        return false;
    }
    try {
        store_->batch().commit();
        return true;
    } catch (const StoreError& e) {
        // The turn's movements are gone with its transaction and the tables' state has moved
        // past them: nothing of the turn was sent, and the server stops rather than go on
        // from a state the database does not hold.
        engine::log("pelora-server: the turn's movements could not be committed (%s); stopping",
                    e.what());
        storeFailed_ = true;
        closeEverything();
        return false;
    }
}

void GameServer::run() {
    engine::log("pelora-server: listening on %s:%u (edition %d)", config_.bindAddress.c_str(),
                port_, config_.edition);
    io_.run();
    engine::log("pelora-server: stopped after %llu sessions, %llu logons",
                static_cast<unsigned long long>(counters_.sessionsAccepted.load()),
                static_cast<unsigned long long>(counters_.logonsSucceeded.load()));
}

std::size_t GameServer::poll() {
    return io_.poll();
}

void GameServer::stop() {
    asio::post(io_, [this] { closeEverything(); });
}

void GameServer::stopOnTerminationSignals() {
    signals_ = std::make_unique<asio::signal_set>(io_, SIGINT, SIGTERM);
    signals_->async_wait([this](boost::system::error_code ec, int signal) {
        if (!ec) {
            engine::log("pelora-server: signal %d, stopping", signal);
            closeEverything();
        }
    });
}

void GameServer::closeEverything() {
    if (!stopping_ && !storeFailed_) {
        commitTurn();
    }
    stopping_ = true;
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    acceptRetryTimer_.cancel();
    deadlineTimer_.cancel();
    jackpotTimer_.cancel();
    tables_.stop();
    baccaratTables_.stop();
    bigTwoTables_.stop();
    tournaments_.stop();
    if (signals_) {
        signals_->cancel(ignored);
    }
    std::vector<std::shared_ptr<Session>> open;
    open.reserve(sessions_.size());
    for (const auto& [id, session] : sessions_) {
        open.push_back(session);
    }
    for (const auto& session : open) {
        session->close("server stopping");
    }
}

void GameServer::acceptNext() {
    acceptor_.async_accept([this](boost::system::error_code ec, asio::ip::tcp::socket socket) {
        if (ec == asio::error::operation_aborted || stopping_) {
            return;
        }
        if (ec) {
            onAcceptFailed(ec);
            return;
        }
        if (acceptErrorsUnlogged_ > 0) {
            engine::log("pelora-server: accepting again (%llu more failed accepts not logged)",
                        static_cast<unsigned long long>(acceptErrorsUnlogged_));
            acceptErrorsUnlogged_ = 0;
        }
        acceptRetryDelay_ = std::chrono::milliseconds(0);
        onAccepted(std::move(socket));
        if (acceptWaiting()) {
            acceptNext();
        }
    });
}

// The connections already waiting are taken in one go: the kernel's accept queue is bounded
// (net.core.somaxconn), and one that overflows it waits for its client to send its SYN again,
// a second later. False after a failed accept, which has set its own retry.
bool GameServer::acceptWaiting() {
    constexpr int kAcceptsPerTurn = 512;
    boost::system::error_code ec;
    acceptor_.non_blocking(true, ec);
    for (int i = 0; i < kAcceptsPerTurn && !ec && !stopping_; ++i) {
        asio::ip::tcp::socket socket(io_);
        acceptor_.accept(socket, ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again) {
            return true;
        }
        if (ec) {
            onAcceptFailed(ec);
            return false;
        }
        onAccepted(std::move(socket));
    }
    return !stopping_;
}

// Accepting again at once would fail again at once (the connection waits in the backlog while
// descriptors are short): wait, longer after each failure, and keep serving the open sessions.
void GameServer::onAcceptFailed(const boost::system::error_code& ec) {
    counters_.acceptErrors.fetch_add(1, std::memory_order_relaxed);
    ++acceptErrorsUnlogged_;
    acceptRetryDelay_ = acceptRetryDelay_.count() == 0
                            ? config_.acceptRetryFirst
                            : std::min(acceptRetryDelay_ * 2, config_.acceptRetryLongest);
    const auto now = clock_.monotonicTime();
    if (!lastAcceptErrorLog_ || now - *lastAcceptErrorLog_ >= config_.acceptErrorLogInterval) {
        engine::log(
            "pelora-server: accept failed: %s (%llu failed accepts since the last line); "
            "next try in %lld ms",
            ec.message().c_str(), static_cast<unsigned long long>(acceptErrorsUnlogged_),
            static_cast<long long>(acceptRetryDelay_.count()));
        acceptErrorsUnlogged_ = 0;
        lastAcceptErrorLog_ = now;
    }
    acceptRetryTimer_.expires_after(acceptRetryDelay_);
    acceptRetryTimer_.async_wait([this](boost::system::error_code waited) {
        if (!waited && !stopping_) {
            acceptNext();
        }
    });
}

const char* GameServer::capReached(const std::string& address) const {
    if (sessions_.size() >= config_.maxConnections) {
        return "the server is full";
    }
    const auto found = connectionsPerAddress_.find(address);
    if (found != connectionsPerAddress_.end() &&
        found->second >= config_.maxConnectionsPerAddress) {
        return "too many connections from the address";
    }
    return nullptr;
}

void GameServer::refuse(asio::ip::tcp::socket& socket, const std::string& address,
                        const char* why) {
    counters_.connectionsRefused.fetch_add(1, std::memory_order_relaxed);
    boost::system::error_code ignored;
    socket.close(ignored);
    const auto now = clock_.monotonicTime();
    logRefusedNotLogged(now);
    if (refusedLog_.admit(now)) {
        engine::log("pelora-server: connection from %s refused (%s)", address.c_str(), why);
    }
}

void GameServer::onAccepted(asio::ip::tcp::socket socket) {
    boost::system::error_code ec;
    const auto remote = socket.remote_endpoint(ec);
    if (ec) {
        return;  // gone before we got to it
    }
    const std::string address = remote.address().to_string();
    if (const char* why = capReached(address)) {
        refuse(socket, address, why);
        return;
    }
    const std::uint64_t id = nextSessionId_++;
    SessionOwner& owner = *this;
    auto session = std::make_shared<Session>(std::move(socket), owner, id, config_.scrambler,
                                             config_.sessionLimits, clock_);
    if (sendThreads_) {
        session->useSendThread(sendThreads_->contextFor(id));
    }
    sessions_.emplace(id, session);
    ++connectionsPerAddress_[address];
    counters_.sessionsAccepted.fetch_add(1, std::memory_order_relaxed);
    counters_.sessionsOpen.fetch_add(1, std::memory_order_relaxed);
    engine::log("session %llu: connected from %s", static_cast<unsigned long long>(id),
                session->peer().c_str());
    session->start();
}

// The socket pair's end goes the way of an accepted connection (its address reads as "::"),
// counted against the same caps.
void GameServer::serveLocalConnection(int descriptor) {
    asio::ip::tcp::socket socket(io_);
    boost::system::error_code ec;
    socket.assign(asio::ip::tcp::v4(), descriptor, ec);
    if (ec) {
        ::close(descriptor);
        return;
    }
    onAccepted(std::move(socket));
}

void GameServer::checkDeadlinesLater() {
    deadlineTimer_.expires_after(config_.deadlineCheckInterval);
    deadlineTimer_.async_wait([this](boost::system::error_code ec) {
        if (!ec && !stopping_) {
            checkDeadlines();
            checkDeadlinesLater();
        }
    });
}

void GameServer::checkDeadlines() {
    // A session that closes leaves sessions_ at once: walk a copy.
    std::vector<std::shared_ptr<Session>> open;
    open.reserve(sessions_.size());
    for (const auto& [id, session] : sessions_) {
        open.push_back(session);
    }
    for (const auto& session : open) {
        session->checkDeadlines();
    }
    logRefusedNotLogged(clock_.monotonicTime());
}

void GameServer::dripJackpotsLater() {
    if (config_.economy.jackpotDripInterval.count() <= 0 ||
        config_.economy.jackpotDripAmount <= 0) {
        return;
    }
    jackpotTimer_.expires_after(config_.economy.jackpotDripInterval);
    jackpotTimer_.async_wait([this](boost::system::error_code ec) {
        if (!ec && !stopping_) {
            dripJackpots();
            dripJackpotsLater();
        }
    });
}

// The house pays into every pool, and everyone in a lobby or at a table sees the new values.
void GameServer::dripJackpots() {
    try {
        if (jackpots_.drip(config_.economy.jackpotDripAmount)) {
            counters_.jackpotDrips.fetch_add(1, std::memory_order_relaxed);
            lobby_.sendToEveryone(jackpots_.table().packet());
        }
    } catch (const std::runtime_error& e) {
        engine::log("pelora-server: jackpot drip failed: %s", e.what());
    }
}

void GameServer::logRefusedNotLogged(std::chrono::steady_clock::time_point now) {
    if (const auto suppressed = refusedLog_.takeSuppressedIfOver(now)) {
        engine::log("pelora-server: %llu more refused connections not logged",
                    static_cast<unsigned long long>(suppressed));
    }
}

void GameServer::onMessage(Session& session, CPacket& packet) {
    counters_.messagesIn.fetch_add(1, std::memory_order_relaxed);
    try {
        router_.dispatch(session, packet);
    } catch (const std::runtime_error& e) {
        // A store or random-generator failure is ours, not the peer's: it must not stop the
        // io_context for every other session. The asking session cannot be answered, so it
        // goes (the client shows its connection-lost notice).
        engine::log("session %llu: opcode %u failed on the server: %s",
                    static_cast<unsigned long long>(session.id()), packet.opcode(), e.what());
        session.closeAfterFlush("server failure");
    }
}

void GameServer::onClosed(Session& session) {
    logon_.onSessionClosed(session);
    // The lobby lets the table and the lobby know after the call that closed the session has
    // returned: a send to a full queue closes a session from inside the lobby's own loops.
    asio::post(io_, [this, closed = session.shared_from_this()] { lobby_.forget(*closed); });
    if (session.closedForFault()) {
        counters_.sessionsClosedForFaults.fetch_add(1, std::memory_order_relaxed);
    }
    if (session.timedOut()) {
        counters_.sessionsTimedOut.fetch_add(1, std::memory_order_relaxed);
    }
    const auto perAddress = connectionsPerAddress_.find(session.address());
    if (perAddress != connectionsPerAddress_.end() && --perAddress->second == 0) {
        connectionsPerAddress_.erase(perAddress);
    }
    counters_.sessionsOpen.fetch_sub(1, std::memory_order_relaxed);
    sessions_.erase(session.id());
}

}  // namespace pelora::server
