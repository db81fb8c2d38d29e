#pragma once
// What the lobby and economy tests share: a server with a few accounts, players logged on over real
// TCP, and readers that take the next message of a given kind or fail the test.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/messages/economy_messages.h"
#include "net/messages/lobby_messages.h"
#include "net/messages/logon_messages.h"
#include "net/messages/room_messages.h"
#include "net/messages/table_messages.h"
#include "server/store/account_store.h"
#include "server/testing/server_fixture.h"

namespace pelora::server::testing {

struct TestPlayer {
    std::unique_ptr<LoopbackClient> client;
    std::uint32_t userId = 0;
    std::string nickname;

    void send(const CPacket& packet) const { client->send(packet); }

    // The next message; it must be an M and read whole.
    template <class M>
    std::optional<M> next() const {
        auto packet = client->receive();
        if (!packet) {
            ADD_FAILURE() << "no message, expected opcode " << M::kOpcode;
            return std::nullopt;
        }
        if (packet->opcode() != M::kOpcode) {
            ADD_FAILURE() << "opcode " << packet->opcode() << ", expected " << M::kOpcode;
            return std::nullopt;
        }
        auto message = M::read(*packet);
        EXPECT_TRUE(message) << "opcode " << M::kOpcode << " does not read";
        EXPECT_FALSE(packet->hasRemaining()) << "opcode " << M::kOpcode << " has bytes left";
        return message;
    }

    // Proves that nothing else is on the way: the server answers a version check in order,
    // so the next message must be its reply.
    void expectNothingPending() const {
        client->send(VersionCheckRequest{}.packet());
        auto packet = client->receive();
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->opcode(), OP_SC_VERSION_CHECK) << "an unexpected message came first";
    }
};

// The room list that follows a change game (or a return from a table), up to the jackpot
// table that closes it; `frames` gets each LobbyAddRoom payload's size.
struct LobbyEntry {
    std::vector<LobbyRoomRecord> rooms;
    std::vector<std::uint32_t> frames;
    JackpotTable jackpots;
};

inline LobbyEntry readLobbyList(const TestPlayer& player) {
    LobbyEntry entry;
    while (true) {
        auto packet = player.client->receive();
        if (!packet) {
            ADD_FAILURE() << "the lobby list did not end with the jackpot table";
            return entry;
        }
        if (packet->opcode() == OP_SC_JACKPOT_TABLE) {
            entry.jackpots = JackpotTable::read(*packet).value_or(JackpotTable{});
            return entry;
        }
        if (packet->opcode() != OP_SC_LOBBY_ADD_ROOM) {
            ADD_FAILURE() << "opcode " << packet->opcode() << " inside the lobby list";
            return entry;
        }
        entry.frames.push_back(packet->writePos());
        auto list = LobbyAddRoom::read(*packet);
        EXPECT_TRUE(list && !packet->hasRemaining());
        if (list) {
            entry.rooms.insert(entry.rooms.end(), list->rooms.begin(), list->rooms.end());
        }
    }
}

class LobbyFixture : public ServerFixture {
protected:
    static constexpr const char* kPassword = "pass-1234";

    // Logs a new connection on as `loginId` (an account added before the server started).
    TestPlayer logOn(const std::string& loginId) {
        TestPlayer player;
        player.client = connect();
        const auto logon = readLogonReply(player.client->logon(loginId, kPassword));
        EXPECT_EQ(logon.result, 0) << loginId;
        player.userId = logon.userId;
        player.nickname = logon.nickname;
        return player;
    }

    // Change game and the lobby's list.
    LobbyEntry enterLobby(const TestPlayer& player, std::int32_t gameKind, std::int32_t channel) {
        player.send(ChangeGameRequest{gameKind, channel}.packet());
        const auto reply = player.next<ChangeGameReply>();
        EXPECT_TRUE(reply && reply->result == 0);
        return readLobbyList(player);
    }

    // A second connection to the database, as an operator's tool: moves money through the
    // ledger so the books still balance.
    void moveMoney(const LedgerAccount& from, const LedgerAccount& to, std::int64_t amount) {
        auto store = AccountStore::open(config_.databasePath);
        ASSERT_TRUE(store->ledger().transfer({from, to, amount, "test"}).done());
    }

    // Sets a player's balance of `kind` by paying the difference to or from the house.
    void setBalance(std::uint32_t userId, BalanceKind kind, std::int64_t value) {
        auto store = AccountStore::open(config_.databasePath);
        const auto player = LedgerAccount::player(userId, kind);
        const std::int64_t now = store->ledger().balance(player).value_or(0);
        if (now == value) {
            return;
        }
        const auto house =
            LedgerAccount::house(kind == BalanceKind::Safe ? BalanceKind::Money : kind);
        const Transfer transfer = now < value ? Transfer{house, player, value - now, "test"}
                                              : Transfer{player, house, now - value, "test"};
        ASSERT_TRUE(store->ledger().transfer(transfer).done());
    }

    std::uint32_t userIdOf(const std::string& loginId) {
        auto store = AccountStore::open(config_.databasePath);
        return store->findByLoginId(loginId)->userId;
    }

    void runSql(const char* sql) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(config_.databasePath.c_str(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(raw);
    }
};

}  // namespace pelora::server::testing
