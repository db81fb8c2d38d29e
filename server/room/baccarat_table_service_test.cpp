// The Baccarat rooms on the real server: a person who makes or joins one watches rounds dealt
// with the rules' winner, nobody's money moves, and leaving (by the exit or by a lost
// connection) frees the seat at once and tells the table.

#include "server/room/baccarat_table_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/messages/baccarat_messages.h"
#include "net/messages/game_kinds.h"
#include "server/games/baccarat/punto_banco.h"
#include "server/testing/lobby_fixture.h"

namespace pelora::server {
namespace {

using namespace std::chrono_literals;
using testing::TestPlayer;

// Both accounts start with this balance, and the tests compare the ledger with it after the
// rounds.
constexpr std::int64_t kStartMoney = 900'000'000;

// The next message of kind M that `wanted` accepts; the messages before it are skipped.
template <class M>
std::optional<M> skipTo(const TestPlayer& player,
                        const std::function<bool(const M&)>& wanted = {}) {
    // The limit counts skipped and rejected messages alike, so a table that keeps dealing cannot
    // hold the test in this loop forever.
    for (int read = 0; read < 10'000; ++read) {
        auto packet = player.client->receive();
        if (!packet) {
            ADD_FAILURE() << "no opcode " << M::kOpcode << " came";
            return std::nullopt;
        }
        if (packet->opcode() != M::kOpcode) {
            continue;
        }
        auto message = M::read(*packet);
        EXPECT_TRUE(message) << "opcode " << M::kOpcode << " does not read";
        // An empty `wanted` accepts the first readable message of the kind. An unreadable one
        // fails the test, but the search goes on.
        if (message && (!wanted || wanted(*message))) {
            return message;
        }
    }
    ADD_FAILURE() << "opcode " << M::kOpcode << " never came";
    return std::nullopt;
}

// One round as a watcher sees it: the cards last put down of each hand, and the result.
struct WatchedRound {
    std::int32_t gameNumber = 0;
    // Index 0 is the player's hand and index 1 the banker's, the order in which the tests score
    // them.
    std::vector<std::int32_t> hands[2];
    BaccaratRoundResult result;
};

class BaccaratTableServiceTest : public testing::LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        // The pace must be set before a test calls startServer(), which is why no server is
        // started here. Steps of a few milliseconds let several rounds pass quickly.
        auto& pace = config_.tables.baccarat;
        pace.firstRound = 5ms;
        pace.cardStep = 5ms;
        pace.resultPause = 20ms;
        for (const char* id : {"alice1", "bobby1"}) {
            addAccount(id, std::string(id) + "-nick", kPassword);
            setBalance(userIdOf(id), BalanceKind::Money, kStartMoney);
        }
    }

    std::uint32_t makeTable(const TestPlayer& maker) {
        enterLobby(maker, kGameBaccarat, kChannelMoney);
        MakeRoomRequest request;
        request.maxPlayers = baccarat_wire::kSeats;
        maker.send(request.packet());
        // Reading the reply and then the user list uses up both answers, so later reads begin with
        // what follows the seating. Without a reply the room number returned is 0.
        const auto made = maker.next<MakeRoomReply>();
        EXPECT_TRUE(made && made->result == 0);
        const auto users = maker.next<RoomUserList>();
        EXPECT_TRUE(users && users->users.size() == 1);
        return made ? made->roomNumber : 0;
    }

    WatchedRound watchRound(const TestPlayer& player) {
        WatchedRound round;
        // A round already under way is skipped up to the next start, so the cards and the result
        // collected below belong to one whole round.
        const auto start = skipTo<BaccaratStartRound>(player);
        if (!start) {
            return round;
        }
        round.gameNumber = start->gameNumber;
        while (true) {
            auto packet = player.client->receive();
            if (!packet) {
                ADD_FAILURE() << "the round did not end";
                return round;
            }
            if (auto down = packet->opcode() == OP_SC_ROOM_DOWN_CARD
                                ? BaccaratDownCard::read(*packet)
                                : std::nullopt) {
                EXPECT_EQ(down->gameNumber, round.gameNumber);
                // The list is replaced, not appended to: a later message for the same hand
                // overwrites the cards of the earlier one.
                round.hands[down->hand] = down->cards;
            } else if (packet->opcode() == OP_SC_ROOM_TURN_SLOT) {
                round.result = BaccaratRoundResult::read(*packet).value_or(BaccaratRoundResult{});
                return round;
            }
        }
    }

    std::int64_t moneyOf(std::uint32_t userId) {
        // The balance is read from the database through a store opened for this call, not from
        // what the server tells its clients. A missing balance becomes -1, which cannot equal the
        // starting money.
        auto store = AccountStore::open(config_.databasePath);
        return store->ledger()
            .balance(LedgerAccount::player(userId, BalanceKind::Money))
            .value_or(-1);
    }
};

TEST_F(BaccaratTableServiceTest, AWatcherSeesRoundsWithTheRulesWinnerAndLeaves) {
    startServer();
    TestPlayer alice = logOn("alice1");
    makeTable(alice);
    for (int r = 0; r < 5; ++r) {
        const WatchedRound round = watchRound(alice);
        // A watch that broke off returns empty hands, so this stops the test before such hands are
        // scored.
        ASSERT_GE(round.hands[0].size(), 2u) << "round " << r;
        ASSERT_GE(round.hands[1].size(), 2u) << "round " << r;
        EXPECT_EQ(round.result.gameNumber, round.gameNumber);
        const int player = baccarat::handPoints(round.hands[0]);
        const int banker = baccarat::handPoints(round.hands[1]);
        EXPECT_EQ(round.result.winner, baccarat::winnerOf(player, banker));
        // Both totals travel in one number, the player's in the tens: 7 against 4 is sent as 74.
        EXPECT_EQ(round.result.points, player * 10 + banker);
    }
    alice.send(RoomExitRequest{}.packet());
    // The leaver is sent his own leave message too; matching the user id makes sure it is his.
    const auto leave = skipTo<RoomUserLeave>(
        alice, [&](const RoomUserLeave& l) { return l.userId == alice.userId; });
    ASSERT_TRUE(leave);
    // Reading the lobby list shows that he is back in the lobby before his balance is checked.
    readLobbyList(alice);
    EXPECT_EQ(moneyOf(alice.userId), kStartMoney) << "a watcher's money does not move";
}

TEST_F(BaccaratTableServiceTest, ALostConnectionFreesTheSeatAndTheTableHearsIt) {
    startServer();
    TestPlayer alice = logOn("alice1");
    const std::uint32_t roomId = makeTable(alice);
    TestPlayer bob = logOn("bobby1");
    enterLobby(bob, kGameBaccarat, kChannelMoney);
    bob.send(JoinRoomRequest{roomId}.packet());
    ASSERT_TRUE(skipTo<JoinRoomReply>(bob, [](const JoinRoomReply& r) { return r.result == 0; }));
    // Both watch the same round.
    const WatchedRound seenByBob = watchRound(bob);
    // Alice has read nothing since she made the table, so rounds dealt before Bob joined may still
    // wait in her queue. Matching the game number skips them and finds the start of the round Bob
    // saw.
    const auto startForAlice = skipTo<BaccaratStartRound>(
        alice, [&](const BaccaratStartRound& s) { return s.gameNumber == seenByBob.gameNumber; });
    ASSERT_TRUE(startForAlice);
    EXPECT_EQ(startForAlice->seats.size(), 2u) << "the round lists both seats";

    // Destroying the client drops the connection without an exit request, so the table must learn
    // of the leave from the lost connection alone.
    bob.client.reset();
    ASSERT_TRUE(skipTo<RoomUserLeave>(
        alice, [&](const RoomUserLeave& l) { return l.userId == bob.userId; }));
    // Alice still watches rounds alone.
    const WatchedRound after = watchRound(alice);
    // A higher game number shows that the dealer kept going for the one person left, rather than
    // the same round being read twice.
    EXPECT_GT(after.gameNumber, seenByBob.gameNumber);
    EXPECT_EQ(moneyOf(bob.userId), kStartMoney);
}

}  // namespace
}  // namespace pelora::server
