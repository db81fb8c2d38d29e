#pragma once
// ScriptedPeer: a game server on loopback that a test scripts byte by byte. It listens on
// 127.0.0.1 at a port of the system's choosing, accepts clients one after another (a new client
// replaces the previous one), records the frames the client sends (unscrambled; the last
// kMaxRecordedFrames of them, so a long run cannot grow its memory) and sends what
// the test asks, in order: whole frames, raw bytes, a frame split over several writes, several
// frames in one write, or a close, possibly in the middle of a frame. It runs its own io thread.

#include <array>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "net/frame.h"
#include "net/packet.h"
#include "net/scrambler.h"

namespace harness {

using namespace std::chrono_literals;

class ScriptedPeer {
public:
    using Endpoint = boost::asio::ip::tcp::endpoint;
    using Bytes = std::vector<uint8_t>;

    // Frames kept for received(); older ones are forgotten (they still count for
    // waitForPacketCount).
    static constexpr size_t kMaxRecordedFrames = 1024;

    explicit ScriptedPeer(const ScramblerKey& key);
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    uint16_t port() const { return port_; }
    Endpoint endpoint() const;

    // A frame as the server puts it on the wire (header plus scrambled payload).
    Bytes frame(const CPacket& packet) const { return buildFrame(packet, key_); }

    // Everything below is queued and goes out in call order, one write at a time.
    void send(const CPacket& packet);
    void sendRaw(Bytes bytes);
    // One write per chunk (the last chunk takes what is left), with `gap` between writes.
    void sendSplit(const Bytes& bytes, const std::vector<size_t>& chunkSizes,
                   std::chrono::milliseconds gap = 5ms);
    // All packets' frames in a single write.
    void sendMany(const std::vector<CPacket>& packets);
    // Closes the client's connection once everything queued before has been written.
    void closeClient();
    // Writes the first `bytesBeforeClose` bytes of the packet's frame, then closes.
    void closeMidFrame(const CPacket& packet, size_t bytesBeforeClose);

    // Waits until every queued write (and close) has been carried out.
    bool waitIdle(std::chrono::milliseconds timeout = 5s);
    bool waitForClient(std::chrono::milliseconds timeout = 5s);
    int clientsAccepted() const;
    // True once the current client has closed its end (or the peer closed it).
    bool waitForClientGone(std::chrono::milliseconds timeout = 5s);

    // The frames the client sent, unscrambled, in arrival order (a copy; at most the last
    // kMaxRecordedFrames).
    std::vector<CPacket> received() const;
    bool waitForPacket(const std::function<bool(const CPacket&)>& predicate,
                       std::chrono::milliseconds timeout = 5s);
    // Until the client has sent `count` frames in all, forgotten ones included.
    bool waitForPacketCount(size_t count, std::chrono::milliseconds timeout = 5s);
    // Whether the client sent a header above the frame limit (the peer then drops it).
    bool sawOversizedFrame() const;

private:
    struct Write {
        Bytes bytes;
        std::chrono::milliseconds delayBefore{0};
        bool closeAfter = false;
    };

    void enqueue(Write write);
    void startAccept();
    void startRead();
    void pumpWrites();
    void finishWrite();
    void closeSocket();

    ScramblerKey key_;
    boost::asio::io_context io_;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::unique_ptr<boost::asio::ip::tcp::socket> client_;  // io thread only
    boost::asio::steady_timer timer_;
    std::array<uint8_t, 16384> readBuffer_{};
    std::unique_ptr<FrameDecoder> decoder_;
    uint64_t generation_ = 0;  // io thread only; tells one client's reads from the next's
    uint16_t port_ = 0;
    std::thread thread_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Write> writes_;
    bool writing_ = false;
    bool clientOpen_ = false;
    int accepted_ = 0;
    bool oversized_ = false;
    std::deque<CPacket> received_;
    size_t receivedTotal_ = 0;
};

}  // namespace harness
