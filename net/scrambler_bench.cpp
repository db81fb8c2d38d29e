// Scrambling speed beside a plain copy of the same buffer. The largest frame is 20000 bytes;
// a 60 fps display frame lasts 16.7 ms, so descrambling it should take well under 167 us.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "net/frame.h"
#include "net/scrambler.h"

namespace {

constexpr ScramblerKey kKey{14972, 28459, 39119};

// Fills the buffer with a repeatable pattern: 17, 148, then 279 cut to 23. Since 131 is odd, all
// 256 byte values appear before it repeats.
std::vector<uint8_t> input(size_t len) {
    std::vector<uint8_t> bytes(len);
    for (size_t i = 0; i < len; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 131 + 17);
    }
    return bytes;
}

void BM_Scramble(benchmark::State& state) {
    const auto in = input(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> out(in.size());
    for (auto _ : state) {
        scramble(kKey, in.data(), out.data(), in.size());
        // Nothing reads the output, so these two calls keep the compiler from dropping the stores
        // or the whole loop.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void BM_Unscramble(benchmark::State& state) {
    // The input was never scrambled, which does not matter here: unscramble() takes any bytes and
    // does the same work for a given length.
    const auto in = input(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> out(in.size());
    for (auto _ : state) {
        unscramble(kKey, in.data(), out.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

// The frame reader unscrambles in place, in the receive ring.
void BM_UnscrambleInPlace(benchmark::State& state) {
    const auto wire = input(static_cast<size_t>(state.range(0)));
    auto buffer = wire;
    for (auto _ : state) {
        // Each pass works on the output of the one before. The contents keep changing, but the
        // cost depends only on the length.
        unscramble(kKey, buffer.data(), buffer.data(), buffer.size());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer.size()));
}

// The rule as a plain byte loop, the yardstick for the unscrambler above.
void BM_UnscrambleByteLoop(benchmark::State& state) {
    const auto in = input(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> out(in.size());
    for (auto _ : state) {
        // Restarts on each pass, as it does for each frame.
        uint32_t s = kKey.initial;
        for (size_t i = 0; i < in.size(); ++i) {
            const uint8_t wire = in[i];
            out[i] = static_cast<uint8_t>(wire ^ (s >> 8));
            // Each state needs the previous one, so the multiplies form a chain, one per byte. The
            // unsigned state may wrap freely, since only its bits 8 to 15 reach the output.
            s = (s + wire) * kKey.multiplier + kKey.addend;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

// Shows what merely moving the bytes costs, as a bound to read the other figures against.
void BM_Memcpy(benchmark::State& state) {
    const auto in = input(static_cast<size_t>(state.range(0)));
    std::vector<uint8_t> out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

}  // namespace

BENCHMARK(BM_Scramble)->Arg(64)->Arg(1024)->Arg(kMaxFramePayload);
// With SSE2, 16 is one whole block with no tail, while 31 is one block and a 15-byte tail: three
// four-byte jumps and three single bytes. The pair shows what the tail costs.
BENCHMARK(BM_Unscramble)->Arg(16)->Arg(31)->Arg(64)->Arg(1024)->Arg(kMaxFramePayload);
BENCHMARK(BM_UnscrambleInPlace)->Arg(64)->Arg(kMaxFramePayload);
BENCHMARK(BM_UnscrambleByteLoop)->Arg(64)->Arg(kMaxFramePayload);
BENCHMARK(BM_Memcpy)->Arg(64)->Arg(1024)->Arg(kMaxFramePayload);
