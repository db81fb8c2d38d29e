// Hands per second of one four-seat Big Two table through the table service: three bots and a
// person played by a bot brain, all thinking for no time, no pauses between hands, every
// payment and every bot's stake on a real SQLite ledger, every timer and answer on the
// io_context. No sockets: the person's messages go straight to the brain, its answers in
// through the service's routes.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "server/logon_proof.h"
#include "server/testing/bigtwo_service_rig.h"

namespace {

using namespace pelora::server;

void BM_BigTwoTableThroughTheService(benchmark::State& state) {
    const bool inMemory = state.range(0) != 0 && std::filesystem::is_directory("/dev/shm");
    const std::filesystem::path parent =
        inMemory ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path();
    std::string dir = (parent / "pelora-bench-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) {
        state.SkipWithError("no temp directory");
        return;
    }
    auto store = AccountStore::open(std::filesystem::path(dir) / "bench.db");
    NewAccount person;
    person.loginId = "bench1";
    person.nickname = "bench";
    person.logonSecret = makeLogonSecret("bench1", "pw");
    person.money = 1'000'000'000'000;
    store->createAccount(person);
    const std::uint32_t userId = store->findByLoginId("bench1")->userId;

    TableSettings settings;
    settings.botsPerTable = 3;
    settings.bigTwo.startDelay = std::chrono::milliseconds(0);
    settings.bigTwo.resultPause = std::chrono::milliseconds(0);
    SeededRandomSource random(7);
    {
        testing::BigTwoServiceRig rig(settings, *store, random,
                                      testing::BigTwoServiceRig::bigTwoRoom(100'000));
        rig.seatPerson(userId, person.money);
        for (auto _ : state) {
            if (!rig.play(1)) {
                state.SkipWithError("the table stalled");
                break;
            }
        }
        state.counters["hands/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
        state.counters["refused/hand"] =
            static_cast<double>(rig.counters().tableEventsRefused.load()) /
            static_cast<double>(std::max<std::int64_t>(1, rig.service().handsPlayed()));
    }
    store.reset();
    std::filesystem::remove_all(dir);
}
// 1: the database on a memory file system; 0: on the temp directory's disk, with its syncs.
BENCHMARK(BM_BigTwoTableThroughTheService)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
