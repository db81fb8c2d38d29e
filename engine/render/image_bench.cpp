#include <benchmark/benchmark.h>

#include "engine/render/image.h"
#include "engine/render/test_images.h"

namespace engine {
namespace {

void decodeBench(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    for (auto _ : state) {
        auto image = decodeImage(bytes);
        benchmark::DoNotOptimize(image);
        if (!image) {
            state.SkipWithError("decode failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 256 * 256 * 4);
}

// A placeholder-art-like picture (smooth gradients) and a photo-like one (noise).
void BM_DecodePng256(benchmark::State& state) {
    static const auto smooth = encodePng(testing::makePicture(256, 256, 1, false));
    static const auto noisy = encodePng(testing::makePicture(256, 256, 1, true));
    decodeBench(state, state.range(0) != 0 ? noisy : smooth);
}
BENCHMARK(BM_DecodePng256)->Arg(0)->Arg(1)->ArgName("noisy");

void BM_DecodeJpeg256(benchmark::State& state) {
    static const auto bytes = testing::encodeFlatJpeg(256, 256, 120, 80, 200);
    decodeBench(state, bytes);
}
BENCHMARK(BM_DecodeJpeg256);

void BM_EncodePng256(benchmark::State& state) {
    const auto image = testing::makePicture(256, 256);
    for (auto _ : state) {
        auto bytes = encodePng(image);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_EncodePng256);

}  // namespace
}  // namespace engine
