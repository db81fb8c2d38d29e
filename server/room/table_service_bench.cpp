// Hands per second of one full Hold'em table through the table service: eight bots that think
// for no time and a seated person whose turns time out at once, no pauses, every buy-in and
// cash-out on a real SQLite ledger, every timer and bot reply on the io_context. No sockets:
// the seats' messages are dropped where the lobby would send them.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <filesystem>
#include <memory>

#include "net/messages/game_kinds.h"
#include "server/logon_proof.h"
#include "server/room/table_service.h"

namespace {

using namespace pelora::server;
using namespace std::chrono_literals;

// The lobby's side with one room and no connections.
class OneRoom final : public TableSeats {
public:
    explicit OneRoom(Room& room) : room_(room) {}
    Room* findRoom(std::uint32_t roomId) override {
        return roomId == room_.id() ? &room_ : nullptr;
    }
    void sendToSeat(const Room&, int, const CPacket& packet) override {
        benchmark::DoNotOptimize(packet.writePos());
    }
    std::optional<int> seatBot(Room& room, SeatedPlayer bot) override {
        return room.seat(std::move(bot));
    }
    void seatFreed(std::uint32_t, std::uint32_t userId) override { room_.leave(userId); }

private:
    Room& room_;
};

void BM_HoldemTableThroughTheService(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "pelora-bench-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) {
        state.SkipWithError("no temp directory");
        return;
    }
    auto store = AccountStore::open(std::filesystem::path(dir) / "bench.db");
    NewAccount person;
    person.loginId = "bench1";
    person.nickname = "bench";
    person.logonSecret = makeLogonSecret("bench1", "pw");
    person.money = 1'000'000'000;
    store->createAccount(person);
    const std::uint32_t userId = store->findByLoginId("bench1")->userId;

    TableSettings settings;
    settings.botsPerTable = 8;
    settings.botWait = 0ms;
    settings.botThinkTime = 0ms;
    settings.botEquitySamples = static_cast<int>(state.range(0));
    settings.holdem.turnTime = 0ms;
    settings.holdem.dealPause = 0ms;
    settings.holdem.boardPause = 0ms;
    settings.holdem.showdownPause = 0ms;
    settings.holdem.resultPause = 0ms;
    settings.holdem.nextHandPause = 0ms;

    boost::asio::io_context io;
    ServerCounters counters;
    SeededRandomSource random(7);
    TableService service(settings, PELORA_EDITION, *store, counters, systemClock(), random, io);
    Room room(1, RoomTerms{.gameKind = kGameHoldem, .channel = kChannelMoney, .maxPlayers = 9});
    OneRoom lobby(room);
    service.connect(lobby);
    room.seat({userId, 1, "bench", 1'000'000'000, 0});
    service.seated(room, 0);

    for (auto _ : state) {
        const std::int64_t target = service.handsPlayed() + 1;
        while (service.handsPlayed() < target) {
            io.run_one();
        }
    }
    state.counters["hands/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Bot requests the dealer refused (a turn timed out before its answer was taken): none
    // is expected, or the figure measures timeouts rather than play.
    state.counters["refused/hand"] =
        static_cast<double>(counters.tableEventsRefused.load()) /
        static_cast<double>(std::max<std::int64_t>(1, service.handsPlayed()));
    service.stop();
    store.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HoldemTableThroughTheService)->Arg(200)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
