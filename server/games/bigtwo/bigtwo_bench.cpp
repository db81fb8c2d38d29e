// Speed of the Big Two table: validating a five-card play against a five-card table (the
// server does it for every play, the client for every press of "play"), the bot's decision
// (goal: p99 under 1 ms, so a table of bots never waits on them), and whole bot-only hands of a
// four-seat table with think time 0.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <random>
#include <vector>

#include "rules/bigtwo_rules.h"
#include "server/bots/bigtwo_bot.h"
#include "server/core/random_source.h"
#include "server/games/bigtwo/testing/bigtwo_table_driver.h"

namespace {

using pelora::server::bots::BigTwoBot;

// One call's input: five cards and the combination they are tried against. Nothing checks that the
// play beats the table, so the pool can hold both outcomes.
struct FivePlay {
    std::vector<int> play;
    BigTwoTable table;
};

// Five-card plays on five-card tables, both legal combinations, drawn before timing.
std::vector<FivePlay> fiveCardPool() {
    // The fixed seed repeats the same pool from run to run, so timings compare like with like.
    std::mt19937 rng(3);
    std::vector<FivePlay> pool;
    std::vector<int> deck(52);
    std::iota(deck.begin(), deck.end(), 0);
    while (pool.size() < 512) {
        std::shuffle(deck.begin(), deck.end(), rng);
        const std::vector<int> a(deck.begin(), deck.begin() + 5);
        const std::vector<int> b(deck.begin() + 5, deck.begin() + 10);
        // Random five-card draws are rarely hands: build flushes and straights too.
        const BigTwoTable table = evaluateBigTwoPlay(b);
        // A random pair is kept when both draws are legal combinations. A built pair is added only
        // while the pool's size is even, so entries at odd indexes come from random draws alone.
        if (evaluateBigTwoPlay(a).jokbo >= 0 && table.jokbo >= 0) {
            pool.push_back({a, table});
        } else if (pool.size() % 2 == 0) {
            // top runs from 4 to 11, so the straight's five ranks stay within 0 to 11: top 4 gives
            // ranks 4 down to 0.
            const int top = 4 + static_cast<int>(rng() % 8);
            std::vector<int> straight;
            for (int r = top; r > top - 5; --r) {
                straight.push_back(r * 4 + static_cast<int>(rng() % 4));
            }
            std::vector<int> flush;
            const int suit = static_cast<int>(rng() % 4);
            // The gaps between the ranks keep this a plain flush, never a straight flush.
            for (int r : {0, 3, 5, 8, 11}) {
                flush.push_back(r * 4 + suit);
            }
            if (evaluateBigTwoPlay(straight).jokbo >= 0) {
                pool.push_back({flush, evaluateBigTwoPlay(straight)});
            }
        }
    }
    return pool;
}

void BM_ValidateFiveCardPlay(benchmark::State& state) {
    const std::vector<FivePlay> pool = fiveCardPool();
    std::size_t i = 0;
    for (auto _ : state) {
        const FivePlay& p = pool[i++ % pool.size()];
        // DoNotOptimize keeps the compiler from dropping a call whose result is unused.
        benchmark::DoNotOptimize(canDownCard(p.play, p.table));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ValidateFiveCardPlay);

struct Decision {
    std::vector<int> hand;
    BigTwoTable table;
    int fewest = 13;
};

// Positions from real play: every turn of seeded bot-only hands.
std::vector<Decision> decisionPool() {
    std::vector<Decision> pool;
    std::mt19937 rng(9);
    std::vector<int> deck(52);
    std::iota(deck.begin(), deck.end(), 0);
    for (int hand = 0; hand < 300; ++hand) {
        std::shuffle(deck.begin(), deck.end(), rng);
        std::vector<std::vector<int>> hands;
        hands.reserve(4);
        for (int s = 0; s < 4; ++s) {
            hands.emplace_back(deck.begin() + 13 * s, deck.begin() + 13 * s + 13);
        }
        BigTwoTable table;
        int last = -1;
        // The cap of 200 turns keeps the loop finite whatever the bot chooses. When the turn comes
        // back to the last seat that played, the others have passed, so the table is emptied and
        // that seat leads.
        for (int turn = 0, seat = 0; turn < 200; ++turn, seat = (seat + 1) % 4) {
            if (seat == last) {
                table = {};
            }
            // Copied before the bot's choice, because the cards it plays are erased from the hand
            // below.
            pool.push_back({hands[seat], table, 13});
            const std::vector<int> play = BigTwoBot::choosePlay(hands[seat], table, 13);
            if (play.empty()) {
                continue;
            }
            // Relies on the bot choosing only cards the hand holds, since the found position is
            // erased directly.
            for (int code : play) {
                hands[seat].erase(std::find(hands[seat].begin(), hands[seat].end(), code));
            }
            table = evaluateBigTwoPlay(play);
            last = seat;
            if (hands[seat].empty()) {
                break;
            }
        }
    }
    return pool;
}

void BM_BotDecision(benchmark::State& state) {
    const std::vector<Decision> pool = decisionPool();
    std::vector<double> micros;
    micros.reserve(pool.size());
    std::size_t i = 0;
    for (auto _ : state) {
        const Decision& d = pool[i++ % pool.size()];
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(BigTwoBot::choosePlay(d.hand, d.table, d.fewest));
        const auto took = std::chrono::steady_clock::now() - start;
        // At most one sample for each position: later passes over the pool are timed by the
        // benchmark but not recorded, so micros never outgrows its reserve.
        if (micros.size() < pool.size()) {
            micros.push_back(std::chrono::duration<double, std::micro>(took).count());
        }
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["p50_us"] = micros[micros.size() / 2];
        // An index into the sorted samples: of 1000, p99 is the one at index 990. The index stays
        // below the size, even with a single sample.
        state.counters["p99_us"] = micros[micros.size() * 99 / 100];
        state.counters["max_us"] = micros.back();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BotDecision);

void BM_FourBotHands(benchmark::State& state) {
    pelora::server::SeededRandomSource rng(17);
    pelora::server::bigtwo::BigTwoSettings settings;
    settings.stakePerCard = 1;
    pelora::server::bigtwo::testing::TableDriver table(settings, rng);
    table.keepMessages(false);
    for (int s = 0; s < 4; ++s) {
        table.addBot(s, std::chrono::milliseconds(0));
        table.sit(s, 1'000'000'000);
    }
    const int before = table.game().handsPlayed();
    for (auto _ : state) {
        // handsPlayed goes up when a hand ends, so an iteration after the first runs from one
        // hand's end to the next and includes the clearing and the deal.
        const int hands = table.game().handsPlayed();
        while (table.game().handsPlayed() == hands) {
            table.run(1);
        }
    }
    state.counters["hands_per_s"] = benchmark::Counter(
        static_cast<double>(table.game().handsPlayed() - before), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FourBotHands)->Unit(benchmark::kMicrosecond);

}  // namespace
