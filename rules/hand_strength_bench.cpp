// Speed of the full hand strength, as the server's showdown and the bots use it, and one measured
// run over every six- and seven-card hand.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "rules/hand_evaluation.h"
#include "rules/hand_strength.h"

namespace {

constexpr size_t kPoolSize = 1 << 14;

// kPoolSize deals of `cards` distinct codes each, back to back, drawn before timing.
std::vector<uint8_t> drawPool(size_t cards) {
    std::mt19937_64 random(0x57e2a9 + cards);
    std::array<uint8_t, 52> deck;
    for (uint8_t i = 0; i < 52; ++i) deck[i] = i;
    std::vector<uint8_t> pool(kPoolSize * cards);
    for (size_t hand = 0; hand < kPoolSize; ++hand) {
        for (size_t i = 0; i < cards; ++i) {
            std::uniform_int_distribution<size_t> pick(i, 51);
            std::swap(deck[i], deck[pick(random)]);
            pool[hand * cards + i] = deck[i];
        }
    }
    return pool;
}

void BM_EvaluateStrength(benchmark::State& state) {
    const auto cards = static_cast<size_t>(state.range(0));
    const std::vector<uint8_t> pool = drawPool(cards);
    benchmark::DoNotOptimize(evaluateStrength(std::span(pool.data(), cards)));  // builds tables
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(evaluateStrength(std::span(pool.data() + next * cards, cards)));
        next = (next + 1) & (kPoolSize - 1);
    }
}
BENCHMARK(BM_EvaluateStrength)->Arg(5)->Arg(6)->Arg(7);

// Every hand of `cards` cards: its strength must be the best strength of its five-card subsets
// (the tests check every five-card hand against a brute force), and its category the one
// CheckMade_Poker names. Runs once; the counters report what it saw.
void BM_EveryHandAgrees(benchmark::State& state) {
    const int cards = static_cast<int>(state.range(0));
    long hands = 0, wrongStrength = 0, wrongCategory = 0;
    for (auto _ : state) {
        std::array<uint8_t, 7> hand{};
        std::vector<int> codes(cards);
        std::array<int, 7> at{};
        // Every ascending choice of `cards` codes.
        for (int i = 0; i < cards; ++i) at[i] = i;
        while (true) {
            for (int i = 0; i < cards; ++i) hand[i] = static_cast<uint8_t>(at[i]);
            const HandStrength strength = evaluateStrength(std::span(hand.data(), cards));
            HandStrength best = 0;
            for (int skipA = 0; skipA < cards; ++skipA) {
                for (int skipB = skipA + (cards == 7 ? 1 : 0); skipB < cards; ++skipB) {
                    std::array<uint8_t, 5> five{};
                    int n = 0;
                    for (int i = 0; i < cards; ++i) {
                        if (i != skipA && i != skipB)
                            five[n++] = hand[i];
                    }
                    best = std::max(best, evaluateStrength(five));
                    if (cards == 6)
                        break;  // one card left out: skipB == skipA
                }
            }
            wrongStrength += strength != best;
            for (int i = 0; i < cards; ++i) codes[i] = at[i];
            static constexpr StrengthCategory kOf[15] = {
                StrengthCategory::kHighCard,      StrengthCategory::kOnePair,
                StrengthCategory::kTwoPair,       StrengthCategory::kTriple,
                StrengthCategory::kStraight,      StrengthCategory::kStraight,
                StrengthCategory::kHighCard,      StrengthCategory::kStraight,
                StrengthCategory::kFlush,         StrengthCategory::kFullHouse,
                StrengthCategory::kFourCard,      StrengthCategory::kStraightFlush,
                StrengthCategory::kStraightFlush, StrengthCategory::kHighCard,
                StrengthCategory::kStraightFlush};
            const int named = CheckMade_Poker(codes, nullptr, nullptr, kGameTypeHoldem);
            wrongCategory += kOf[named] != strengthCategory(strength);
            ++hands;
            int i = cards - 1;
            while (i >= 0 && at[i] == 52 - cards + i) --i;
            if (i < 0)
                break;
            ++at[i];
            for (int j = i + 1; j < cards; ++j) at[j] = at[j - 1] + 1;
        }
    }
    state.counters["hands"] = static_cast<double>(hands);
    state.counters["wrong_strength"] = static_cast<double>(wrongStrength);
    state.counters["wrong_category"] = static_cast<double>(wrongCategory);
    if (wrongStrength != 0 || wrongCategory != 0) {
        state.SkipWithError("evaluateStrength disagrees on some hands");
    }
}
BENCHMARK(BM_EveryHandAgrees)->Arg(6)->Arg(7)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
