// The receive path (socket read into the ring, frame reader, descrambling) against what a bare
// loopback socket carries in the same run. Both move the same 4 MB per iteration.
#include <benchmark/benchmark.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <thread>
#include <vector>

#include "net/frame.h"
#include "net/network_manager.h"
#include "net/packet_handler.h"
#include "tests/harness/scripted_peer.h"

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

constexpr ScramblerKey kKey{14972, 28459, 39119};
constexpr size_t kFramesPerIteration = 200;
constexpr size_t kPayload = kMaxFramePayload;
// Headers are counted too, because the raw socket benchmark has to carry them as well.
constexpr size_t kBytesPerIteration = kFramesPerIteration * (kFrameHeaderSize + kPayload);

std::vector<uint8_t> burst() {
    CPacket packet(231);
    std::vector<uint8_t> payload(kPayload);
    for (size_t i = 0; i < payload.size(); ++i) {
        payload[i] = static_cast<uint8_t>(i * 7);
    }
    packet.append(payload.data(), static_cast<uint32_t>(payload.size()));
    // One frame can be repeated as it is because the scrambler state starts over for every frame,
    // so equal payloads give equal wire bytes.
    const std::vector<uint8_t> frame = buildFrame(packet, kKey);
    std::vector<uint8_t> all;
    for (size_t i = 0; i < kFramesPerIteration; ++i) {
        all.insert(all.end(), frame.begin(), frame.end());
    }
    return all;
}

void BM_RawLoopback(benchmark::State& state) {
    asio::io_context io;
    // Port 0 lets the system choose a free port; the client asks the acceptor for it below.
    tcp::acceptor acceptor(io, {asio::ip::address_v4::loopback(), 0});
    const std::vector<uint8_t> data = burst();
    // The writer sends exactly as many bursts as the timed loop reads. With fewer, the loop would
    // wait for bytes that never come.
    const auto iterations = state.max_iterations;
    std::thread writer([&] {
        tcp::socket peer(io);
        acceptor.accept(peer);
        for (benchmark::IterationCount i = 0; i < iterations; ++i) {
            asio::write(peer, asio::buffer(data));
        }
    });
    tcp::socket client(io);
    client.connect(acceptor.local_endpoint());
    std::vector<uint8_t> buffer(CNetworkManager::kReceiveBufferSize);
    size_t surplus = 0;  // bytes of the next iteration that came with the last read
    for (auto _ : state) {
        // A read can run past the end of a burst. If it ends 1000 bytes over, the next iteration
        // starts with 1000 already counted.
        size_t got = surplus;
        while (got < kBytesPerIteration) {
            got += client.read_some(asio::buffer(buffer));
        }
        surplus = got - kBytesPerIteration;
    }
    // The thread uses io, acceptor and data by reference, so it must finish before they are
    // destroyed.
    writer.join();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytesPerIteration));
}

// Stands in for the game's handler: it only counts, and the frame count tells the timed loop when
// a burst is through.
class CountingReader : public CPacketHandler {
public:
    void DispatchPacket(CPacket& packet) override {
        bytes += packet.writePos();
        ++frames;
    }
    size_t bytes = 0;
    size_t frames = 0;
};

void BM_ReceivePath(benchmark::State& state) {
    CNetworkManager::Release();
    CNetworkManager* net = CNetworkManager::GetInstance();
    // The peer and burst() use the same key, so the payloads unscramble to the original pattern.
    net->setScramblerKey(kKey);
    harness::ScriptedPeer peer(kKey);
    net->InitManager();
    net->Connect(peer.endpoint());
    peer.waitForClient();
    while (!net->IsConnected()) {
        std::this_thread::yield();
    }
    const std::vector<uint8_t> data = burst();
    CountingReader reader;
    for (auto _ : state) {
        // The reader lives across iterations, so the target is relative: 200 frames after the
        // first burst, 400 after the second.
        const size_t target = reader.frames + kFramesPerIteration;
        peer.sendRaw(data);
        while (reader.frames < target) {
            // A call that finds no whole frame returns without dispatching, so this loop polls
            // until the rest arrives.
            reader.ProcessPacket();  // one frame per call, as on the display
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytesPerIteration));
    // Released while the peer still exists, as it is destroyed only on return.
    CNetworkManager::Release();
}

}  // namespace

// Both benchmarks are timed by the wall clock: other threads do part of the work and the main
// thread may wait, which its CPU time would not show.
BENCHMARK(BM_RawLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReceivePath)->Unit(benchmark::kMillisecond)->UseRealTime();
