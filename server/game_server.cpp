#include "server/game_server.h"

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
      acceptor_(io_),
      logon_(config_, *store_, counters_, clock, random),
      account_(config_, *store_, counters_, clock),
      router_(counters_) {
    router_.add(logon_, LogonService::routes());
    router_.add(account_, AccountService::routes());

    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(config_.bindAddress),
                                           config_.port);
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    acceptNext();
}

GameServer::~GameServer() {
    // Sessions call back into this object when they close; close them while it is whole.
    closeEverything();
}

void GameServer::run() {
    engine::log("pelora-server: listening on %s:%u (edition %d)", config_.bindAddress.c_str(),
                port_, config_.edition);
    io_.run();
    engine::log("pelora-server: stopped after %llu sessions, %llu logons",
                static_cast<unsigned long long>(counters_.sessionsAccepted.load()),
                static_cast<unsigned long long>(counters_.logonsSucceeded.load()));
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
    boost::system::error_code ignored;
    acceptor_.close(ignored);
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
        if (ec) {
            if (ec != asio::error::operation_aborted) {
                engine::log("pelora-server: accept failed: %s", ec.message().c_str());
                acceptNext();
            }
            return;
        }
        const std::uint64_t id = nextSessionId_++;
        SessionOwner& owner = *this;
        auto session = std::make_shared<Session>(std::move(socket), owner, id, config_.scrambler,
                                                 config_.sessionLimits);
        sessions_.emplace(id, session);
        counters_.sessionsAccepted.fetch_add(1, std::memory_order_relaxed);
        counters_.sessionsOpen.fetch_add(1, std::memory_order_relaxed);
        engine::log("session %llu: connected from %s", static_cast<unsigned long long>(id),
                    session->peer().c_str());
        session->start();
        acceptNext();
    });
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
    if (session.closedForFault()) {
        counters_.sessionsClosedForFaults.fetch_add(1, std::memory_order_relaxed);
    }
    counters_.sessionsOpen.fetch_sub(1, std::memory_order_relaxed);
    sessions_.erase(session.id());
}

}  // namespace pelora::server
