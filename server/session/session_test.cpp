// A broadcast frame is built once and its bytes are shared by every session's queue: each peer
// must still read exactly the frame it would have been sent alone, in order with its own
// messages.

#include "server/session/session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <memory>
#include <thread>
#include <vector>

#include "server/session/send_threads.h"

namespace pelora::server {
namespace {

namespace asio = boost::asio;
using Bytes = std::vector<std::uint8_t>;

constexpr ScramblerKey kServerKey{0x1234, 0x0301, 0x00a7};
constexpr ScramblerKey kOtherKey{0x4321, 0x0107, 0x0033};

class IgnoringOwner final : public SessionOwner {
public:
    void onMessage(Session&, CPacket& packet) override { received.push_back(packet.writePos()); }
    void onClosed(Session&) override { ++closed; }
    int closed = 0;
    std::vector<std::uint32_t> received;  // the payload size of each message
};

// A server-side session and the raw client socket at its other end.
struct Peer {
    std::shared_ptr<Session> session;
    asio::ip::tcp::socket client;
};

class SessionSendTest : public ::testing::Test {
protected:
    Peer connect(const ScramblerKey& key) {
        asio::ip::tcp::socket client(io_);
        client.connect(acceptor_.local_endpoint());
        auto session =
            std::make_shared<Session>(acceptor_.accept(), owner_, ++nextId_, key, SessionLimits{});
        return Peer{std::move(session), std::move(client)};
    }

    // Runs the writes, then reads exactly `size` bytes from the peer's client side.
    Bytes readFromClient(Peer& peer, std::size_t size) {
        io_.restart();
        io_.run();
        Bytes received(size);
        asio::read(peer.client, asio::buffer(received));
        return received;
    }

    static CPacket news(std::uint16_t opcode, std::uint32_t value) {
        CPacket packet(opcode);
        packet << value << "table of five" << static_cast<std::int64_t>(-7);
        return packet;
    }

    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_{io_, {asio::ip::make_address("127.0.0.1"), 0}};
    IgnoringOwner owner_;
    std::uint64_t nextId_ = 0;
};

TEST_F(SessionSendTest, SharedFrameReachesEverySessionWithItsOwnFramesInOrder) {
    std::vector<Peer> peers;
    peers.reserve(3);
    for (int i = 0; i < 3; ++i) {
        peers.push_back(connect(kServerKey));
    }
    const CPacket broadcast = news(701, 42);
    const SharedFrame frame = shareFrame(broadcast, kServerKey);
    ASSERT_TRUE(frame.bytes);

    for (std::size_t i = 0; i < peers.size(); ++i) {
        peers[i].session->send(news(702, static_cast<std::uint32_t>(i)));
        peers[i].session->send(broadcast, frame);
        peers[i].session->send(news(703, static_cast<std::uint32_t>(i)));
    }
    // One buffer: the sessions whose first write is still going hold it in their queue.
    EXPECT_GT(frame.bytes.use_count(), 1);

    for (std::size_t i = 0; i < peers.size(); ++i) {
        Bytes expected = buildFrame(news(702, static_cast<std::uint32_t>(i)), kServerKey);
        const Bytes shared = buildFrame(broadcast, kServerKey);
        expected.insert(expected.end(), shared.begin(), shared.end());
        const Bytes after = buildFrame(news(703, static_cast<std::uint32_t>(i)), kServerKey);
        expected.insert(expected.end(), after.begin(), after.end());
        EXPECT_EQ(readFromClient(peers[i], expected.size()), expected) << "session " << i;
        EXPECT_TRUE(peers[i].session->isOpen());
    }
    EXPECT_EQ(frame.bytes.use_count(), 1) << "every queue let the shared bytes go once written";
}

// With send threads the loop thread only queues: the bytes reach each peer whole and in order,
// a close while writes are handed over ends them cleanly, and the threads end with the server.
TEST_F(SessionSendTest, SendThreadsCarryEverySessionsFramesInOrder) {
    SendThreads threads(2);
    std::vector<Peer> peers;
    peers.reserve(4);
    for (int i = 0; i < 4; ++i) {
        peers.push_back(connect(kServerKey));
        peers.back().session->useSendThread(threads.contextFor(peers.back().session->id()));
    }
    std::vector<Bytes> expected(peers.size());
    for (int round = 0; round < 50; ++round) {
        const CPacket broadcast = news(701, static_cast<std::uint32_t>(round));
        const SharedFrame frame = shareFrame(broadcast, kServerKey);
        const Bytes shared = buildFrame(broadcast, kServerKey);
        for (std::size_t i = 0; i < peers.size(); ++i) {
            const CPacket own = news(702, static_cast<std::uint32_t>(round * 10 + i));
            peers[i].session->send(own);
            peers[i].session->send(broadcast, frame);
            const Bytes ownBytes = buildFrame(own, kServerKey);
            expected[i].insert(expected[i].end(), ownBytes.begin(), ownBytes.end());
            expected[i].insert(expected[i].end(), shared.begin(), shared.end());
        }
        io_.restart();
        io_.poll();
    }
    std::vector<Bytes> received(peers.size());
    std::atomic<bool> allRead{false};
    std::thread reader([&] {
        for (std::size_t i = 0; i < peers.size(); ++i) {
            received[i].resize(expected[i].size());
            asio::read(peers[i].client, asio::buffer(received[i]));
        }
        allRead = true;
    });
    // The completions come back to this loop (and start the next writes): run it until the
    // reader has everything.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!allRead && std::chrono::steady_clock::now() < until) {
        io_.restart();
        io_.run_for(std::chrono::milliseconds(5));
    }
    reader.join();
    for (std::size_t i = 0; i < peers.size(); ++i) {
        EXPECT_EQ(received[i], expected[i]) << "session " << i;
        EXPECT_TRUE(peers[i].session->isOpen());
    }

    // A close with a write handed over: the session ends once, and nothing is left running.
    peers[0].session->send(news(703, 1));
    io_.restart();
    io_.poll();
    peers[0].session->close("test over");
    EXPECT_FALSE(peers[0].session->isOpen());
    for (int i = 0; i < 20; ++i) {
        io_.restart();
        io_.run_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(owner_.closed, 1);
    for (auto& peer : peers) {
        peer.session->close("test over");
    }
    io_.restart();
    io_.run_for(std::chrono::milliseconds(50));
}

// Bytes beyond one read (several large frames written at once, then silence) are all taken:
// the session drains the socket before it waits again.
TEST_F(SessionSendTest, EveryFrameOfABurstLargerThanOneReadArrives) {
    Peer peer = connect(kServerKey);
    peer.session->start();
    Bytes burst;
    constexpr int kFrames = 5;
    for (int i = 0; i < kFrames; ++i) {
        CPacket large(701);
        const Bytes filler(19'000 + static_cast<std::size_t>(i), static_cast<std::uint8_t>(i));
        large.append(filler.data(), static_cast<std::uint32_t>(filler.size()));
        const Bytes frame = buildFrame(large, kServerKey);
        burst.insert(burst.end(), frame.begin(), frame.end());
    }
    asio::write(peer.client, asio::buffer(burst));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (owner_.received.size() < kFrames && std::chrono::steady_clock::now() < until) {
        io_.restart();
        io_.run_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(owner_.received.size(), static_cast<std::size_t>(kFrames));
    for (int i = 0; i < kFrames; ++i) {
        EXPECT_EQ(owner_.received[static_cast<std::size_t>(i)], 19'000u + static_cast<unsigned>(i));
    }
    EXPECT_TRUE(peer.session->isOpen());
    peer.session->close("test over");
}

TEST_F(SessionSendTest, SessionOfAnotherKeyFramesTheMessageItself) {
    Peer peer = connect(kOtherKey);
    const CPacket broadcast = news(701, 9);
    const SharedFrame frame = shareFrame(broadcast, kServerKey);
    peer.session->send(broadcast, frame);

    const Bytes expected = buildFrame(broadcast, kOtherKey);
    ASSERT_NE(expected, *frame.bytes);
    EXPECT_EQ(readFromClient(peer, expected.size()), expected);
}

TEST_F(SessionSendTest, MessageTooLargeForAFrameClosesEachSessionAlone) {
    Peer first = connect(kServerKey);
    Peer second = connect(kServerKey);
    CPacket huge(701);
    const Bytes filler(kMaxFramePayload + 1, 0x5a);
    huge.append(filler.data(), static_cast<std::uint32_t>(filler.size()));
    const SharedFrame frame = shareFrame(huge, kServerKey);
    EXPECT_FALSE(frame.bytes);

    first.session->send(huge, frame);
    second.session->send(huge, frame);
    EXPECT_FALSE(first.session->isOpen());
    EXPECT_FALSE(second.session->isOpen());
    EXPECT_EQ(owner_.closed, 2);
}

TEST_F(SessionSendTest, SharedFramesCountAgainstTheQueueBound) {
    SessionLimits limits;
    limits.maxQueuedFrames = 2;
    asio::ip::tcp::socket client(io_);
    client.connect(acceptor_.local_endpoint());
    auto session = std::make_shared<Session>(acceptor_.accept(), owner_, 99, kServerKey, limits);
    const CPacket broadcast = news(701, 1);
    const SharedFrame frame = shareFrame(broadcast, kServerKey);

    // The first frame is being written (still queued), the second waits: a third is over.
    session->send(broadcast, frame);
    session->send(broadcast, frame);
    EXPECT_TRUE(session->isOpen());
    session->send(broadcast, frame);
    EXPECT_FALSE(session->isOpen());
    EXPECT_TRUE(session->closedForFault());
}

}  // namespace
}  // namespace pelora::server
