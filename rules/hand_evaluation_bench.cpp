// Speed of naming a hand, as the tables do for every hand they show and the server for every
// showdown. Hands come from a pool drawn before timing; madeCards and madeRanks are filled on
// every call into vectors the caller keeps, as the tables keep theirs.
//
// Allocations are counted by replacing the global operator new: a call that allocates fails the
// benchmark, so "no heap allocation per call" is checked on every run, not assumed.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "rules/hand_evaluation.h"

namespace {
std::atomic<long> g_allocations{0};
}

// GCC cannot see that this operator new is the one these deletes pair with.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

constexpr int kPoolSize = 1 << 14;

std::vector<std::vector<int>> drawPool(int cardsPerHand) {
    std::mt19937_64 random(0xbe4c400 + cardsPerHand);
    std::array<int, 52> deck;
    for (int i = 0; i < 52; ++i) deck[i] = i;
    std::vector<std::vector<int>> pool(kPoolSize, std::vector<int>(cardsPerHand));
    for (auto& hand : pool) {
        for (int i = 0; i < cardsPerHand; ++i) {
            std::uniform_int_distribution<int> pick(i, 51);
            std::swap(deck[i], deck[pick(random)]);
            hand[i] = deck[i];
        }
    }
    return pool;
}

void BM_CheckMadePoker(benchmark::State& state) {
    const auto pool = drawPool(static_cast<int>(state.range(0)));
    std::vector<int> madeCards, madeRanks;
    madeCards.reserve(5);
    madeRanks.reserve(5);
    size_t next = 0;
    // Tables built on first use allocate once; that belongs to no call being timed.
    CheckMade_Poker(pool[0], &madeCards, &madeRanks, kGameTypeHoldem);
    const long allocationsBefore = g_allocations.load();
    for (auto _ : state) {
        const int category = CheckMade_Poker(pool[next], &madeCards, &madeRanks, kGameTypeHoldem);
        benchmark::DoNotOptimize(category);
        benchmark::DoNotOptimize(madeCards.data());
        benchmark::DoNotOptimize(madeRanks.data());
        next = (next + 1) & (kPoolSize - 1);
    }
    const long allocations = g_allocations.load() - allocationsBefore;
    state.counters["allocs_per_call"] = benchmark::Counter(static_cast<double>(allocations) /
                                                           static_cast<double>(state.iterations()));
    if (allocations != 0) {
        state.SkipWithError("CheckMade_Poker allocated on the heap");
    }
}

BENCHMARK(BM_CheckMadePoker)->Arg(5)->Arg(6)->Arg(7);

}  // namespace
