// What the lobby costs the server's one thread: the whole room list of a lobby of 500 tables
// (built, split into frames and scrambled, as a change game sends it), and a burst of 1,000
// seat changes, each framed for every player watching the lobby (as Session::send frames each
// copy). Counters: frames and bytes per list, bytes per update.
#include <benchmark/benchmark.h>

#include <string>

#include "net/frame.h"
#include "net/messages/game_kinds.h"
#include "rules/stake_tables.h"
#include "server/lobby/room_directory.h"
#include "server/lobby/room_records.h"

namespace {

namespace server = pelora::server;

constexpr ScramblerKey kKey{0x1234, 0x0101, 0x4321};

// A Hold'em lobby of `tables` tables, stakes in turn, each with a few players seated.
void fillLobby(server::RoomDirectory& rooms, int tables) {
    std::uint32_t nextUser = 1;
    for (int t = 0; t < tables; ++t) {
        server::RoomTerms terms;
        terms.gameKind = kGameHoldem;
        terms.channel = kChannelMoney;
        terms.stakeIndex = t % kStakeLevelCount;
        terms.maxPlayers = 9;
        terms.enterMoney = getRoomEnterMoney(kGameHoldem, terms.stakeIndex, 4);
        terms.stakeMoney = getRoomStakeMoney(kGameHoldem, terms.stakeIndex, 4);
        terms.title = "table " + std::to_string(t);
        server::Room& room = rooms.create(std::move(terms));
        for (int p = 0; p < t % 6; ++p) {
            room.seat({nextUser, nextUser, "player-" + std::to_string(nextUser), 5'000'000, 3});
            ++nextUser;
        }
    }
}

void BM_RoomListOf500Tables(benchmark::State& state) {
    server::RoomDirectory rooms;
    fillLobby(rooms, 500);
    const server::LobbyKey lobby{kGameHoldem, kChannelMoney};
    std::size_t frames = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        frames = 0;
        bytes = 0;
        const auto& directory = rooms;
        for (const CPacket& packet : server::roomListPackets(directory.roomsOf(lobby))) {
            const auto frame = buildFrame(packet, kKey);
            ++frames;
            bytes += frame.size();
            benchmark::DoNotOptimize(frame.data());
        }
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RoomListOf500Tables)->Unit(benchmark::kMicrosecond);

// One update: a player sits down at (or leaves) a table, and the table's seat details go to
// every watcher of the lobby.
void BM_BurstOf1000LobbyUpdates(benchmark::State& state) {
    const int watchers = static_cast<int>(state.range(0));
    server::RoomDirectory rooms;
    fillLobby(rooms, 500);
    const server::LobbyKey lobby{kGameHoldem, kChannelMoney};
    const auto tables = rooms.roomsOf(lobby);
    std::size_t bytes = 0;
    constexpr int kUpdates = 1000;
    for (auto _ : state) {
        bytes = 0;
        for (int u = 0; u < kUpdates; ++u) {
            server::Room& room = *tables[static_cast<std::size_t>(u * 7) % tables.size()];
            const std::uint32_t visitor = 1'000'000u + static_cast<std::uint32_t>(u % 50);
            if (!room.leave(visitor)) {
                room.seat({visitor, visitor, "visitor", 1'000'000, 1});
            }
            const CPacket detail = server::roomDetailOf(room).packet();
            for (int w = 0; w < watchers; ++w) {
                const auto frame = buildFrame(detail, kKey);
                bytes += frame.size();
                benchmark::DoNotOptimize(frame.data());
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kUpdates);
    state.counters["bytes_per_update"] = static_cast<double>(bytes) / kUpdates;
    state.counters["time_per_update"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kUpdates,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BurstOf1000LobbyUpdates)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
