// Hands per second at a nine-seat table: the dealer alone (players that check or call at once)
// and with nine bots thinking for no time; and how long one bot decision takes (p50, p99).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "server/testing/holdem_bot_table.h"

namespace {

using namespace pelora::server;

constexpr int kSeats = 9;
constexpr int64_t kBuyIn = 2'000'000;

// The dealer alone: every seat checks or calls the moment its turn comes.
void BM_HoldemDealerAlone(benchmark::State& state) {
    ManualClock clock(std::chrono::system_clock::time_point{});
    SeededRandomSource random(1);
    holdem::HoldemGame game(holdem::HoldemSettings{.seatCount = kSeats}, clock);
    std::optional<games::TimerRequest> timer;
    const auto feed = [&](const holdem::Event& e) {
        games::Outbox out = game.on(e, random);
        if (out.nextTimer) {
            timer = out.nextTimer;
        }
        benchmark::DoNotOptimize(out.messages.data());
    };
    for (int seat = 0; seat < kSeats; ++seat) {
        feed(holdem::SitDown{.seat = seat, .userId = 1u + seat, .nickname = "p", .stack = kBuyIn});
    }
    // Between hands a seat that has lost its chips buys in again.
    const auto rebuy = [&] {
        if (game.phase() != holdem::TablePhase::Waiting &&
            game.phase() != holdem::TablePhase::Starting) {
            return;
        }
        for (int seat = 0; seat < kSeats; ++seat) {
            if (game.seat(seat).stack == 0) {
                feed(holdem::Leave{seat});
                feed(holdem::SitDown{
                    .seat = seat, .userId = 1u + seat, .nickname = "p", .stack = kBuyIn});
            }
        }
    };
    int64_t hands = 0;
    for (auto _ : state) {
        const int64_t target = game.handsPlayed() + 1;
        while (game.handsPlayed() < target) {
            rebuy();
            if (game.phase() == holdem::TablePhase::Betting) {
                const int seat = game.turnSeat();
                int64_t highest = 0;
                for (int s = 0; s < kSeats; ++s) {
                    highest = std::max(highest, game.seat(s).streetBet);
                }
                const auto me = game.seat(seat);
                const int64_t owed = std::min(highest - me.streetBet, me.stack);
                feed(holdem::Act{
                    seat, {game.gameNumber(), seat, owed > 0 ? kHoldemCall : kHoldemCheck, owed}});
            } else if (timer) {
                const auto due = *timer;
                timer.reset();
                feed(holdem::TimerFired{due.token});
            } else {
                state.SkipWithError("the table stalled");
                return;
            }
        }
        ++hands;
    }
    state.counters["hands_per_s"] =
        benchmark::Counter(static_cast<double>(hands), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HoldemDealerAlone);

// Nine bots with their default equity samples and no think time.
void BM_HoldemNineBots(benchmark::State& state) {
    testing::HoldemBotTable table(
        kSeats, kBuyIn, 7,
        bots::HoldemBotSettings{.thinkTime = std::chrono::milliseconds(0),
                                .equitySamples = static_cast<int>(state.range(0))});
    int64_t hands = 0;
    for (auto _ : state) {
        if (!table.play(1)) {
            state.SkipWithError("the table stalled");
            return;
        }
        ++hands;
    }
    state.counters["hands_per_s"] =
        benchmark::Counter(static_cast<double>(hands), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HoldemNineBots)->Arg(200)->Arg(50)->Unit(benchmark::kMillisecond);

// One measured run of 300 hands: the spread of the bots' decision times.
void BM_HoldemBotDecisionTime(benchmark::State& state) {
    std::vector<double> nanos;
    for (auto _ : state) {
        testing::HoldemBotTable table(
            kSeats, kBuyIn, 11,
            bots::HoldemBotSettings{.thinkTime = std::chrono::milliseconds(0),
                                    .equitySamples = 200});
        table.measureDecisions(&nanos);
        if (!table.play(300)) {
            state.SkipWithError("the table stalled");
            return;
        }
    }
    std::sort(nanos.begin(), nanos.end());
    const auto at = [&](double q) {
        return nanos.empty() ? 0.0 : nanos[static_cast<std::size_t>(q * (nanos.size() - 1))];
    };
    state.counters["decisions"] = static_cast<double>(nanos.size());
    state.counters["p50_us"] = at(0.50) / 1000.0;
    state.counters["p99_us"] = at(0.99) / 1000.0;
    state.counters["max_us"] = at(1.0) / 1000.0;
}
BENCHMARK(BM_HoldemBotDecisionTime)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
