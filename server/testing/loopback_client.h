#pragma once
// The server tests' own client: a real TCP connection to 127.0.0.1 that frames and scrambles
// like the game client, with a deadline on every wait so a fault fails a test, never hangs it.
// Header-only: the tests include it; the server library does not carry it.

#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "net/frame.h"
#include "net/messages/logon_messages.h"
#include "net/opcodes.h"
#include "server/logon_proof.h"

namespace pelora::server::testing {

class LoopbackClient {
public:
    static constexpr std::chrono::seconds kWait{5};

    LoopbackClient(std::uint16_t port, const ScramblerKey& key)
        : socket_(io_), key_(key), decoder_(key) {
        socket_.connect({boost::asio::ip::make_address("127.0.0.1"), port});
    }

    void send(const CPacket& packet) { sendRaw(buildFrame(packet, key_)); }

    void sendRaw(const std::vector<std::uint8_t>& bytes) {
        boost::system::error_code ec;
        boost::asio::write(socket_, boost::asio::buffer(bytes), ec);
    }

    // The next message, or nullopt when the server closed the connection or nothing came in
    // time.
    std::optional<CPacket> receive(std::chrono::milliseconds wait = kWait) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (true) {
            CPacket packet;
            if (decoder_.next(packet) == FrameDecoder::kFrame) {
                return packet;
            }
            if (closed_ || !readSome(deadline)) {
                return std::nullopt;
            }
        }
    }

    // True when the server closes the connection in time (messages before that are skipped).
    bool waitClosed(std::chrono::milliseconds wait = kWait) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (!closed_) {
            if (!readSome(deadline) && !closed_) {
                return false;
            }
        }
        return true;
    }

    // OP_CS_LOGON; the challenge reply.
    std::optional<CPacket> startLogon(const std::string& loginId) {
        send(LogonRequest{.loginId = loginId}.packet());
        return receive();
    }

    // The whole logon as the game client does it; the OP_SC_LOGON_PROOF reply, or the
    // challenge reply when the challenge failed.
    std::optional<CPacket> logon(const std::string& loginId, const std::string& password) {
        auto challenge = startLogon(loginId);
        if (!challenge || challenge->opcode() != OP_SC_LOGON_CHALLENGE) {
            return challenge;
        }
        CPacket copy = *challenge;
        const auto reply = LogonChallengeReply::read(copy);
        if (!reply || reply->result != 0) {
            return challenge;
        }
        send(LogonProofRequest{::computeLogonProof(reply->challenge, loginId, password)}.packet());
        return receive();
    }

private:
    bool readSome(std::chrono::steady_clock::time_point deadline) {
        bool done = false;
        socket_.async_read_some(boost::asio::buffer(buffer_),
                                [&](boost::system::error_code ec, std::size_t bytes) {
                                    done = ec != boost::asio::error::operation_aborted;
                                    if (ec) {
                                        closed_ = done;
                                        return;
                                    }
                                    decoder_.feed(buffer_.data(), bytes);
                                });
        io_.restart();
        io_.run_until(deadline);
        if (!done) {
            // Out of time: cancel and let the handler run before `done` goes out of scope.
            boost::system::error_code ignored;
            socket_.cancel(ignored);
            io_.restart();
            io_.run();
        }
        return done && !closed_;
    }

    boost::asio::io_context io_;
    boost::asio::ip::tcp::socket socket_;
    ScramblerKey key_;
    FrameDecoder decoder_;
    std::array<std::uint8_t, 4096> buffer_{};
    bool closed_ = false;
};

// The logon reply as the client reads it: result 0xFF when no OP_SC_LOGON_PROOF came or it did
// not read; `wholeMessage` when it read with nothing after it.
struct LogonReplyRead : ::LogonReply {
    bool wholeMessage = false;
};

inline LogonReplyRead readLogonReply(std::optional<CPacket> message) {
    LogonReplyRead read;
    read.result = 0xFF;
    if (!message || message->opcode() != OP_SC_LOGON_PROOF) {
        return read;
    }
    if (const auto reply = ::LogonReply::read(*message)) {
        static_cast<::LogonReply&>(read) = *reply;
        read.wholeMessage = !message->hasRemaining();
    }
    return read;
}

}  // namespace pelora::server::testing
