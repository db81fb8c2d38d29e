/*
 * Plays one simulated player over a TCP connection, driven by the server's messages. After
 * connecting, each reply triggers the next request: version check, logon, proof, game choice, then
 * a quick join, or a new room when none is free. The user list tells the client its seat, after
 * which it answers turns through HoldemPlay or a BigTwoBot and times the server's response. phase_
 * decides which steps may run, and once it is Closed the pending handlers do no more work. Each
 * handler holds a shared pointer, so the client lives as long as an operation is pending.
 */
#include "tools/load/load_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/write.hpp>

#include "net/logon_proof.h"
#include "net/messages/bigtwo_messages.h"
#include "net/messages/game_kinds.h"
#include "net/messages/holdem_messages.h"
#include "net/messages/lobby_messages.h"
#include "net/messages/logon_messages.h"
#include "net/messages/room_messages.h"
#include "net/messages/table_messages.h"
#include "net/opcodes.h"
#include "server/core/clock.h"

namespace pelora::load {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

namespace {

// The game client pings every five seconds, which keeps its session inside the server's idle
// deadline.
constexpr std::chrono::seconds kPingInterval{5};
// The wait before another quick join after a refused join or a refused room.
constexpr std::chrono::seconds kJoinRetry{1};

std::int64_t microsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

}  // namespace

// The setup parameter has been moved from by the time decoder_ is built, so the key is read from
// setup_. That needs setup_ to be declared before decoder_.
LoadClient::LoadClient(asio::io_context& io, ClientSetup setup, ThreadStats& stats,
                       SharedCounters& counters)
    : io_(io),
      socket_(io),
      pingTimer_(io),
      retryTimer_(io),
      setup_(std::move(setup)),
      stats_(stats),
      counters_(counters),
      decoder_(setup_.key) {}

// The client must already be owned by a shared_ptr, as shared_from_this throws otherwise. Reading
// and pinging start only once the connection stands.
void LoadClient::start() {
    const asio::ip::tcp::endpoint server(asio::ip::address_v4::loopback(), setup_.port);
    socket_.async_connect(server, [self = shared_from_this()](boost::system::error_code ec) {
        if (ec) {
            self->fail("connect failed");
            return;
        }
        // Turns off Nagle's algorithm, which could hold back small frames and add its delay to the
        // measured latencies.
        self->socket_.set_option(asio::ip::tcp::no_delay(true));
        self->counters_.connected.fetch_add(1, std::memory_order_relaxed);
        self->phase_ = Phase::LoggingOn;
        self->send(VersionCheckRequest{}.packet());
        self->readMore();
        self->pingLater();
    });
}

void LoadClient::stop() {
    if (phase_ == Phase::Closed) {
        return;
    }
    // Set before the timers and the socket are cancelled: their handlers still run afterwards, and
    // by this phase they know to do nothing.
    phase_ = Phase::Closed;
    boost::system::error_code ignored;
    pingTimer_.cancel();
    retryTimer_.cancel();
    socket_.close(ignored);
}

// A client that never got past connecting or logging on is counted as an error before it closes;
// one in a later phase closes without an error.
void LoadClient::stopAtEnd() {
    if (phase_ == Phase::Connecting) {
        stats_.error("not connected at the end");
    } else if (phase_ == Phase::LoggingOn) {
        stats_.error("not logged on at the end");
    }
    stop();
}

// Counts only the first failure. Closing the socket makes a pending read or write end with an
// error too, and those later calls return at the phase check.
void LoadClient::fail(const std::string& kind) {
    if (phase_ == Phase::Closed) {
        return;
    }
    stats_.error(kind);
    stop();
}

// Keeps one read pending at a time; the next is asked for only after all complete frames of this
// one have been handled.
void LoadClient::readMore() {
    socket_.async_read_some(
        asio::buffer(readBuffer_),
        [self = shared_from_this()](boost::system::error_code ec, std::size_t bytes) {
            if (self->phase_ == Phase::Closed) {
                return;
            }
            if (ec) {
                self->fail(ec == asio::error::eof ? "closed by the server" : "read failed");
                return;
            }
            self->decoder_.feed(self->readBuffer_.data(), bytes);
            CPacket packet;
            // One read can bring several frames, or only part of one that the decoder completes
            // later. The phase is tested on each turn because handle may close the client.
            while (self->phase_ != Phase::Closed) {
                const auto result = self->decoder_.next(packet);
                if (result == FrameDecoder::kTooLarge) {
                    self->fail("frame too large");
                    return;
                }
                if (result != FrameDecoder::kFrame) {
                    break;
                }
                self->handle(packet);
            }
            if (self->phase_ != Phase::Closed) {
                self->readMore();
            }
        });
}

// Queues the frame and starts writing only if no write is running. Two async_write calls at once
// on one socket could mix the bytes of their frames; a running write picks up the new frame
// through writeNext.
void LoadClient::send(const CPacket& packet) {
    writes_.push_back(buildFrame(packet, setup_.key));
    if (!writing_) {
        writeNext();
    }
}

void LoadClient::writeNext() {
    if (writes_.empty() || phase_ == Phase::Closed) {
        writing_ = false;
        return;
    }
    writing_ = true;
    asio::async_write(socket_, asio::buffer(writes_.front()),
                      [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
                          if (ec) {
                              self->fail("write failed");
                              return;
                          }
                          // The frame leaves the queue only now, because asio::buffer merely
                          // refers to its bytes and they must last until the write is done.
                          self->writes_.pop_front();
                          self->writeNext();
                      });
}

void LoadClient::pingLater() {
    pingTimer_.expires_after(kPingInterval);
    // Each ping sets up the next one. A cancelled wait ends the chain and releases its hold on the
    // client; the phase is tested as well because a handler already queued when the timer is
    // cancelled still arrives without an error.
    pingTimer_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
        if (ec || self->phase_ == Phase::Closed) {
            return;
        }
        self->send(PingRequest{}.packet());
        self->pingLater();
    });
}

void LoadClient::retryJoinLater() {
    retryTimer_.expires_after(kJoinRetry);
    retryTimer_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
        // A room list arriving during the wait may already have started a join. The phase is then
        // no longer InLobby, and this retry sends nothing.
        if (!ec && self->phase_ == Phase::InLobby) {
            self->quickJoin();
        }
    });
}

// Logon, lobby and seating messages are handled alike for both games; everything else goes to the
// handler of the game being played.
void LoadClient::handle(CPacket& packet) {
    switch (packet.opcode()) {
        case OP_SC_VERSION_CHECK:
            send(LogonRequest{.loginId = setup_.loginId}.packet());
            break;
        case OP_SC_LOGON_CHALLENGE:
            onChallenge(packet);
            break;
        case OP_SC_LOGON_PROOF:
            onLogonReply(packet);
            break;
        case OP_SC_JACKPOT_TABLE:  // ends the lobby's room list
            onLobbyListEnd();
            break;
        case OP_SC_QUICK_JOIN_NO_ROOM:
            // The phase stays Joining while the room is made. The room gets as many places as the
            // game has seats.
            send(MakeRoomRequest{
                .title = "load",
                .maxPlayers = static_cast<std::uint16_t>(seatCountOfGameKind(setup_.gameKind))}
                     .packet());
            break;
        case OP_SC_JOIN_ROOM:
            onJoinReply(packet);
            break;
        case OP_SC_MAKE_ROOM:
            onMakeReply(packet);
            break;
        case OP_SC_ROOM_USER_LIST:
            onUserList(packet);
            break;
        case OP_SC_ROOM_USER_LEAVE:
            onUserLeave(packet);
            break;
        default:
            if (setup_.gameKind == kGameBigTwo) {
                handleBigTwo(packet);
            } else {
                handleHoldem(packet);
            }
            break;
    }
}

void LoadClient::handleHoldem(CPacket& packet) {
    switch (packet.opcode()) {
        case OP_SC_ROOM_START_ROUND:
        // Bets count per betting round, so both a new hand and the end of a betting round set them
        // back to zero.
        case OP_SC_HOLDEM_BET_ROUND_END:
            play_.clearBets();
            break;
        case OP_SC_HOLDEM_TURN:
            onTurn(packet);
            break;
        case OP_SC_HOLDEM_BET:
            onBet(packet);
            break;
        case OP_SC_ROOM_RESULT:
            onResult(packet);
            break;
        default:
            break;  // the table's news a player only looks at
    }
}

void LoadClient::onChallenge(CPacket& packet) {
    const auto reply = LogonChallengeReply::read(packet);
    if (!reply || reply->result != 0) {
        fail("logon challenge refused");
        return;
    }
    send(LogonProofRequest{computeLogonProof(reply->challenge, setup_.loginId, setup_.password)}
             .packet());
}

void LoadClient::onLogonReply(CPacket& packet) {
    const auto reply = LogonReply::read(packet);
    if (!reply || reply->result != 0) {
        fail("logon refused");
        return;
    }
    // Kept to recognise this player's own record in later user lists and leave messages.
    userId_ = reply->userId;
    counters_.loggedOn.fetch_add(1, std::memory_order_relaxed);
    // Each client overwrites this value, so it ends up as the time from the start of the run to
    // the logon stored last.
    counters_.lastLogonMicros.store(microsSince(setup_.runStart), std::memory_order_relaxed);
    // A logon-only client stays connected and keeps pinging, but LoggedOn is a phase in which
    // onLobbyListEnd does nothing, so it never joins a room.
    if (setup_.logonOnly) {
        phase_ = Phase::LoggedOn;
        return;
    }
    phase_ = Phase::InLobby;
    // No join is sent here; it waits for the end of the lobby's list, in onLobbyListEnd.
    send(ChangeGameRequest{setup_.gameKind, kChannelSilver}.packet());
}

void LoadClient::onLobbyListEnd() {
    // Back in the lobby from a table (a seat freed) also ends with the room list.
    if (phase_ == Phase::Seated) {
        // Falls through to the test below, so a client back from a table looks for a new one at
        // once. The seat and the bot belonged to the old table.
        phase_ = Phase::InLobby;
        seat_.reset();
        bigTwo_.reset();
    }
    if (phase_ == Phase::InLobby) {
        quickJoin();
    }
}

void LoadClient::quickJoin() {
    // While this phase lasts, another room list starts no second join.
    phase_ = Phase::Joining;
    send(QuickJoinRequest{0}.packet());
}

void LoadClient::onJoinReply(CPacket& packet) {
    const auto reply = JoinRoomReply::read(packet);
    if (!reply) {
        stats_.error("join reply unreadable");
        return;
    }
    if (reply->result != 0) {
        stats_.error("join refused");
        // The phase must be InLobby again, or the retry would do nothing when its timer fires.
        phase_ = Phase::InLobby;
        retryJoinLater();
        return;
    }
    roomId_ = reply->room.number;
    // The seat number is not known yet; onUserList finds it.
    phase_ = Phase::Seated;
}

void LoadClient::onMakeReply(CPacket& packet) {
    const auto reply = MakeRoomReply::read(packet);
    if (!reply || reply->result != 0) {
        stats_.error("make room refused");
        phase_ = Phase::InLobby;
        // The retry is a quick join again, so it can find a room that another player has opened
        // meanwhile.
        retryJoinLater();
        return;
    }
    roomId_ = reply->roomNumber;
    phase_ = Phase::Seated;
}

// Takes the money of everyone listed and looks for this player's own record, which gives the seat.
void LoadClient::onUserList(CPacket& packet) {
    const auto list = RoomUserList::read(packet);
    if (!list) {
        stats_.error("user list unreadable");
        return;
    }
    for (const RoomUserRecord& user : list->users) {
        play_.setMoney(user.seat, user.money);
        if (user.userId == userId_ && user.seat >= 0 && user.seat < kHoldemSeatCount) {
            seat_ = user.seat;
        }
    }
    // A bot is made for a new seat only. A repeated list with the same seat keeps the bot and what
    // it has received so far.
    if (seat_ && setup_.gameKind == kGameBigTwo && (!bigTwo_ || bigTwo_->seat() != *seat_)) {
        bigTwo_ = std::make_unique<server::bots::BigTwoBot>(*seat_, std::chrono::milliseconds(0),
                                                            server::systemClock());
    }
    // countedSeated_ is never cleared, so the counter gives the clients that have had a seat at
    // least once, not the number of times they sat down.
    if (seat_ && !countedSeated_) {
        countedSeated_ = true;
        counters_.seated.fetch_add(1, std::memory_order_relaxed);
    }
}

void LoadClient::onUserLeave(CPacket& packet) {
    const auto leave = RoomUserLeave::read(packet);
    // Other players leaving changes nothing here. phase_ stays Seated, which onLobbyListEnd needs
    // to move the client back to the lobby.
    if (leave && leave->userId == userId_) {
        seat_.reset();
        bigTwo_.reset();
    }
}

void LoadClient::onTurn(CPacket& packet) {
    const auto turn = HoldemTurn::read(packet);
    if (!turn) {
        stats_.error("turn unreadable");
        return;
    }
    // onBet clears this when the server announces the client's bet. If it is still set at the next
    // turn, whoever's turn that is, the action got no answer; hence the test comes before the seat
    // check.
    if (actionSentAt_) {
        stats_.error("action unanswered");
        actionSentAt_.reset();
    }
    if (!seat_ || turn->turnSeat != *seat_) {
        return;
    }
    const HoldemChoice choice = play_.choose(*seat_);
    // The clock starts before the frame is queued, so the latency includes any wait behind earlier
    // writes.
    actionSentAt_ = Clock::now();
    send(HoldemBetRequest{turn->gameNumber, *seat_, choice.action, choice.amount}.packet());
}

void LoadClient::onBet(CPacket& packet) {
    const auto bet = HoldemBet::read(packet);
    if (!bet) {
        stats_.error("bet unreadable");
        return;
    }
    // Bets of all seats are recorded, the client's own included, so the next choice rests on the
    // server's figures and not on what was asked for.
    play_.betMade(bet->seat, bet->bet, bet->money);
    if (seat_ && bet->seat == *seat_ && actionSentAt_) {
        stats_.actionLatency.add(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - *actionSentAt_)
                .count());
        // Cleared so that one action gives one latency sample and the next turn does not report it
        // as unanswered.
        actionSentAt_.reset();
        counters_.actions.fetch_add(1, std::memory_order_relaxed);
    }
}

void LoadClient::onResult(CPacket& packet) {
    const auto result = HoldemResult::read(packet);
    if (!result) {
        stats_.error("result unreadable");
        return;
    }
    if (actionSentAt_) {
        stats_.error("action unanswered");
        actionSentAt_.reset();
    }
    if (counters_.measuring.load(std::memory_order_relaxed)) {
        ++stats_.resultsSeen;
        // The room fills the upper 32 bits and the game number the lower: room 7, game 3 gives 7 *
        // 2^32 + 3. Every client at the table builds the same key, while resultsSeen grows for
        // each of them. The cast keeps a negative game number from spreading into the room's bits.
        stats_.hands.insert(std::uint64_t{roomId_} << 32 |
                            static_cast<std::uint32_t>(result->gameNumber));
    }
}

void LoadClient::handleBigTwo(CPacket& packet) {
    // Without a seat there is no bot yet, so the packet is dropped.
    if (!bigTwo_ || !seat_) {
        return;
    }
    bigTwo_->receive(packet);
    if (packet.opcode() == OP_SC_ROOM_DOWN_CARD) {
        const auto play = BigTwoDownCard::read(packet);
        // The server's news of this seat's own play answers the one sent from sendBigTwoAnswer;
        // plays by others are not timed.
        if (play && play->seat == *seat_ && actionSentAt_) {
            stats_.actionLatency.add(
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - *actionSentAt_)
                    .count());
            actionSentAt_.reset();
            counters_.actions.fetch_add(1, std::memory_order_relaxed);
        }
    } else if (packet.opcode() == OP_SC_ROOM_RESULT) {
        const auto result = BigTwoResult::read(packet);
        if (result && counters_.measuring.load(std::memory_order_relaxed)) {
            ++stats_.resultsSeen;
            ++stats_.bigTwoResultsSeen;
            stats_.hands.insert(std::uint64_t{roomId_} << 32 |
                                static_cast<std::uint32_t>(result->gameNumber));
        }
    }
    // Must come last: it may set actionSentAt_ for a new play, which the code above would
    // otherwise take for the play just confirmed.
    sendBigTwoAnswer();
}

// The bot thinks no time, so its answer to a message is due at once.
void LoadClient::sendBigTwoAnswer() {
    if (auto answer = bigTwo_->takeAnswer()) {
        // Only card plays are timed, since their echo is what handleBigTwo waits for; any other
        // answer is sent without starting the clock.
        if (answer->opcode() == OP_CS_BIGTWO_DOWN_CARD) {
            actionSentAt_ = Clock::now();
        }
        send(*answer);
    }
}

}  // namespace pelora::load
