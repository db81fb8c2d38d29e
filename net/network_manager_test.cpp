// The connection manager and the frame reader against a real loopback peer.
#include "net/network_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "net/edition_settings.h"
#include "net/frame.h"
#include "net/opcodes.h"
#include "net/packet_handler.h"
#include "tests/harness/frame_pump.h"
#include "tests/harness/scripted_peer.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using harness::pumpUntil;
using harness::ScriptedPeer;

constexpr int kFrames = 5000;  // bound of display frames for any wait below

// The fixture hands this one result to both the manager and the scripted peer, so the two ends
// scramble frames with the same key.
ScramblerKey editionKey() {
    const auto settings = loadEditionSettings(PELORA_RESOURCE_DIR "/editions.json", 4);
    return settings ? settings->scrambler : ScramblerKey{0, 0, 0};
}

// Keeps a copy of each dispatched packet in arrival order, so a test can check what came out of
// ProcessPacket after the packet it was called with has been refilled.
class RecordingReader : public CPacketHandler {
public:
    void DispatchPacket(CPacket& packet) override { packets.push_back(packet); }
    std::vector<CPacket> packets;
};

// Collects error codes under a lock, so the sink may be called on another thread than the test's.
// Codes stay in order and repeats are kept, which lets a test tell one notice from two.
class ErrorCodes {
public:
    void add(int code) {
        std::lock_guard<std::mutex> lock(mutex_);
        codes_.push_back(code);
    }
    std::vector<int> get() const {
        // The copy is made while the lock is held, so the caller can compare it freely while
        // further codes arrive.
        std::lock_guard<std::mutex> lock(mutex_);
        return codes_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<int> codes_;
};

// Builds a payload that can be rebuilt later for comparison: the sequence as four little-endian
// bytes, then `filler` copies of its low byte. Sequence 258 with filler 3 gives 02 01 00 00 02 02
// 02. With filler 0 the append does nothing and four bytes remain.
CPacket numbered(uint16_t opcode, uint32_t sequence, size_t filler) {
    CPacket packet(opcode);
    packet << sequence;
    const Bytes bytes(filler, static_cast<uint8_t>(sequence));
    packet.append(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return packet;
}

Bytes payloadOf(const CPacket& packet) {
    // The write position is the payload's length, so a packet without fields gives an empty range.
    return Bytes(packet.payload(), packet.payload() + packet.writePos());
}

class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The manager is a singleton, so an instance left by an earlier test is dropped before
        // this one sets its key and sink.
        CNetworkManager::Release();
        key_ = editionKey();
        net_ = CNetworkManager::GetInstance();
        net_->setScramblerKey(key_);
        net_->setErrorSink([this](int code) { codes_.add(code); });
        peer_ = std::make_unique<ScriptedPeer>(key_);
    }

    void TearDown() override {
        // The manager goes first, while the peer and codes_ still exist: its error sink holds a
        // pointer to this fixture.
        CNetworkManager::Release();
        peer_.reset();
    }

    void connect() {
        net_->InitManager();
        net_->Connect(peer_->endpoint());
        // The two ends learn of the connection at different moments, so both are waited for: first
        // the peer's accept, then the manager's own state.
        ASSERT_TRUE(peer_->waitForClient());
        ASSERT_TRUE(pump([this] { return net_->IsConnected(); }));
    }

    bool pump(const std::function<bool()>& done, int frames = kFrames) {
        // With a condition that is never true, this simply runs `frames` display frames. Tests use
        // that to give an unwanted packet or a second error code time to show up.
        return pumpUntil(reader_, done, frames);
    }

    // Waits, without reading any frame, until the ring holds `bytes`.
    bool ringHolds(uint32_t bytes) {
        // The empty callable stands where the reader would go, so nothing takes bytes out and the
        // size can be compared exactly.
        return pumpUntil([] {}, [&] { return net_->GetRecvSize() == bytes; }, kFrames);
    }

    ScramblerKey key_{};
    CNetworkManager* net_ = nullptr;
    std::unique_ptr<ScriptedPeer> peer_;
    RecordingReader reader_;
    ErrorCodes codes_;
};

TEST_F(ConnectionTest, FrameArrivingInPiecesIsDispatchedOnlyWhenWhole) {
    connect();
    CPacket packet(OP_SC_CHAT);
    packet << std::string("a line of chat") << int64_t{1234567};
    const Bytes frame = peer_->frame(packet);
    // Header byte by byte, then the payload in two parts.
    const std::vector<size_t> pieces = {1, 1, 1, 1, 5, frame.size() - 9};
    // The payload is 14 characters, a terminator and 8 number bytes, 23 in all, so the frame has
    // 27 bytes. The checks run with 1, 2, 3, 4, 9 and finally 27 bytes received.
    uint32_t sent = 0;
    for (size_t piece : pieces) {
        peer_->sendRaw(Bytes(frame.begin() + sent, frame.begin() + sent + piece));
        sent += static_cast<uint32_t>(piece);
        // Without this wait ProcessPacket could run before the piece arrived, and the checks for
        // an incomplete frame would pass without testing anything.
        ASSERT_TRUE(ringHolds(sent));
        reader_.ProcessPacket();
        if (sent < frame.size()) {
            EXPECT_TRUE(reader_.packets.empty()) << "dispatched after " << sent << " bytes";
            EXPECT_EQ(net_->GetRecvSize(), sent) << "an incomplete frame stays in the ring";
        }
    }
    ASSERT_EQ(reader_.packets.size(), 1u);
    EXPECT_EQ(reader_.packets[0].opcode(), OP_SC_CHAT);
    EXPECT_EQ(payloadOf(reader_.packets[0]), payloadOf(packet));
    EXPECT_EQ(reader_.lastOpcode(), OP_SC_CHAT);
    EXPECT_EQ(net_->GetRecvSize(), 0u);
}

TEST_F(ConnectionTest, FramesInOneWriteGoOutOnePerDisplayFrame) {
    connect();
    CPacket empty(OP_SC_ROOM_END_ROUND);
    CPacket money(OP_SC_USER_MONEY);
    money << int64_t{-5} << int64_t{900};
    CPacket chat(OP_SC_CHAT);
    chat << std::string("hi");
    peer_->sendMany({money, empty, chat});
    const uint32_t total = static_cast<uint32_t>(
        peer_->frame(money).size() + peer_->frame(empty).size() + peer_->frame(chat).size());
    // The frames take 20, 4 and 7 bytes, 31 together. Once they are all in the ring, one packet
    // per call can only come from the reader's own pacing, not from late arrival.
    ASSERT_TRUE(ringHolds(total));

    const std::vector<uint16_t> expected = {OP_SC_USER_MONEY, OP_SC_ROOM_END_ROUND, OP_SC_CHAT};
    for (size_t frame = 0; frame < expected.size(); ++frame) {
        reader_.ProcessPacket();
        ASSERT_EQ(reader_.packets.size(), frame + 1) << "one frame per call";
        EXPECT_EQ(reader_.packets[frame].opcode(), expected[frame]);
    }
    // A fourth call meets an empty ring and must not dispatch anything again.
    reader_.ProcessPacket();
    EXPECT_EQ(reader_.packets.size(), 3u);

    // The frame without payload follows one with 16 bytes, so a size or position carried over from
    // the previous packet would show here.
    const CPacket& zero = reader_.packets[1];
    EXPECT_EQ(zero.writePos(), 0u);
    EXPECT_EQ(zero.readPos(), 0u);
    EXPECT_FALSE(zero.hasRemaining());
    // Reading moves the read position, so it is done on a copy and the recorded packet stays as
    // dispatched.
    CPacket first = reader_.packets[0];
    EXPECT_EQ(first.read<int64_t>(), -5);
    EXPECT_EQ(first.read<int64_t>(), 900);
}

TEST_F(ConnectionTest, SendsLeaveInCallOrder) {
    connect();
    // The payloads grow from 4 to 7004 to 14004 bytes, so order is checked across frames of very
    // different size.
    for (uint32_t i = 0; i < 3; ++i) {
        CPacket packet = numbered(OP_CS_CHAT, i, i * 7000);  // up to 14004 bytes
        net_->SendPacket(packet);
    }
    ASSERT_TRUE(peer_->waitForPacketCount(3));
    const std::vector<CPacket> got = peer_->received();
    ASSERT_EQ(got.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(payloadOf(got[i]), payloadOf(numbered(OP_CS_CHAT, i, i * 7000)));
    }
}

// The peer of a long run (the fuzz target's) must not keep every frame it was sent.
TEST_F(ConnectionTest, ThePeerKeepsTheLatestFramesAndCountsThemAll) {
    connect();
    const uint32_t total = ScriptedPeer::kMaxRecordedFrames + 100;
    for (uint32_t i = 0; i < total; ++i) {
        CPacket packet = numbered(OP_CS_PING, i, 0);
        net_->SendPacket(packet);
    }
    // The count includes frames the peer has already discarded, so it can reach the total although
    // received() returns at most kMaxRecordedFrames.
    ASSERT_TRUE(peer_->waitForPacketCount(total, 10s));
    const std::vector<CPacket> kept = peer_->received();
    ASSERT_EQ(kept.size(), ScriptedPeer::kMaxRecordedFrames);
    // Of the sequences 0 to total - 1, the first 100 have been pushed out, so the oldest one kept
    // is 100.
    EXPECT_EQ(payloadOf(kept.front()), payloadOf(numbered(OP_CS_PING, 100, 0)));
    EXPECT_EQ(payloadOf(kept.back()), payloadOf(numbered(OP_CS_PING, total - 1, 0)));
}

TEST_F(ConnectionTest, LargeSendsFromTwoThreadsArriveWholeAndInEachThreadsOrder) {
    connect();
    constexpr uint32_t kEach = 25;
    auto sender = [this](uint16_t opcode) {
        for (uint32_t i = 0; i < kEach; ++i) {
            // The four sequence bytes bring the payload to exactly kMaxFramePayload, 20000 bytes:
            // the largest that may still be sent.
            CPacket packet = numbered(opcode, i, kMaxFramePayload - 4);
            net_->SendPacket(packet);
        }
    };
    std::thread a(sender, OP_CS_CHAT);
    std::thread b(sender, OP_CS_PING);
    a.join();
    b.join();
    ASSERT_TRUE(peer_->waitForPacketCount(2 * kEach, 10s));
    EXPECT_FALSE(peer_->sawOversizedFrame());
    // The opcode tells which thread sent a frame. Each thread has its own counter, because the
    // threads may interleave in any way while each one's frames must stay in sequence.
    uint32_t next[2] = {0, 0};
    for (const CPacket& got : peer_->received()) {
        const int who = got.opcode() == OP_CS_CHAT ? 0 : 1;
        // The whole payload is compared, so a frame cut into by the other thread's bytes would not
        // match.
        EXPECT_EQ(payloadOf(got), payloadOf(numbered(got.opcode(), next[who], 19996)));
        ++next[who];
    }
    EXPECT_EQ(next[0], kEach);
    EXPECT_EQ(next[1], kEach);
}

TEST_F(ConnectionTest, OversizedPayloadIsNeverSent) {
    connect();
    CPacket tooBig(OP_CS_PROFILE_PHOTO_UPLOAD);
    // At 20001 bytes this is one over the frame limit but well under CPacket's 65535, so the
    // append succeeds and it is SendPacket that has to refuse it.
    const Bytes photo(kMaxFramePayload + 1, 1);
    tooBig.append(photo.data(), static_cast<uint32_t>(photo.size()));
    net_->SendPacket(tooBig);
    // Sends leave in call order, so if the large packet had gone out it would reach the peer
    // before this ping.
    CPacket after(OP_CS_PING);
    net_->SendPacket(after);
    ASSERT_TRUE(peer_->waitForPacketCount(1));
    // Leaves time for an unexpected second frame to arrive before the count is checked.
    std::this_thread::sleep_for(20ms);
    const auto got = peer_->received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].opcode(), OP_CS_PING);
    EXPECT_FALSE(peer_->sawOversizedFrame());
}

TEST_F(ConnectionTest, ConnectCallbackRunsOnceAndMaySend) {
    int calls = 0;
    // Set before connect(), since the callback runs during connecting. It sends from inside the
    // callback, so the manager must accept SendPacket while it is calling out.
    net_->setConnectCallback([&calls] {
        ++calls;
        CPacket version(OP_CS_VERSION_CHECK);
        version << int32_t{36};
        CNetworkManager::GetInstance()->SendPacket(version);
    });
    connect();
    ASSERT_TRUE(
        peer_->waitForPacket([](const CPacket& p) { return p.opcode() == OP_CS_VERSION_CHECK; }));
    EXPECT_EQ(calls, 1);
}

TEST_F(ConnectionTest, PeerClosingGivesExactlyOneCodeOneEvenWithFramesQueued) {
    connect();
    peer_->closeClient();
    // About 760 KB is queued towards a closed peer, so reading and writing can both fail. The two
    // failures together may produce only one code.
    for (uint32_t i = 0; i < 40; ++i) {
        CPacket packet = numbered(OP_CS_CHAT, i, 19000);
        net_->SendPacket(packet);
    }
    ASSERT_TRUE(pump([this] { return !codes_.get().empty(); }));
    EXPECT_FALSE(net_->IsConnecting());
    // Later sends and frames pass without another notice.
    CPacket late(OP_CS_PING);
    net_->SendPacket(late);
    pump([] { return false; }, 30);
    EXPECT_EQ(codes_.get(), std::vector<int>{CNetworkManager::kCodeConnectionLost});
}

TEST_F(ConnectionTest, ConnectionLostMidFrameDropsThePartialFrame) {
    connect();
    CPacket chat(OP_SC_CHAT);
    chat << std::string(500, 'q');
    peer_->send(chat);
    // The same message is first delivered whole, which shows that it does get dispatched; its
    // absence after the cut is then due to the cut alone.
    ASSERT_TRUE(pump([this] { return reader_.packets.size() == 1; }));
    peer_->closeMidFrame(chat, 200);
    ASSERT_TRUE(pump([this] { return !codes_.get().empty(); }));
    pump([] { return false; }, 30);
    EXPECT_EQ(reader_.packets.size(), 1u) << "the partial frame is never dispatched";
    EXPECT_EQ(net_->GetRecvSize(), 0u);
    EXPECT_EQ(codes_.get(), std::vector<int>{CNetworkManager::kCodeConnectionLost});
}

TEST_F(ConnectionTest, OversizedHeaderClosesWithCodeOne) {
    connect();
    // The length comes first, low byte first: 0x4E21 is 20001, one more than the 20000 allowed.
    // The opcode follows in the same byte order.
    const uint8_t header[] = {0x21, 0x4E, OP_SC_PROFILE_PHOTO & 0xFF, OP_SC_PROFILE_PHOTO >> 8};
    // Only the header is sent, so the client has to reject the length by itself, without waiting
    // for a payload.
    peer_->sendRaw(Bytes(std::begin(header), std::end(header)));
    ASSERT_TRUE(pump([this] { return !codes_.get().empty(); }));
    EXPECT_EQ(codes_.get(), std::vector<int>{CNetworkManager::kCodeConnectionLost});
    EXPECT_FALSE(net_->IsConnecting());
    EXPECT_TRUE(reader_.packets.empty());
    EXPECT_EQ(net_->GetRecvSize(), 0u);
    EXPECT_TRUE(peer_->waitForClientGone());
}

TEST_F(ConnectionTest, NothingFromTheStreamAfterAnOversizedHeaderIsDispatched) {
    connect();
    CPacket before(OP_SC_CHAT);
    before << std::string("before");
    peer_->send(before);
    ASSERT_TRUE(pump([this] { return reader_.packets.size() == 1; }));

    // The bad header, then well-formed frames that keep coming while the client drops the
    // connection: none of them may reach a handler, and the ring must end up empty.
    Bytes stream = {0xFF, 0xFF, OP_SC_CHAT & 0xFF, OP_SC_CHAT >> 8};
    // Each of these frames has 108 bytes: 4 of header, 4 of sequence and 100 of filler. They leave
    // in the same write as the bad header, so well-formed data can already be in the ring when the
    // header is rejected.
    for (uint32_t i = 0; i < 200; ++i) {
        const Bytes frame = peer_->frame(numbered(OP_SC_CHAT, i, 100));
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    peer_->sendRaw(stream);
    for (uint32_t i = 0; i < 50; ++i) {
        peer_->send(numbered(OP_SC_CHAT, i, 1000));
    }
    ASSERT_TRUE(pump([this] { return !codes_.get().empty(); }));
    pump([] { return false; }, 50);
    // The one packet is the "before" message from the start of the test.
    EXPECT_EQ(reader_.packets.size(), 1u);
    EXPECT_EQ(net_->GetRecvSize(), 0u);
    EXPECT_EQ(codes_.get(), std::vector<int>{CNetworkManager::kCodeConnectionLost});
}

TEST_F(ConnectionTest, BurstLargerThanTheRingArrivesWholeAndInOrder) {
    connect();
    // Small frames of varying size, so frame edges fall all over the ring's end.
    std::vector<CPacket> burst;
    size_t bytes = 0;
    // The filler runs 20, 57, 94, 131, 168, 55 and so on, staying between 20 and 169 bytes. The
    // loop stops once headers and payloads reach 200000 bytes.
    for (uint32_t i = 0; bytes < 200000; ++i) {
        burst.push_back(numbered(OP_SC_LOBBY_ADD_ROOM, i, 20 + (i * 37) % 150));
        bytes += kFrameHeaderSize + burst.back().writePos();
    }
    peer_->sendMany(burst);
    // Nothing is read during this wait, so the rest of the burst has to stay outside the full ring
    // until ProcessPacket makes room.
    ASSERT_TRUE(ringHolds(CNetworkManager::kReceiveRingSize)) << "the ring should fill up";

    // Each call dispatches at most one frame, so the bound grows with the burst; the factor of 20
    // allows for calls that find no whole frame yet.
    ASSERT_TRUE(pumpUntil(
        reader_, [&] { return reader_.packets.size() >= burst.size(); },
        static_cast<int>(burst.size()) * 20, 0us));
    ASSERT_EQ(reader_.packets.size(), burst.size());
    for (size_t i = 0; i < burst.size(); ++i) {
        ASSERT_EQ(payloadOf(reader_.packets[i]), payloadOf(burst[i])) << "frame " << i;
    }
    // A full ring only holds the stream back and must not be treated as a lost connection.
    EXPECT_TRUE(codes_.get().empty());
    EXPECT_TRUE(net_->IsConnecting());

    // And the connection still works both ways.
    CPacket more(OP_SC_CHAT);
    peer_->send(more);
    ASSERT_TRUE(pump([&] { return reader_.packets.size() == burst.size() + 1; }));
    CPacket ping(OP_CS_PING);
    net_->SendPacket(ping);
    EXPECT_TRUE(peer_->waitForPacketCount(1));
}

TEST_F(ConnectionTest, IsConnectingFromTheConnectAttemptUntilClose) {
    EXPECT_FALSE(net_->IsConnecting());
    net_->InitManager();
    EXPECT_FALSE(net_->IsConnecting()) << "a socket that is not opened yet";
    net_->Connect(peer_->endpoint());
    EXPECT_TRUE(net_->IsConnecting());
    ASSERT_TRUE(peer_->waitForClient());
    ASSERT_TRUE(pump([this] { return net_->IsConnected(); }));
    EXPECT_TRUE(net_->IsConnecting());

    CPacket chat(OP_SC_CHAT);
    peer_->send(chat);
    // The chat has no fields, so its frame is the header alone. It is left unread to give Close
    // something to discard.
    ASSERT_TRUE(ringHolds(kFrameHeaderSize));
    net_->Close();
    EXPECT_FALSE(net_->IsConnecting());
    EXPECT_EQ(net_->GetRecvSize(), 0u) << "Close empties the ring";
    EXPECT_TRUE(peer_->waitForClientGone());
    pump([] { return false; }, 30);
    EXPECT_TRUE(codes_.get().empty()) << "a close of our own is no lost connection";

    CPacket late(OP_CS_PING);
    net_->SendPacket(late);  // built and dropped
    net_->Close();           // twice is harmless
}

TEST_F(ConnectionTest, CloseWhileTheConnectIsPendingReportsNothing) {
    net_->InitManager();
    net_->Connect(peer_->endpoint());
    net_->Close();
    EXPECT_FALSE(net_->IsConnecting());
    // Gives the abandoned connect attempt time to finish in the background, where it could still
    // report a failure.
    pump([] { return false; }, 50);
    EXPECT_TRUE(codes_.get().empty());
}

TEST_F(ConnectionTest, RefusedConnectGivesCodeZero) {
    // A port that was just free: nothing listens there.
    uint16_t port = 0;
    {
        boost::asio::io_context io;
        // Port 0 lets the system pick a free port. The acceptor is closed at the end of this
        // scope, before the client tries to connect there.
        boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::address_v4::loopback(), 0});
        port = probe.local_endpoint().port();
    }
    net_->InitManager();
    net_->Connect({boost::asio::ip::address_v4::loopback(), port});
    ASSERT_TRUE(pump([this] { return !codes_.get().empty(); }));
    pump([] { return false; }, 20);
    EXPECT_EQ(codes_.get(), std::vector<int>{CNetworkManager::kCodeConnectFailed});
    EXPECT_FALSE(net_->IsConnected());
}

TEST_F(ConnectionTest, UnresolvableServerGivesCodeZeroWithoutConnecting) {
    net_->setResolverForTesting([](const std::string&, const std::string&) {
        return std::vector<CNetworkManager::Endpoint>{};
    });
    net_->ConnectServer("game.marovia.example", "9617");
    // No frames are pumped before this check, so the code must have been reported by the time
    // ConnectServer returns.
    EXPECT_EQ(codes_.get(), std::vector<int>{CNetworkManager::kCodeConnectFailed});
    EXPECT_FALSE(net_->IsConnecting());
    EXPECT_EQ(peer_->clientsAccepted(), 0);
}

TEST_F(ConnectionTest, RealResolverConnectsToANumericHostAndRejectsABadService) {
    // Neither name leaves the machine: a numeric address, and a service name that
    // /etc/services does not know.
    net_->ConnectServer("127.0.0.1", "no-such-pelora-service");
    EXPECT_EQ(codes_.get(), std::vector<int>{CNetworkManager::kCodeConnectFailed});

    // The second half starts with a new manager, so the key and the sink have to be set again.
    CNetworkManager::Release();
    net_ = CNetworkManager::GetInstance();
    net_->setScramblerKey(key_);
    net_->setErrorSink([this](int code) { codes_.add(code); });
    net_->ConnectServer("127.0.0.1", std::to_string(peer_->port()));
    EXPECT_TRUE(peer_->waitForClient());
}

TEST(SendLogTest, EverySendIsLoggedWithItsOpcode) {
    CNetworkManager::Release();
    std::mutex mutex;
    std::vector<std::string> lines;
    // The listener refers to locals of this test, so it is removed below before they go out of
    // scope and before `lines` is read without the lock.
    engine::setLogListener([&](std::string_view line) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.emplace_back(line);
    });
    CPacket version(OP_CS_VERSION_CHECK);
    CNetworkManager::GetInstance()->SendPacket(version);  // not connected: logged, then dropped
    engine::setLogListener(nullptr);
    CNetworkManager::Release();
    // 173 is the number of OP_CS_VERSION_CHECK, logged in decimal.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SendPacket : 173"), lines.end());
}

TEST(EncryptPairTest, BothPairsComputeTheScramblerAndRefuseEmptyInput) {
    CNetworkManager::Release();
    CNetworkManager* net = CNetworkManager::GetInstance();
    const ScramblerKey key = editionKey();
    net->setScramblerKey(key);
    RecordingReader reader;

    const Bytes plain = {1, 2, 3, 4, 5, 250};
    Bytes expected(plain.size());
    // Calling scramble directly gives a reference result that does not depend on either Encrypt.
    scramble(key, plain.data(), expected.data(), plain.size());

    Bytes viaHandler(plain.size()), viaManager(plain.size());
    const int len = static_cast<int>(plain.size());
    EXPECT_TRUE(reader.Encrypt(plain.data(), viaHandler.data(), len));
    EXPECT_TRUE(net->Encrypt(plain.data(), viaManager.data(), len));
    EXPECT_EQ(viaHandler, expected);
    EXPECT_EQ(viaManager, expected);
    // Source and destination are the same buffer, so this also requires decryption in place to
    // work.
    EXPECT_TRUE(reader.Decrypt(viaHandler.data(), viaHandler.data(), len));
    EXPECT_EQ(viaHandler, plain);

    // The fill pattern makes a write by a refused call visible; the buffer is compared with it at
    // the end.
    Bytes untouched(4, 0xCC);
    for (int badLen : {0, -1}) {
        EXPECT_FALSE(reader.Encrypt(plain.data(), untouched.data(), badLen));
        EXPECT_FALSE(reader.Decrypt(plain.data(), untouched.data(), badLen));
        EXPECT_FALSE(net->Encrypt(plain.data(), untouched.data(), badLen));
        EXPECT_FALSE(net->Decrypt(plain.data(), untouched.data(), badLen));
    }
    EXPECT_FALSE(reader.Encrypt(nullptr, untouched.data(), 4));
    EXPECT_FALSE(net->Decrypt(plain.data(), nullptr, 4));
    EXPECT_EQ(untouched, Bytes(4, 0xCC));
    CNetworkManager::Release();
}

}  // namespace
