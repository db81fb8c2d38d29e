#pragma once
// CNetworkManager: the process-wide TCP client. It connects to the game server, runs every socket
// operation on a network thread of its own, frames and scrambles outgoing packets and writes them
// one at a time from a send queue, and appends received bytes to a receive ring from which the
// main thread's frame reader (CPacketHandler) takes whole frames.
//
// Failures are not returned: the error sink receives code 0 (connect or resolve failed) or
// code 1 (connection lost).
//
// Threads: all socket operations run on the network thread. The receive lock guards the ring
// (network thread appends, main thread takes), the send lock guards the send queue. No lock is
// held while calling the connect callback or the error sink.
//
// The receive side never reads more than the ring can take. When the ring is full, reading
// pauses (TCP holds the rest) until the frame reader has made room; no byte is ever dropped.

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/cq.h"
#include "net/packet.h"
#include "net/scrambler.h"

class CNetworkManager {
public:
    using Endpoint = boost::asio::ip::tcp::endpoint;
    // Resolves host and port to endpoints; empty when the name cannot be resolved.
    using Resolver =
        std::function<std::vector<Endpoint>(const std::string& host, const std::string& port)>;

    static constexpr uint32_t kReceiveBufferSize = 80000;
    static constexpr uint32_t kReceiveRingSize = 80000;
    static constexpr int kCodeConnectFailed = 0;
    static constexpr int kCodeConnectionLost = 1;

    // The singleton, created on first call.
    static CNetworkManager* GetInstance();
    // Destroys the singleton: closes the socket, stops the io service and joins the network
    // thread. The next GetInstance() makes a fresh one. Never call it from the network thread.
    static void Release();

    virtual ~CNetworkManager();
    CNetworkManager(const CNetworkManager&) = delete;
    CNetworkManager& operator=(const CNetworkManager&) = delete;

    // The scrambler constants of the edition; set before connecting.
    void setScramblerKey(const ScramblerKey& key);
    ScramblerKey scramblerKey() const;

    // Runs on the network thread once a connect succeeds; it may only send.
    void setConnectCallback(std::function<void()> callback);
    // Receives codes 0 and 1, on the network thread (resolve failures: on the caller's thread).
    void setErrorSink(std::function<void(int code)> sink);
    // Replaces the name resolution of ConnectServer (tests resolve nothing off the machine).
    void setResolverForTesting(Resolver resolver);

    // Creates a fresh, not yet opened socket.
    void InitManager();
    // Starts connecting the socket to `endpoint`; starts the network thread if there is none.
    void Connect(const Endpoint& endpoint);
    // InitManager, resolve (any family, address-configured only; this blocks), then Connect to
    // the first endpoint. An unresolvable name reports code 0.
    void ConnectServer(const std::string& host, const std::string& port);

    // True from the start of a connect attempt until the connection is closed.
    bool IsConnecting() const { return open_.load(); }
    // True once a connect has succeeded (stays true after a close).
    bool IsConnected() const { return connected_.load(); }

    // Logs "SendPacket : %d" and queues the packet's frame. Thread-safe.
    virtual void SendPacket(CPacket& packet);
    virtual void DispatchPacket(CPacket&) {}
    virtual void OnBadOpcode(unsigned short) {}

    // Frames and queues a packet (resend false), or writes the frame already at the front of the
    // queue (resend true: only from the write completion, which holds the send lock). A payload
    // above the frame limit is not sent.
    void PostSend(bool resend, int32_t length, uint16_t opcode, const uint8_t* data);

    // Closes the connection (no notice) and empties the receive ring. Safe from any thread.
    void Close();

    // Receive ring, each call atomic under the receive lock. Peek/Recv/Remove of more than
    // GetRecvSize() bytes do nothing and return false.
    uint32_t GetRecvSize() const;
    bool Peek(uint32_t len, uint8_t* dst) const;
    bool Recv(uint32_t len, uint8_t* dst);
    bool Remove(uint32_t len);
    void resetRecvQueue();

    // The frame reader found a frame the protocol forbids (a payload above the limit): the
    // stream cannot be trusted any more. Closes and reports code 1.
    void OnProtocolViolation();

    bool Encrypt(const uint8_t* in, uint8_t* out, int len) const;
    bool Decrypt(const uint8_t* in, uint8_t* out, int len) const;

private:
    CNetworkManager();

    using Socket = boost::asio::ip::tcp::socket;
    using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

    void startNetworkThread();
    void handle_connect(const boost::system::error_code& error);
    void PostReceive();
    void handle_receive(const boost::system::error_code& error, size_t bytes);
    void handle_write(const boost::system::error_code& error, size_t bytes);
    void startFrontWrite();
    void writeFrontLocked();
    void resumeReceive();
    void afterRingConsumed();
    // Marks the connection closed; true for the one caller that actually closed it.
    bool markClosed();
    void closeSocketOnNetworkThread();
    void report(int code);
    std::vector<Endpoint> resolve(const std::string& host, const std::string& port);

    static std::unique_ptr<CNetworkManager> m_singleton;
    static std::mutex s_singletonMutex;

    boost::asio::io_context io_;
    std::unique_ptr<Socket> socket_;  // touched only on the network thread once it runs
    std::thread networkThread_;
    std::unique_ptr<uint8_t[]> receiveBuffer_;

    mutable std::mutex sendMutex_;
    std::deque<std::vector<uint8_t>> sendQueue_;

    mutable std::mutex recvMutex_;
    CCQ ring_;
    bool receivePaused_ = false;           // guarded by recvMutex_
    std::optional<WorkGuard> pausedWork_;  // network thread only: keeps run() alive while paused
    // Network thread only. Held from the connect attempt until the socket is closed, so the io
    // service keeps running while the connection is open: a close or a code posted to it from
    // another thread always gets carried out.
    std::optional<WorkGuard> connectionWork_;

    std::atomic<bool> open_{false};
    std::atomic<bool> connected_{false};

    mutable std::mutex settingsMutex_;
    ScramblerKey key_{0, 0, 0};
    std::function<void()> connectCallback_;
    std::function<void(int)> errorSink_;
    Resolver resolver_;
};
