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
        CPacket logon(OP_CS_LOGON);
        logon << loginId;
        logon.append<std::int32_t>(1);
        logon.append<std::int32_t>(0);
        send(logon);
        return receive();
    }

    // The whole logon as the game client does it; the OP_SC_LOGON_PROOF reply, or the
    // challenge reply when the challenge failed.
    std::optional<CPacket> logon(const std::string& loginId, const std::string& password) {
        auto challenge = startLogon(loginId);
        if (!challenge || challenge->opcode() != OP_SC_LOGON_CHALLENGE) {
            return challenge;
        }
        if (challenge->read<std::uint8_t>() != 0) {
            return challenge;
        }
        LogonChallenge bytes{};
        challenge->read(bytes.data(), 4);
        const LogonProof proof = computeLogonProof(bytes, makeLogonSecret(loginId, password));
        CPacket answer(OP_CS_LOGON_PROOF);
        answer.append(proof.data(), static_cast<std::uint32_t>(proof.size()));
        send(answer);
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

// The fields of OP_SC_LOGON_PROOF, in order.
struct LogonReply {
    std::uint8_t result = 0xFF;
    std::string nickname;
    std::int64_t money = 0;
    std::uint8_t roomPasswordRestriction = 0;
    std::int64_t safeBalance = 0;
    std::int32_t premiumLevel = 0;
    std::uint32_t userId = 0;
    std::int32_t spare = 0;
    std::int64_t freeRefillLimit = 0;
    bool wholeMessage = false;  // every field present and nothing after them
};

// Result 0xFF when no OP_SC_LOGON_PROOF came.
inline LogonReply readLogonReply(std::optional<CPacket> message) {
    LogonReply reply;
    if (!message || message->opcode() != OP_SC_LOGON_PROOF) {
        return reply;
    }
    CPacket& packet = *message;
    try {
        packet >> reply.result >> reply.nickname >> reply.money >> reply.roomPasswordRestriction >>
            reply.safeBalance >> reply.premiumLevel >> reply.userId >> reply.spare >>
            reply.freeRefillLimit;
        reply.wholeMessage = !packet.hasRemaining();
    } catch (const CPacketException&) {
        reply.wholeMessage = false;
    }
    return reply;
}

}  // namespace pelora::server::testing
