// The mixer's two figures, on SDL's "dummy" audio driver (no sound card needed; the driver
// pulls buffers at the device's pace and throws them away):
// - latency: from the play call to the first mixed buffer that holds the effect, plus the
//   buffer the device then plays (the figure a player hears is about the sum);
// - CPU: the process's CPU time while a table's worth of sound plays (looping effects and a
//   voice), over wall time; the main thread sleeps, so it is the mixer's share.
// Both use the generated placeholder sounds of the build tree.

#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/platform/mixer_audio_output.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> g_waiting{false};
std::atomic<Clock::rep> g_heardAt{0};

void notePostMix(void* /*udata*/, Uint8* stream, int len) {
    if (!g_waiting.load()) {
        return;
    }
    const auto* samples = reinterpret_cast<const int16_t*>(stream);
    for (int i = 0; i < len / 2; ++i) {
        if (samples[i] != 0) {
            g_heardAt.store(Clock::now().time_since_epoch().count());
            g_waiting.store(false);
            return;
        }
    }
}

std::unique_ptr<MixerAudioOutput> openDummy() {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    return MixerAudioOutput::open();
}

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_LatencyFromCallToFirstMixedSample(benchmark::State& state) {
    auto mixer = openDummy();
    if (!mixer) {
        state.SkipWithError("no audio device");
        return;
    }
    mixer->preload("Sound/Bet.wav");
    Mix_SetPostMix(&notePostMix, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    double totalMs = 0;
    unsigned id = 1;
    for (auto _ : state) {
        g_waiting.store(true);
        const auto called = Clock::now();
        mixer->play(id, "Sound/Bet.wav", EffectParams{});
        while (g_waiting.load()) std::this_thread::sleep_for(std::chrono::microseconds(100));
        const Clock::time_point heard{Clock::duration{g_heardAt.load()}};
        const double ms = std::chrono::duration<double, std::milli>(heard - called).count();
        state.SetIterationTime(ms / 1000.0);
        totalMs += ms;
        mixer->stop(id++);
        // Offsets the next call against the device's buffer clock.
        std::this_thread::sleep_for(std::chrono::milliseconds(37));
    }
    Mix_SetPostMix(nullptr, nullptr);
    state.counters["mixed_ms"] = totalMs / static_cast<double>(state.iterations());
    state.counters["buffer_ms"] = mixer->bufferSeconds() * 1000.0;
    state.counters["heard_ms"] = state.counters["mixed_ms"] + state.counters["buffer_ms"];
}
BENCHMARK(BM_LatencyFromCallToFirstMixedSample)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

void BM_MixerCpuWhileATablePlays(benchmark::State& state) {
    auto mixer = openDummy();
    if (!mixer) {
        state.SkipWithError("no audio device");
        return;
    }
    const int effects = static_cast<int>(state.range(0));
    const char* sounds[] = {"Sound/slotsound.wav",     "Sound/DealHoleCard.wav",
                            "Sound/Bet.wav",           "Sound/myturn.wav",
                            "Sound/man/m_call.wav",    "Sound/win_high.wav",
                            "Sound/woman/w_raise.wav", "Sound/coin_drop_c.wav"};
    for (auto _ : state) {
        for (int i = 0; i < effects; ++i) {
            // Panned and pitched like seats around the table.
            const float pan = -1.0f + 2.0f * static_cast<float>(i) / 7.0f;
            mixer->play(static_cast<unsigned>(i + 1), sounds[i % 8],
                        EffectParams{true, 1.0f + 0.05f * static_cast<float>(i % 3), pan, 0.8f});
        }
        const double cpuBefore = processCpuSeconds();
        const auto wallBefore = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double cpu = processCpuSeconds() - cpuBefore;
        const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        for (int i = 0; i < effects; ++i) mixer->stop(static_cast<unsigned>(i + 1));
    }
}
BENCHMARK(BM_MixerCpuWhileATablePlays)
    ->Arg(0)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine
