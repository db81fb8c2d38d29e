#pragma once
// One client connection: reads frames (bounded by the frame decoder), hands each message to
// its owner, and writes replies through a bounded queue. Runs on the server's one io_context
// thread; nothing here is called from any other thread.

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "net/frame.h"
#include "server/session/session_state.h"

namespace pelora::server {

class Session;

// The server side of a session: what to do with each message and with the end of a session.
class SessionOwner {
public:
    virtual ~SessionOwner() = default;
    // May throw CPacketException for a message shorter than its layout; the session then
    // closes.
    virtual void onMessage(Session& session, CPacket& packet) = 0;
    virtual void onClosed(Session& session) = 0;
};

struct SessionLimits {
    std::size_t maxQueuedFrames = 256;
    std::size_t maxQueuedBytes = 1024 * 1024;
};

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(boost::asio::ip::tcp::socket socket, SessionOwner& owner, std::uint64_t id,
            const ScramblerKey& key, const SessionLimits& limits);

    void start();

    // Frames and queues a message. A message too large for a frame, or a queue over its
    // limits, closes the session: a peer that does not read cannot hold our memory.
    void send(const CPacket& packet);
    // Stops reading, lets what is queued go out, then closes.
    void closeAfterFlush(const char* reason);
    void close(const char* reason);

    bool isOpen() const { return !closed_; }
    // True when the session was closed for something the peer did wrong.
    bool closedForFault() const { return faulted_; }
    std::uint64_t id() const { return id_; }
    const std::string& peer() const { return peer_; }
    SessionState& state() { return state_; }

private:
    void readMore();
    void onRead(std::size_t bytes);
    void dispatchFrames();
    void writeNext();
    void closeForFault(const char* reason);

    boost::asio::ip::tcp::socket socket_;
    SessionOwner& owner_;
    std::uint64_t id_;
    ScramblerKey key_;
    SessionLimits limits_;
    std::string peer_;
    FrameDecoder decoder_;
    std::array<std::uint8_t, 4096> readBuffer_{};
    std::deque<std::vector<std::uint8_t>> sendQueue_;
    std::size_t queuedBytes_ = 0;
    bool writing_ = false;
    bool closing_ = false;
    bool closed_ = false;
    bool faulted_ = false;
    const char* closeReason_ = "";
    SessionState state_;
};

}  // namespace pelora::server
