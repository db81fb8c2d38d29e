// Hands per second of one full Hold'em table through the whole server and its sockets: the
// real GameServer on 127.0.0.1 on its own thread, a player who logs on over TCP, makes a table
// in the money channel and plays his seat with the same bot the server seats (its requests go
// out as frames and come back through the router), and eight server bots; think time 0, no
// pauses, every extra of the table on (jackpot feeds, awards, reels), a real SQLite ledger.
// One iteration is one hand, up to its result as the player's socket receives it; the rate is
// hands per second of wall-clock time.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "net/messages/game_kinds.h"
#include "net/messages/lobby_messages.h"
#include "net/messages/table_messages.h"
#include "server/account_admin.h"
#include "server/bots/holdem_bot.h"
#include "server/game_server.h"
#include "server/testing/loopback_client.h"

namespace {

using namespace pelora::server;
using namespace std::chrono_literals;

constexpr ScramblerKey kBenchKey{0x2468, 0x0202, 0x1357};
constexpr const char* kLogin = "bench1";
constexpr const char* kPassword = "bench-pass";

ServerConfig benchConfig(const std::filesystem::path& dir, int equitySamples) {
    ServerConfig config;
    config.port = 0;
    config.databasePath = dir / "accounts.db";
    config.requiredClientVersion = 36;
    config.scrambler = kBenchKey;
    config.inAppPublicKey = "bench-public-key";
    config.lobby.demoTablesPerLobby = 0;
    config.economy.jackpotDripInterval = 0ms;
    config.tables.holdemDealer = true;
    config.tables.botsPerTable = 8;
    config.tables.botWait = 0ms;
    config.tables.botThinkTime = 0ms;
    config.tables.botEquitySamples = equitySamples;
    auto& holdem = config.tables.holdem;
    // The player's bot answers at once; the turn time only catches a request that went astray.
    holdem.turnTime = 2'000ms;
    holdem.dealPause = holdem.boardPause = holdem.showdownPause = 0ms;
    holdem.resultPause = holdem.nextHandPause = 0ms;
    config.sessionLimits.maxQueuedFrames = 1'000'000;
    config.sessionLimits.maxQueuedBytes = 512u << 20;
    return config;
}

// Skips to the first message with `opcode`.
std::optional<CPacket> skipTo(testing::LoopbackClient& client, uint16_t opcode) {
    for (int read = 0; read < 10'000; ++read) {
        auto packet = client.receive();
        if (!packet || packet->opcode() == opcode) {
            return packet;
        }
    }
    return std::nullopt;
}

void BM_HoldemTableThroughTheSockets(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "pelora-sockets-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) {
        state.SkipWithError("no temp directory");
        return;
    }
    const ServerConfig config = benchConfig(dir, static_cast<int>(state.range(0)));
    {
        auto store = AccountStore::open(config.databasePath);
        if (!addOperatorAccount(*store, kLogin, "bench", kPassword).empty()) {
            state.SkipWithError("no account");
            return;
        }
        const auto userId = store->findByLoginId(kLogin)->userId;
        store->ledger().transfer({LedgerAccount::house(BalanceKind::Money),
                                  LedgerAccount::player(userId, BalanceKind::Money), 2'000'000'000,
                                  "bench"});
    }
    SeededRandomSource serverRandom(11);
    GameServer server(config, AccountStore::open(config.databasePath), systemClock(), serverRandom);
    std::thread serverThread([&] { server.run(); });

    testing::LoopbackClient client(server.port(), config.scrambler);
    const auto logon = testing::readLogonReply(client.logon(kLogin, kPassword));
    client.send(ChangeGameRequest{kGameHoldem, kChannelMoney}.packet());
    MakeRoomRequest make;
    make.maxPlayers = 9;
    make.stakeIndex = 1;  // a table with the reel game
    std::optional<CPacket> users;
    if (logon.result == 0 && skipTo(client, OP_SC_JACKPOT_TABLE)) {
        client.send(make.packet());
        users = skipTo(client, OP_SC_ROOM_USER_LIST);
    }
    std::optional<RoomUserList> list = users ? RoomUserList::read(*users) : std::nullopt;
    int seat = -1;
    for (const RoomUserRecord& user : list ? list->users : std::vector<RoomUserRecord>{}) {
        seat = user.userId == logon.userId ? user.seat : seat;
    }
    if (seat < 0) {
        state.SkipWithError("no table");
        server.stop();
        serverThread.join();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        return;
    }

    bots::HoldemBot player(seat,
                           {.thinkTime = 0ms, .equitySamples = static_cast<int>(state.range(0))});
    SeededRandomSource playerRandom(12);
    int64_t hands = 0;
    bool lost = false;
    for (auto _ : state) {
        while (true) {
            auto packet = client.receive();
            if (!packet) {
                lost = true;
                break;
            }
            if (auto reply = player.onMessage(*packet, playerRandom)) {
                client.send(reply->request.packet());
            }
            if (packet->opcode() == OP_SC_ROOM_RESULT) {
                ++hands;
                break;
            }
        }
        if (lost) {
            state.SkipWithError("the table stopped");
            break;
        }
    }
    state.SetItemsProcessed(hands);
    state.counters["refused"] = static_cast<double>(server.counters().tableEventsRefused.load());
    server.stop();
    serverThread.join();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
// Wall-clock time: the hands are played on the server's thread while this one waits on its
// socket, so the rate per second of this thread's CPU time would say nothing.
BENCHMARK(BM_HoldemTableThroughTheSockets)
    ->Arg(200)
    ->Arg(50)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
