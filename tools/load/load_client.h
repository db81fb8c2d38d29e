#pragma once
// One load client: a real session over TCP on the thread's io_context, as the game client
// speaks it: version check, logon with the SHA-1 proof, the Hold'em lobby, quick join (or make
// a table when none fits), then play every turn with the simple strategy and ping every few
// seconds. It keeps to its own thread's statistics; everything it reads is bounded by the
// message layer, and a message it cannot read is counted as an error and dropped.

#include <array>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/frame.h"
#include "net/packet.h"
#include "server/bots/bigtwo_bot.h"
#include "tools/load/holdem_play.h"
#include "tools/load/load_stats.h"

namespace pelora::load {

struct ClientSetup {
    std::uint16_t port = 0;
    ScramblerKey key{0, 0, 0};
    std::string loginId;
    std::string password;
    std::chrono::steady_clock::time_point runStart;
    bool logonOnly = false;
    std::int32_t gameKind = 6;  // Hold'em; 7 plays Big Two
};

class LoadClient : public std::enable_shared_from_this<LoadClient> {
public:
    LoadClient(boost::asio::io_context& io, ClientSetup setup, ThreadStats& stats,
               SharedCounters& counters);

    void start();
    void stop();
    // The run is over: a client still connecting or logging on counts as an error of its own
    // kind, so a session the server never served is not lost among the ones that played.
    void stopAtEnd();

private:
    // LoggedOn: a logon-only client, which stays there pinging.
    enum class Phase { Connecting, LoggingOn, LoggedOn, InLobby, Joining, Seated, Closed };

    void readMore();
    void send(const CPacket& packet);
    void writeNext();
    void pingLater();
    void retryJoinLater();
    void fail(const std::string& kind);

    void handle(CPacket& packet);
    void handleHoldem(CPacket& packet);
    void onChallenge(CPacket& packet);
    void onLogonReply(CPacket& packet);
    void onLobbyListEnd();
    void onJoinReply(CPacket& packet);
    void onMakeReply(CPacket& packet);
    void onUserList(CPacket& packet);
    void onUserLeave(CPacket& packet);
    void onTurn(CPacket& packet);
    void onBet(CPacket& packet);
    void onResult(CPacket& packet);
    // Big Two: the server's own bot plays the seat, through the seat's messages alone.
    void handleBigTwo(CPacket& packet);
    void sendBigTwoAnswer();
    void quickJoin();

    boost::asio::io_context& io_;
    boost::asio::ip::tcp::socket socket_;
    boost::asio::steady_timer pingTimer_;
    boost::asio::steady_timer retryTimer_;
    ClientSetup setup_;
    ThreadStats& stats_;
    SharedCounters& counters_;
    FrameDecoder decoder_;
    std::array<std::uint8_t, 16 * 1024> readBuffer_{};
    std::deque<std::vector<std::uint8_t>> writes_;
    bool writing_ = false;

    Phase phase_ = Phase::Connecting;
    bool countedSeated_ = false;
    std::uint32_t userId_ = 0;
    std::uint32_t roomId_ = 0;
    std::optional<int> seat_;
    HoldemPlay play_;
    std::unique_ptr<server::bots::BigTwoBot> bigTwo_;
    // The bet request waiting for the server's news of it.
    std::optional<std::chrono::steady_clock::time_point> actionSentAt_;
};

}  // namespace pelora::load
