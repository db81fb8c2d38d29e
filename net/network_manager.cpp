#include "net/network_manager.h"

#include <algorithm>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "engine/base/log.h"
#include "net/frame.h"
#include "net/wire_trace.h"

namespace asio = boost::asio;
using boost::system::error_code;

std::unique_ptr<CNetworkManager> CNetworkManager::m_singleton;
std::mutex CNetworkManager::s_singletonMutex;

CNetworkManager* CNetworkManager::GetInstance() {
    std::lock_guard<std::mutex> lock(s_singletonMutex);
    if (!m_singleton) {
        m_singleton.reset(new CNetworkManager());
    }
    return m_singleton.get();
}

void CNetworkManager::Release() {
    std::unique_ptr<CNetworkManager> doomed;
    {
        std::lock_guard<std::mutex> lock(s_singletonMutex);
        doomed = std::move(m_singleton);
    }
    // Destroyed outside the lock: joining the network thread may take a moment.
}

CNetworkManager::CNetworkManager()
    : receiveBuffer_(std::make_unique<uint8_t[]>(kReceiveBufferSize)) {
    ring_.Reserve(kReceiveRingSize);
}

CNetworkManager::~CNetworkManager() {
    open_ = false;
    io_.stop();
    if (networkThread_.joinable()) {
        networkThread_.join();
    }
    // The network thread is gone: what it owned can be torn down here.
    pausedWork_.reset();
    connectionWork_.reset();
    if (socket_) {
        error_code ignored;
        socket_->close(ignored);
        socket_.reset();
    }
    std::lock_guard<std::mutex> lock(sendMutex_);
    sendQueue_.clear();
}

void CNetworkManager::setScramblerKey(const ScramblerKey& key) {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    key_ = key;
}

ScramblerKey CNetworkManager::scramblerKey() const {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    return key_;
}

void CNetworkManager::setConnectCallback(std::function<void()> callback) {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    connectCallback_ = std::move(callback);
}

void CNetworkManager::setErrorSink(std::function<void(int code)> sink) {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    errorSink_ = std::move(sink);
}

void CNetworkManager::setResolverForTesting(Resolver resolver) {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    resolver_ = std::move(resolver);
}

void CNetworkManager::report(int code) {
    std::function<void(int)> sink;
    {
        std::lock_guard<std::mutex> lock(settingsMutex_);
        sink = errorSink_;
    }
    if (sink) {
        sink(code);
    } else {
        engine::log("network: code %d and no one to tell", code);
    }
}

// ---- connection set-up -------------------------------------------------------------------

void CNetworkManager::InitManager() {
    // The socket belongs to the network thread; it is made there, in order with everything
    // else posted to it.
    asio::post(io_, [this] { socket_ = std::make_unique<Socket>(io_); });
}

void CNetworkManager::Connect(const Endpoint& endpoint) {
    open_ = true;
    asio::post(io_, [this, endpoint] {
        if (!socket_) {
            socket_ = std::make_unique<Socket>(io_);
        }
        connectionWork_.emplace(io_.get_executor());
        socket_->async_connect(endpoint,
                               [this](const error_code& error) { handle_connect(error); });
    });
    startNetworkThread();
}

void CNetworkManager::startNetworkThread() {
    if (networkThread_.joinable()) {
        if (!io_.stopped()) {
            return;
        }
        // The io service ran out of work (a connection came and went); start it afresh.
        networkThread_.join();
        io_.restart();
    }
    networkThread_ = std::thread([this] { io_.run(); });
}

std::vector<CNetworkManager::Endpoint> CNetworkManager::resolve(const std::string& host,
                                                                const std::string& port) {
    Resolver custom;
    {
        std::lock_guard<std::mutex> lock(settingsMutex_);
        custom = resolver_;
    }
    if (custom) {
        return custom(host, port);
    }
    std::vector<Endpoint> endpoints;
    asio::ip::tcp::resolver resolver(io_);
    error_code error;
    const auto results =
        resolver.resolve(host, port, asio::ip::tcp::resolver::address_configured, error);
    if (error) {
        engine::log("network: cannot resolve %s:%s (%s)", host.c_str(), port.c_str(),
                    error.message().c_str());
        return endpoints;
    }
    for (const auto& entry : results) {
        endpoints.push_back(entry.endpoint());
    }
    return endpoints;
}

void CNetworkManager::ConnectServer(const std::string& host, const std::string& port) {
    InitManager();
    const std::vector<Endpoint> endpoints = resolve(host, port);
    if (endpoints.empty()) {
        report(kCodeConnectFailed);
        return;
    }
    Connect(endpoints.front());
}

void CNetworkManager::handle_connect(const error_code& error) {
    if (!open_) {
        return;  // closed while the connect was pending
    }
    if (error) {
        // The socket stays as it is; nothing more is started on it.
        engine::log("network: connect failed (%s)", error.message().c_str());
        report(kCodeConnectFailed);
        return;
    }
    connected_ = true;
    std::function<void()> callback;
    {
        std::lock_guard<std::mutex> lock(settingsMutex_);
        callback = connectCallback_;
    }
    if (callback) {
        callback();
    }
    PostReceive();
}

// ---- receive -----------------------------------------------------------------------------

void CNetworkManager::PostReceive() {
    if (!open_ || !socket_) {
        return;
    }
    uint32_t room = 0;
    {
        std::lock_guard<std::mutex> lock(recvMutex_);
        room = ring_.freeSpace();
        if (room == 0) {
            // The frame reader will make room and post resumeReceive(); until then TCP keeps
            // the rest of what the server sends.
            receivePaused_ = true;
        }
    }
    if (room == 0) {
        pausedWork_.emplace(io_.get_executor());  // no read pending: keep run() alive
        return;
    }
    // Free space only grows until this read completes (the main thread only takes bytes out),
    // so whatever arrives fits.
    const uint32_t want = std::min(room, kReceiveBufferSize);
    socket_->async_read_some(
        asio::buffer(receiveBuffer_.get(), want),
        [this](const error_code& error, size_t bytes) { handle_receive(error, bytes); });
}

void CNetworkManager::handle_receive(const error_code& error, size_t bytes) {
    if (!open_) {
        return;  // we closed it ourselves: nothing to report, nothing to keep
    }
    if (error) {
        if (markClosed()) {
            engine::log("network: connection lost (%s)", error.message().c_str());
            report(kCodeConnectionLost);
            closeSocketOnNetworkThread();
            resetRecvQueue();
        }
        return;
    }
    bool stored = false;
    {
        std::lock_guard<std::mutex> lock(recvMutex_);
        // Checked again under the lock: a close on another thread (which empties the ring under
        // this lock) may have come since the check above, and nothing of a stream we dropped
        // may reach the frame reader.
        if (!open_) {
            return;
        }
        stored = ring_.Enqueue(static_cast<uint32_t>(bytes), receiveBuffer_.get());
    }
    if (!stored) {
        // Reads never ask for more than the ring's free space, so this means the ring was
        // changed behind the reader's back; the stream is no longer whole.
        if (markClosed()) {
            engine::log("network: receive ring refused %zu bytes", bytes);
            report(kCodeConnectionLost);
            closeSocketOnNetworkThread();
            resetRecvQueue();
        }
        return;
    }
    PostReceive();
}

void CNetworkManager::resumeReceive() {
    pausedWork_.reset();
    PostReceive();
}

// Called with the receive lock held, after bytes left the ring.
void CNetworkManager::afterRingConsumed() {
    if (receivePaused_ && ring_.freeSpace() > 0) {
        receivePaused_ = false;
        asio::post(io_, [this] { resumeReceive(); });
    }
}

uint32_t CNetworkManager::GetRecvSize() const {
    std::lock_guard<std::mutex> lock(recvMutex_);
    return ring_.count();
}

bool CNetworkManager::Peek(uint32_t len, uint8_t* dst) const {
    std::lock_guard<std::mutex> lock(recvMutex_);
    return ring_.Peek(len, dst);
}

bool CNetworkManager::Recv(uint32_t len, uint8_t* dst) {
    std::lock_guard<std::mutex> lock(recvMutex_);
    const bool ok = ring_.Dequeue(len, dst);
    afterRingConsumed();
    return ok;
}

bool CNetworkManager::Remove(uint32_t len) {
    std::lock_guard<std::mutex> lock(recvMutex_);
    const bool ok = ring_.Dequeue(len);
    afterRingConsumed();
    return ok;
}

void CNetworkManager::resetRecvQueue() {
    std::lock_guard<std::mutex> lock(recvMutex_);
    ring_.Reset();
    afterRingConsumed();
}

// ---- send --------------------------------------------------------------------------------

void CNetworkManager::SendPacket(CPacket& packet) {
    engine::log("SendPacket : %d", packet.opcode());
    traceWire(WireDirection::kSent, packet);
    PostSend(false, static_cast<int32_t>(packet.writePos()), packet.opcode(), packet.payload());
}

void CNetworkManager::PostSend(bool resend, int32_t length, uint16_t opcode, const uint8_t* data) {
    if (resend) {
        writeFrontLocked();  // the write completion holds the send lock
        return;
    }
    if (length < 0 || static_cast<size_t>(length) > kMaxFramePayload ||
        (length > 0 && data == nullptr)) {
        engine::log("network: frame %d of %d bytes not sent (limit %zu)", opcode, length,
                    kMaxFramePayload);
        return;
    }
    std::vector<uint8_t> frame(kFrameHeaderSize + static_cast<size_t>(length));
    writeFrameHeader({static_cast<uint16_t>(length), opcode}, frame.data());
    if (length > 0) {
        scramble(scramblerKey(), data, frame.data() + kFrameHeaderSize,
                 static_cast<size_t>(length));
    }
    {
        std::lock_guard<std::mutex> lock(sendMutex_);
        sendQueue_.push_back(std::move(frame));
        if (sendQueue_.size() > 1) {
            return;  // a write is in flight; this frame goes when its turn comes
        }
        if (!open_) {
            sendQueue_.clear();  // the connection is gone
            return;
        }
    }
    // The queue went from idle to busy: start its write on the network thread (in place when
    // this is the network thread, as in the connect callback).
    asio::dispatch(io_, [this] { startFrontWrite(); });
}

void CNetworkManager::startFrontWrite() {
    std::lock_guard<std::mutex> lock(sendMutex_);
    writeFrontLocked();
}

// Network thread, send lock held. Starting an asynchronous write does not block.
void CNetworkManager::writeFrontLocked() {
    if (sendQueue_.empty()) {
        return;
    }
    if (!open_ || !socket_) {
        sendQueue_.clear();
        return;
    }
    const std::vector<uint8_t>& front = sendQueue_.front();
    asio::async_write(*socket_, asio::buffer(front), [this](const error_code& error, size_t bytes) {
        handle_write(error, bytes);
    });
}

void CNetworkManager::handle_write(const error_code&, size_t) {
    // The error is not examined: a failed write surfaces as a receive error, and the queue
    // keeps draining meanwhile.
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (!sendQueue_.empty()) {
        sendQueue_.pop_front();
    }
    if (!sendQueue_.empty()) {
        const FrameHeader header = parseFrameHeader(sendQueue_.front().data());
        PostSend(true, header.length, header.opcode, sendQueue_.front().data());
    }
}

// ---- close -------------------------------------------------------------------------------

bool CNetworkManager::markClosed() {
    return open_.exchange(false);
}

void CNetworkManager::closeSocketOnNetworkThread() {
    if (socket_) {
        error_code ignored;
        socket_->close(ignored);
        socket_.reset();
    }
    connectionWork_.reset();  // the io service may now run out of work and end the thread
}

void CNetworkManager::Close() {
    if (!markClosed()) {
        resetRecvQueue();
        return;
    }
    resetRecvQueue();
    asio::dispatch(io_, [this] { closeSocketOnNetworkThread(); });
}

void CNetworkManager::OnProtocolViolation() {
    if (!markClosed()) {
        resetRecvQueue();  // already closed: just never hand on what is left of the stream
        return;
    }
    resetRecvQueue();
    asio::post(io_, [this] {
        closeSocketOnNetworkThread();
        report(kCodeConnectionLost);
    });
}

bool CNetworkManager::Encrypt(const uint8_t* in, uint8_t* out, int len) const {
    if (in == nullptr || out == nullptr || len <= 0) {
        return false;
    }
    scramble(scramblerKey(), in, out, static_cast<size_t>(len));
    return true;
}

bool CNetworkManager::Decrypt(const uint8_t* in, uint8_t* out, int len) const {
    if (in == nullptr || out == nullptr || len <= 0) {
        return false;
    }
    unscramble(scramblerKey(), in, out, static_cast<size_t>(len));
    return true;
}
