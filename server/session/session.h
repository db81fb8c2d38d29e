#pragma once
// One client connection: reads frames (bounded by the frame decoder), hands each message to
// its owner, and writes replies through a bounded queue. Runs on the server's one io_context
// thread; nothing here is called from any other thread.

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/log_throttle.h"
#include "net/frame.h"
#include "server/core/clock.h"
#include "server/session/session_state.h"
#include "server/session/shared_frame.h"
#include "server/session/socket_writer.h"

namespace pelora::server {

using engine::LogLimit;
using engine::LogThrottle;

class Session;

// The server side of a session: what to do with each message and with the end of a session.
class SessionOwner {
public:
    virtual ~SessionOwner() = default;
    // May throw CPacketException for a message shorter than its layout; the session then
    // closes.
    virtual void onMessage(Session& session, CPacket& packet) = 0;
    virtual void onClosed(Session& session) = 0;
    // Called before any byte goes to the peer: what was written to the store in this turn is
    // made durable first, so no peer hears of a movement a crash could take back. False when
    // it cannot be (the server is stopping): nothing is written.
    virtual bool readyToSend() { return true; }
};

struct SessionLimits {
    // The bytes bound what a peer that never reads can hold; the frame count only stops a flood
    // of tiny frames. A lobby's news reaches every player in it, so thousands of arrivals within
    // one turn of the server's loop queue as many small frames for each of them.
    std::size_t maxQueuedFrames = 4096;
    std::size_t maxQueuedBytes = 1024 * 1024;
    // From connecting (or from the end of an earlier logon) to a matching logon proof. The
    // client connects at launch and sends nothing while a person types on the login form or
    // fills in the sign-up dialog, so this is minutes, not seconds; the connection caps bound
    // what idle connections can hold meanwhile.
    std::chrono::milliseconds logonDeadline{std::chrono::minutes(5)};
    // Between two messages of a logged-in session; the client pings every 5 s.
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(60)};
    // From the first byte of a frame to its last: a stalled frame holds up to 20 KB.
    std::chrono::milliseconds partialFrameDeadline{std::chrono::seconds(10)};
    // Lines per window for each kind of line a peer can provoke again and again.
    LogLimit logLimit;
};

// Log lines a peer can provoke at will; each kind is rate-limited per session.
// kRefusedRequest: a logon or sign-up step refused without closing the session (a proof without
// a challenge, a sign-up over a limit or against the rules, anything after a kick).
// kRefusedLobbyRequest: a lobby, table or chat request refused (a full table, a wrong
// password, a line over the chat rate ...).
// kRefusedEconomyRequest: a safe, present, mailbox, shop, deposit or store request refused.
enum class SessionLogKind {
    kUnservedOpcode,
    kWrongPhase,
    kRefusedRequest,
    kRefusedLobbyRequest,
    kRefusedEconomyRequest,
    kCount
};

class Session : public std::enable_shared_from_this<Session> {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Every deadline is measured on `clock`, which must outlive the session.
    Session(boost::asio::ip::tcp::socket socket, SessionOwner& owner, std::uint64_t id,
            const ScramblerKey& key, const SessionLimits& limits,
            const Clock& clock = systemClock());

    void start();
    // From now on the bytes go to the kernel on a thread of `sendThread` (a send thread's
    // context); before start(). Without it they go on the session's own thread.
    void useSendThread(boost::asio::io_context& sendThread);

    // Frames and queues a message. A message too large for a frame, or a queue over its
    // limits, closes the session: a peer that does not read cannot hold our memory.
    void send(const CPacket& packet);
    // The same message, framed once for many sessions: `frame` is `packet` framed with the
    // server's key, and its bytes are queued as they are. A session of another key frames
    // `packet` itself.
    void send(const CPacket& packet, const SharedFrame& frame);
    // Stops reading, lets what is queued go out, then closes.
    void closeAfterFlush(const char* reason);
    void close(const char* reason);

    // Closes the session when its logon, idle or partial-frame deadline has passed, and writes
    // the count of every kind of line whose limit window is over. The server calls it now and
    // then.
    void checkDeadlines();
    // True when a line of `kind` may be written now; the others are counted and their number
    // written when the window is over or the session closes.
    bool admitLog(SessionLogKind kind);

    bool isOpen() const { return !closed_; }
    // True when the session was closed for something the peer did wrong.
    bool closedForFault() const { return faulted_; }
    // True when the session was closed for a deadline that passed.
    bool timedOut() const { return timedOut_; }
    std::uint64_t id() const { return id_; }
    const std::string& peer() const { return peer_; }
    // The peer's address without its port ("" when unknown).
    const std::string& address() const { return address_; }
    SessionState& state() { return state_; }

private:
    void readMore();
    void readReady();
    void onRead(const std::uint8_t* data, std::size_t bytes);
    void dispatchFrames();
    void writeNext();
    void writeOnSendThread(std::size_t count, std::size_t bytes);
    void onWritten(const boost::system::error_code& ec, std::size_t count, std::size_t bytes);
    void writeAtTurnEnd();
    void enqueue(std::vector<std::uint8_t> own,
                 std::shared_ptr<const std::vector<std::uint8_t>> shared);
    void closeForFault(const char* reason);
    void notePhase(TimePoint now);
    void notePartialFrame(TimePoint now, bool framesTaken);
    const char* deadlinePassed(TimePoint now) const;
    void reportSuppressedLogs();
    void logSuppressed(SessionLogKind kind, std::uint64_t count) const;

    boost::asio::ip::tcp::socket socket_;
    SessionOwner& owner_;
    std::uint64_t id_;
    ScramblerKey key_;
    SessionLimits limits_;
    const Clock& clock_;
    std::string address_;
    std::string peer_;
    FrameDecoder decoder_;
    // A frame of this session alone, or one shared with other sessions (never changed).
    struct QueuedFrame {
        std::vector<std::uint8_t> own;
        std::shared_ptr<const std::vector<std::uint8_t>> shared;
        const std::vector<std::uint8_t>& bytes() const { return shared ? *shared : own; }
    };
    std::deque<QueuedFrame> sendQueue_;
    std::shared_ptr<SocketWriter> writer_;
    boost::asio::io_context* sendThread_ = nullptr;
    std::size_t queuedBytes_ = 0;
    bool writing_ = false;
    bool writeScheduled_ = false;
    bool closing_ = false;
    bool closed_ = false;
    bool faulted_ = false;
    bool timedOut_ = false;
    const char* closeReason_ = "";
    SessionState state_;
    bool loggedIn_ = false;
    TimePoint unauthenticatedSince_;
    TimePoint lastMessageAt_;
    std::optional<TimePoint> partialFrameSince_;
    std::array<LogThrottle, static_cast<std::size_t>(SessionLogKind::kCount)> logThrottles_;
};

}  // namespace pelora::server
