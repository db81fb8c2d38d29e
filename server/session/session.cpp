#include "server/session/session.h"

#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include "engine/base/log.h"
#include "net/wire_trace.h"

namespace pelora::server {

namespace asio = boost::asio;

namespace {

std::string describePeer(const asio::ip::tcp::socket& socket) {
    boost::system::error_code ec;
    const auto endpoint = socket.remote_endpoint(ec);
    if (ec) {
        return "unknown peer";
    }
    return endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
}

std::string describeAddress(const asio::ip::tcp::socket& socket) {
    boost::system::error_code ec;
    const auto endpoint = socket.remote_endpoint(ec);
    return ec ? std::string() : endpoint.address().to_string();
}

// What the count of suppressed lines of each kind is called in the log.
const char* suppressedName(SessionLogKind kind) {
    switch (kind) {
        case SessionLogKind::kUnservedOpcode:
            return "unserved opcodes";
        case SessionLogKind::kWrongPhase:
            return "requests refused for the phase";
        case SessionLogKind::kRefusedRequest:
            return "refused logon or sign-up steps";
        case SessionLogKind::kRefusedLobbyRequest:
            return "refused lobby requests";
        case SessionLogKind::kRefusedEconomyRequest:
            return "refused money requests";
        case SessionLogKind::kCount:
            break;
    }
    return "lines";
}

}  // namespace

Session::Session(asio::ip::tcp::socket socket, SessionOwner& owner, std::uint64_t id,
                 const ScramblerKey& key, const SessionLimits& limits, const Clock& clock)
    : socket_(std::move(socket)),
      owner_(owner),
      id_(id),
      key_(key),
      limits_(limits),
      clock_(clock),
      address_(describeAddress(socket_)),
      peer_(describePeer(socket_)),
      decoder_(key),
      unauthenticatedSince_(clock.monotonicTime()),
      lastMessageAt_(unauthenticatedSince_) {
    logThrottles_.fill(LogThrottle(limits_.logLimit));
}

void Session::start() {
    boost::system::error_code ignored;
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
    socket_.non_blocking(true, ignored);
    readMore();
}

void Session::useSendThread(asio::io_context& sendThread) {
    boost::system::error_code ec;
    const auto local = socket_.local_endpoint(ec);
    if (ec) {
        return;
    }
    writer_ = std::make_shared<SocketWriter>(sendThread, local.protocol(), socket_.native_handle());
    sendThread_ = &sendThread;
}

// A session waits for its peer's bytes without a buffer of its own: the bytes are read, once
// they are there, into one buffer of the loop thread and go straight to the frame decoder, so
// ten thousand idle sessions do not hold ten thousand read buffers.
void Session::readMore() {
    if (closing_ || closed_) {
        return;
    }
    socket_.async_wait(asio::ip::tcp::socket::wait_read,
                       [self = shared_from_this()](boost::system::error_code ec) {
                           if (ec) {
                               self->close("read failed");
                               return;
                           }
                           self->readReady();
                       });
}

// Reads until a read comes back short: the socket was empty then, so the next bytes to arrive
// wake the wait again (the loop's poller reports arrivals, not what is left unread).
void Session::readReady() {
    static thread_local std::array<std::uint8_t, 16384> buffer;
    while (!closing_ && !closed_) {
        boost::system::error_code ec;
        const std::size_t bytes = socket_.read_some(asio::buffer(buffer), ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again) {
            break;
        }
        if (ec) {
            close(ec == asio::error::eof ? "peer closed" : "read failed");
            return;
        }
        onRead(buffer.data(), bytes);
        if (bytes < buffer.size()) {
            break;
        }
    }
    readMore();
}

void Session::onRead(const std::uint8_t* data, std::size_t bytes) {
    decoder_.feed(data, bytes);
    const std::size_t bufferedBefore = decoder_.buffered();
    dispatchFrames();
    // Fewer bytes left than were there means at least one frame came whole.
    notePartialFrame(clock_.monotonicTime(), decoder_.buffered() < bufferedBefore);
}

void Session::dispatchFrames() {
    // One packet, refilled in place by the decoder, serves every frame of this read.
    CPacket packet;
    while (!closing_ && !closed_) {
        const auto result = decoder_.next(packet);
        if (result == FrameDecoder::kNeedMore) {
            return;
        }
        if (result == FrameDecoder::kTooLarge) {
            closeForFault("frame above the size limit");
            return;
        }
        traceWire(WireDirection::kReceived, packet);
        lastMessageAt_ = clock_.monotonicTime();
        try {
            owner_.onMessage(*this, packet);
        } catch (const CPacketException&) {
            engine::log("session %llu: opcode %u malformed (short or out of bounds)",
                        static_cast<unsigned long long>(id_), packet.opcode());
            closeForFault("malformed message");
            return;
        }
        notePhase(lastMessageAt_);
    }
}

// The logon deadline runs from the connection, and again from the end of a logon (a new logon
// on the same connection, a kick), so a session cannot sit unproven for longer than it.
void Session::notePhase(TimePoint now) {
    const bool loggedIn = state_.phase == LogonPhase::kLoggedIn;
    if (loggedIn_ && !loggedIn) {
        unauthenticatedSince_ = now;
    }
    loggedIn_ = loggedIn;
}

void Session::notePartialFrame(TimePoint now, bool framesTaken) {
    if (decoder_.buffered() == 0) {
        partialFrameSince_.reset();
    } else if (framesTaken || !partialFrameSince_) {
        partialFrameSince_ = now;  // the bytes left over begin a new frame
    }
}

const char* Session::deadlinePassed(TimePoint now) const {
    if (partialFrameSince_ && now - *partialFrameSince_ >= limits_.partialFrameDeadline) {
        return "partial frame not completed in time";
    }
    if (!loggedIn_ && now - unauthenticatedSince_ >= limits_.logonDeadline) {
        return "no logon in time";
    }
    if (loggedIn_ && now - lastMessageAt_ >= limits_.idleTimeout) {
        return "idle";
    }
    return nullptr;
}

void Session::checkDeadlines() {
    if (closed_) {
        return;
    }
    const TimePoint now = clock_.monotonicTime();
    notePhase(now);
    if (const char* reason = deadlinePassed(now)) {
        timedOut_ = true;
        close(reason);
        return;
    }
    for (std::size_t kind = 0; kind < logThrottles_.size(); ++kind) {
        if (const auto suppressed = logThrottles_[kind].takeSuppressedIfOver(now)) {
            logSuppressed(static_cast<SessionLogKind>(kind), suppressed);
        }
    }
}

bool Session::admitLog(SessionLogKind kind) {
    auto& throttle = logThrottles_.at(static_cast<std::size_t>(kind));
    const TimePoint now = clock_.monotonicTime();
    if (const auto suppressed = throttle.takeSuppressedIfOver(now)) {
        logSuppressed(kind, suppressed);
    }
    return throttle.admit(now);
}

void Session::logSuppressed(SessionLogKind kind, std::uint64_t count) const {
    engine::log("session %llu: %llu more %s not logged", static_cast<unsigned long long>(id_),
                static_cast<unsigned long long>(count), suppressedName(kind));
}

void Session::reportSuppressedLogs() {
    for (std::size_t kind = 0; kind < logThrottles_.size(); ++kind) {
        if (const auto suppressed = logThrottles_[kind].takeSuppressed()) {
            logSuppressed(static_cast<SessionLogKind>(kind), suppressed);
        }
    }
}

void Session::send(const CPacket& packet) {
    if (closed_) {
        return;
    }
    traceWire(WireDirection::kSent, packet);
    std::vector<std::uint8_t> frame;
    try {
        frame = buildFrame(packet, key_);
    } catch (const CPacketException&) {
        engine::log("session %llu: reply %u too large for a frame",
                    static_cast<unsigned long long>(id_), packet.opcode());
        close("reply too large");
        return;
    }
    enqueue(std::move(frame), nullptr);
}

void Session::send(const CPacket& packet, const SharedFrame& frame) {
    if (closed_) {
        return;
    }
    if (!frame.bytes || !sameKey(frame.key, key_)) {
        send(packet);
        return;
    }
    traceWire(WireDirection::kSent, packet);
    enqueue({}, frame.bytes);
}

void Session::enqueue(std::vector<std::uint8_t> own,
                      std::shared_ptr<const std::vector<std::uint8_t>> shared) {
    QueuedFrame queued{std::move(own), std::move(shared)};
    const std::size_t size = queued.bytes().size();
    if (sendQueue_.size() + 1 > limits_.maxQueuedFrames ||
        queuedBytes_ + size > limits_.maxQueuedBytes) {
        closeForFault("send queue full");
        return;
    }
    queuedBytes_ += size;
    sendQueue_.push_back(std::move(queued));
    writeAtTurnEnd();
}

// The write starts once the handlers already due have run, so everything this turn queues
// for the peer (a bet's news and the next turn's, a lobby's burst) leaves in one system call,
// after the turn's movements are committed.
void Session::writeAtTurnEnd() {
    if (writing_ || writeScheduled_ || closed_) {
        return;
    }
    writeScheduled_ = true;
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
        self->writeScheduled_ = false;
        self->writeNext();
    });
}

// Everything queued goes out in one write (up to a bound), so a burst of news costs one system
// call and one completion, not one per message.
void Session::writeNext() {
    if (writing_ || closed_) {
        return;
    }
    if (sendQueue_.empty()) {
        if (closing_) {
            close(closeReason_);
        }
        return;
    }
    if (!owner_.readyToSend() || closed_) {
        return;
    }
    constexpr std::size_t kMaxFramesPerWrite = 64;
    const std::size_t count = std::min(sendQueue_.size(), kMaxFramesPerWrite);
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        bytes += sendQueue_[i].bytes().size();
    }
    writing_ = true;
    if (writer_) {
        writeOnSendThread(count, bytes);
        return;
    }
    std::vector<asio::const_buffer> buffers;
    buffers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        buffers.emplace_back(asio::buffer(sendQueue_[i].bytes()));
    }
    asio::async_write(
        socket_, buffers,
        [self = shared_from_this(), count, bytes](boost::system::error_code ec, std::size_t) {
            self->onWritten(ec, count, bytes);
        });
}

// The frames become shared, immutable bytes the send thread holds until the kernel has them;
// the queue and its counts stay this thread's alone, settled when the completion comes back.
void Session::writeOnSendThread(std::size_t count, std::size_t bytes) {
    std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> frames;
    frames.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        QueuedFrame& queued = sendQueue_[i];
        if (!queued.shared) {
            queued.shared =
                std::make_shared<const std::vector<std::uint8_t>>(std::move(queued.own));
            queued.own = {};
        }
        frames.push_back(queued.shared);
    }
    // The session travels with the write and comes back with its completion: moved from hand
    // to hand, its last reference drops on this thread, never on the send thread, and a
    // completion that never runs (a loop that stopped) still lets it go.
    asio::post(
        *sendThread_, [writer = writer_, frames = std::move(frames), self = shared_from_this(),
                       home = socket_.get_executor(), count, bytes]() mutable {
            std::vector<asio::const_buffer> buffers;
            buffers.reserve(frames.size());
            for (const auto& frame : frames) {
                buffers.emplace_back(asio::buffer(*frame));
            }
            asio::async_write(writer->socket(), buffers,
                              [frames = std::move(frames), self = std::move(self), home, count,
                               bytes](boost::system::error_code ec, std::size_t) mutable {
                                  asio::post(home, [self = std::move(self), ec, count, bytes] {
                                      self->onWritten(ec, count, bytes);
                                  });
                              });
        });
}

void Session::onWritten(const boost::system::error_code& ec, std::size_t count, std::size_t bytes) {
    writing_ = false;
    if (closed_) {
        return;
    }
    if (ec) {
        close("write failed");
        return;
    }
    queuedBytes_ -= bytes;
    sendQueue_.erase(sendQueue_.begin(), sendQueue_.begin() + static_cast<std::ptrdiff_t>(count));
    writeNext();
}

void Session::closeAfterFlush(const char* reason) {
    if (closing_ || closed_) {
        return;
    }
    closing_ = true;
    closeReason_ = reason;
    writeNext();
}

void Session::closeForFault(const char* reason) {
    if (!closed_) {
        faulted_ = true;
    }
    close(reason);
}

void Session::close(const char* reason) {
    if (closed_) {
        return;
    }
    closed_ = true;
    closing_ = true;
    boost::system::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    if (writer_) {
        // The send thread lets the descriptor go first (ending a write in flight); then it is
        // closed here, so its number is never reused under that thread.
        socket_.cancel(ignored);
        asio::post(*sendThread_, [writer = std::move(writer_), self = shared_from_this(),
                                  home = socket_.get_executor()]() mutable {
            writer.reset();
            asio::post(home, [self = std::move(self)] {
                boost::system::error_code closing;
                self->socket_.close(closing);
            });
        });
    } else {
        socket_.close(ignored);
    }
    reportSuppressedLogs();
    engine::log("session %llu: closed (%s)", static_cast<unsigned long long>(id_), reason);
    owner_.onClosed(*this);
}

}  // namespace pelora::server
