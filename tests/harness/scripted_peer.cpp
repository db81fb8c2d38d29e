/*
 * Plays the server side of a connection on a loopback port, sending what a test queues and
 * recording the frames the client sends. One thread runs the io context and owns the socket,
 * decoder and timer, while test threads queue writes and wait on results. The write queue, the
 * received frames and the connection flags are shared under mutex_, and changed_ wakes the waiting
 * calls. One client is served at a time, and a new connection replaces the old one.
 */
#include "tests/harness/scripted_peer.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

namespace asio = boost::asio;
using boost::system::error_code;
using tcp = asio::ip::tcp;

namespace harness {

// Port 0 lets the system choose a free port, which is read back after binding. work_ keeps
// io_.run() from returning while nothing is pending, and the first accept is set up before the
// thread starts.
ScriptedPeer::ScriptedPeer(const ScramblerKey& key)
    : key_(key), work_(io_.get_executor()), acceptor_(io_), timer_(io_) {
    const tcp::endpoint loopback(asio::ip::address_v4::loopback(), 0);
    acceptor_.open(loopback.protocol());
    acceptor_.set_option(tcp::acceptor::reuse_address(true));
    acceptor_.bind(loopback);
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    startAccept();
    thread_ = std::thread([this] { io_.run(); });
}

// The teardown is posted because the socket, acceptor and timer belong to the io thread. Dropping
// work_ lets run() return once the cancelled operations have completed, and join waits for that.
ScriptedPeer::~ScriptedPeer() {
    asio::post(io_, [this] {
        error_code ignored;
        acceptor_.close(ignored);
        timer_.cancel();
        closeSocket();
        work_.reset();
    });
    thread_.join();
}

ScriptedPeer::Endpoint ScriptedPeer::endpoint() const {
    return Endpoint(asio::ip::address_v4::loopback(), port_);
}

void ScriptedPeer::startAccept() {
    acceptor_.async_accept([this](const error_code& error, tcp::socket socket) {
        if (error) {
            return;  // the acceptor closed
        }
        closeSocket();
        client_ = std::make_unique<tcp::socket>(std::move(socket));
        client_->set_option(tcp::no_delay(true));
        decoder_ = std::make_unique<FrameDecoder>(key_);
        // Marks reads started on the previous connection as stale, since their handlers may still
        // run after this point.
        ++generation_;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            clientOpen_ = true;
            ++accepted_;
        }
        changed_.notify_all();
        startRead();
        // Sends what was queued before a client was there.
        pumpWrites();
        startAccept();
    });
}

void ScriptedPeer::startRead() {
    const uint64_t generation = generation_;
    client_->async_read_some(
        asio::buffer(readBuffer_), [this, generation](const error_code& error, size_t bytes) {
            // A read begun under generation 1 that completes after a second client connects finds
            // generation 2 and stops here; otherwise its error would close the new connection.
            if (!client_ || generation != generation_) {
                return;  // this read belonged to a connection that is already gone
            }
            if (error) {
                closeSocket();
                return;
            }
            decoder_->feed(readBuffer_.data(), bytes);
            CPacket packet;
            FrameDecoder::Result result;
            // Frames are collected first, so decoding happens without holding the mutex.
            std::vector<CPacket> frames;
            while ((result = decoder_->next(packet)) == FrameDecoder::kFrame) {
                frames.push_back(packet);
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                for (CPacket& frame : frames) {
                    received_.push_back(std::move(frame));
                    // Drops the oldest frame past the limit; receivedTotal_ still counts it.
                    if (received_.size() > kMaxRecordedFrames) {
                        received_.pop_front();
                    }
                }
                receivedTotal_ += frames.size();
                oversized_ = oversized_ || result == FrameDecoder::kTooLarge;
            }
            changed_.notify_all();
            if (result == FrameDecoder::kTooLarge) {
                closeSocket();
                return;
            }
            startRead();
        });
}

// Runs on the io thread and may be called with no client, as the first accept does. Waiters are
// notified after the flag has changed and the mutex is released.
void ScriptedPeer::closeSocket() {
    if (client_) {
        error_code ignored;
        client_->shutdown(tcp::socket::shutdown_both, ignored);
        client_->close(ignored);
        client_.reset();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        clientOpen_ = false;
    }
    changed_.notify_all();
}

// Callable from test threads: the write is stored under the mutex and the sending is left to the
// io thread.
void ScriptedPeer::enqueue(Write write) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        writes_.push_back(std::move(write));
    }
    asio::post(io_, [this] { pumpWrites(); });
}

// io thread: start the next queued write unless one is under way or no client is there yet.
void ScriptedPeer::pumpWrites() {
    Write* next = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (writing_ || writes_.empty() || !client_) {
            return;
        }
        writing_ = true;
        next = &writes_.front();  // stays put: only finishWrite pops, after this write
    }
    auto write = [this, next] {
        // Checked again because the client can go away during the delay; the write is then dropped
        // so that the queue moves on.
        if (!client_) {
            finishWrite();
            return;
        }
        // The buffer points into the queue entry, which stays until finishWrite. A failed write is
        // removed in the same way as a completed one.
        asio::async_write(*client_, asio::buffer(next->bytes),
                          [this](const error_code&, size_t) { finishWrite(); });
    };
    if (next->delayBefore.count() > 0) {
        timer_.expires_after(next->delayBefore);
        timer_.async_wait([write](const error_code&) { write(); });
    } else {
        write();
    }
}

void ScriptedPeer::finishWrite() {
    bool closeAfter = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Read before the pop destroys the entry. The close then comes before pumpWrites, so the
        // next write waits for a new client.
        closeAfter = writes_.front().closeAfter;
        writes_.pop_front();
        writing_ = false;
    }
    if (closeAfter) {
        closeSocket();
    }
    changed_.notify_all();
    pumpWrites();
}

void ScriptedPeer::send(const CPacket& packet) {
    enqueue({frame(packet)});
}

void ScriptedPeer::sendRaw(Bytes bytes) {
    enqueue({std::move(bytes)});
}

// Queues one write per chunk, with the gap before each one after the first. The last size is
// ignored in favour of the rest: 10 bytes with sizes 3, 4, 2 go out as 3, 4 and 3. An empty size
// list sends nothing.
void ScriptedPeer::sendSplit(const Bytes& bytes, const std::vector<size_t>& chunkSizes,
                             std::chrono::milliseconds gap) {
    size_t offset = 0;
    for (size_t i = 0; i < chunkSizes.size() && offset < bytes.size(); ++i) {
        const bool last = i + 1 == chunkSizes.size();
        const size_t size =
            last ? bytes.size() - offset : std::min(chunkSizes[i], bytes.size() - offset);
        Bytes chunk(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                    bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
        enqueue({std::move(chunk), i == 0 ? 0ms : gap});
        offset += size;
    }
}

// Joins the frames into one write, so the client can receive several in a single read.
void ScriptedPeer::sendMany(const std::vector<CPacket>& packets) {
    Bytes all;
    for (const CPacket& packet : packets) {
        const Bytes one = frame(packet);
        all.insert(all.end(), one.begin(), one.end());
    }
    enqueue({std::move(all)});
}

// An empty write that closes afterwards, so writes queued earlier go out first.
void ScriptedPeer::closeClient() {
    enqueue({Bytes(), 0ms, true});
}

void ScriptedPeer::closeMidFrame(const CPacket& packet, size_t bytesBeforeClose) {
    Bytes bytes = frame(packet);
    // A count beyond the frame's length is cut to it, and the whole frame is then sent before the
    // close.
    bytes.resize(std::min(bytesBeforeClose, bytes.size()));
    enqueue({std::move(bytes), 0ms, true});
}

// Writes queued while no client is connected stay in the queue, so this then waits until the
// timeout.
bool ScriptedPeer::waitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return writes_.empty() && !writing_; });
}

bool ScriptedPeer::waitForClient(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return clientOpen_; });
}

int ScriptedPeer::clientsAccepted() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return accepted_;
}

bool ScriptedPeer::waitForClientGone(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Without the accepted_ check, the time before the first client would count as gone.
    return changed_.wait_for(lock, timeout, [this] { return accepted_ > 0 && !clientOpen_; });
}

std::vector<CPacket> ScriptedPeer::received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {received_.begin(), received_.end()};
}

// Looks through the recorded frames again at each wake-up, so one that arrived before the call
// also matches. The predicate runs with mutex_ held and must not call back into this object's
// locking methods.
bool ScriptedPeer::waitForPacket(const std::function<bool(const CPacket&)>& predicate,
                                 std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        for (const CPacket& packet : received_) {
            if (predicate(packet)) {
                return true;
            }
        }
        return false;
    });
}

bool ScriptedPeer::waitForPacketCount(size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Counts frames since the peer was created, across connections and including those dropped
    // from the record.
    return changed_.wait_for(lock, timeout, [&] { return receivedTotal_ >= count; });
}

bool ScriptedPeer::sawOversizedFrame() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return oversized_;
}

}  // namespace harness
