/*
 * Runs a one-client server on its own thread: run() accepts, reads and decodes, and appends
 * packets to a list that the test thread reads through copies or waits on. The mutex guards the
 * packet list and the connected flag, and the condition variable wakes waiters after either
 * changes. The destructor has to unblock that thread, whether it is accepting or reading, before
 * it can join it.
 */
#pragma once
// A game-server stand-in for the main controller's tests: listens on 127.0.0.1 (a free port),
// accepts one client, and keeps every frame the client sends, unscrambled. Header-only and
// used by tests only.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "net/frame.h"
#include "net/packet.h"
#include "net/scrambler.h"

class LoopbackPeer {
public:
    explicit LoopbackPeer(const ScramblerKey& key)
        : key_(key),
          acceptor_(io_,
                    boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0)),
          socket_(io_) {
        // Started in the body, not the initialiser list: run() uses the mutex and the packet list,
        // which are declared after thread_ and must exist first.
        thread_ = std::thread([this] { run(); });
    }

    ~LoopbackPeer() {
        boost::system::error_code ignored;
        // A zero timeout makes this a plain check of the flag.
        if (!waitConnected(std::chrono::milliseconds(0))) {
            // Wake the blocking accept with a connection of our own.
            boost::asio::ip::tcp::socket poke(io_);
            poke.connect({boost::asio::ip::make_address("127.0.0.1"), port()}, ignored);
            // Wait until the accept has finished with socket_ before shutting it down.
            waitConnected();
        }
        // The shutdown makes a blocked read_some return with an error, so run() leaves its loop
        // and the join can finish.
        socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        thread_.join();
    }

    // The acceptor binds to port 0, so the system's choice is read back from the bound endpoint.
    unsigned short port() const { return acceptor_.local_endpoint().port(); }

    // Every packet received so far, in order.
    std::vector<CPacket> received() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return packets_;
    }

    std::vector<uint16_t> receivedOpcodes() const {
        std::vector<uint16_t> opcodes;
        for (const CPacket& packet : received()) {
            opcodes.push_back(packet.opcode());
        }
        return opcodes;
    }

    // Waits (bounded) until `count` packets have arrived.
    bool waitForCount(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return packets_.size() >= count; });
    }

    bool waitConnected(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return connected_; });
    }

    // waitForCount then counts from zero again: after three packets and a clear(), waitForCount(1)
    // waits for the fourth.
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        packets_.clear();
    }

    // Call after waitConnected() has returned true, since socket_ has no client before that. A
    // write error is dropped.
    void send(const CPacket& packet) {
        const std::vector<uint8_t> frame = buildFrame(packet, key_);
        boost::system::error_code error;
        boost::asio::write(socket_, boost::asio::buffer(frame), error);
    }

private:
    void run() {
        boost::system::error_code error;
        acceptor_.accept(socket_, error);
        if (error) {
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            connected_ = true;
        }
        changed_.notify_all();
        FrameDecoder decoder(key_);
        uint8_t buffer[4096];
        for (;;) {
            const size_t n = socket_.read_some(boost::asio::buffer(buffer), error);
            if (error) {
                break;
            }
            decoder.feed(buffer, n);
            CPacket packet;
            // One read can bring several frames, so drain them all; the decoder outlives each
            // read, as a frame may also be split between two.
            while (decoder.next(packet) == FrameDecoder::kFrame) {
                std::lock_guard<std::mutex> lock(mutex_);
                packets_.push_back(packet);
                packet = CPacket();
            }
            changed_.notify_all();
        }
    }

    ScramblerKey key_;
    // Declared before the acceptor and the socket, which are built on it and must be destroyed
    // first.
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::ip::tcp::socket socket_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<CPacket> packets_;
    bool connected_ = false;
};
