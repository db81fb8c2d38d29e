// A scheduled tournament on the running server, as a player meets it over TCP: he lists the
// tournaments of channel 3, registers, is taken to his table when it starts, plays (his turns
// time out) until he is out or has won, and his balance is his buy-in and fee less, his prize
// more.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "net/messages/game_kinds.h"
#include "net/messages/lobby_messages.h"
#include "net/messages/table_messages.h"
#include "net/messages/tournament_messages.h"
#include "server/testing/lobby_fixture.h"

namespace pelora::server {
namespace {

using namespace std::chrono_literals;

class TournamentLobbyTest : public testing::LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        random_.emplace(99);
        auto& t = config_.tournaments;
        t.holdem.turnTime = 30ms;
        t.holdem.dealPause = 0ms;
        t.holdem.boardPause = 0ms;
        t.holdem.showdownPause = 0ms;
        t.holdem.resultPause = 0ms;
        t.holdem.nextHandPause = 0ms;
        t.blindLevel = 30ms;
        t.botThinkTime = 0ms;
        t.botEquitySamples = 8;
        t.botsPerTournament = 5;
        t.demoEvery = 1'500ms;
        t.sitAndGo = false;
    }

    // The lobby's list of the tournament channel, as the player asks for it.
    std::optional<TournamentList> tournamentList(const testing::TestPlayer& player) {
        player.send(TournamentListRequest{kChannelTournament}.packet());
        return nextOf<TournamentList>(player);
    }

    // The next message of type M, past the lobby's and the table's other news.
    template <class M>
    std::optional<M> nextOf(const testing::TestPlayer& player, int within = 200) {
        for (int skipped = 0; skipped < within; ++skipped) {
            auto packet = player.client->receive(2'000ms);
            if (!packet) {
                break;
            }
            if (packet->opcode() == M::kOpcode) {
                return M::read(*packet);
            }
        }
        return std::nullopt;
    }

    std::int64_t moneyOf(std::uint32_t userId) {
        auto store = AccountStore::open(config_.databasePath);
        return store->findByUserId(userId)->money;
    }
};

TEST_F(TournamentLobbyTest, ARegisteredPlayerIsSeatedAtTheStartAndPaidByPlace) {
    addAccount("ann01", "Ann", kPassword);
    setBalance(userIdOf("ann01"), BalanceKind::Money, 1'000'000);
    startServer();
    const testing::TestPlayer ann = logOn("ann01");
    enterLobby(ann, 6, kChannelTournament);

    const auto list = tournamentList(ann);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->tournaments.size(), 1u);
    const TournamentRecord& open = list->tournaments[0];
    EXPECT_EQ(open.state, kTournamentRegistering);
    EXPECT_EQ(open.registered, 5) << "the bots registered at once";
    EXPECT_EQ(open.buyIn, 50'000);
    EXPECT_EQ(open.fee, 5'000);

    ann.send(TournamentAction{open.tournamentId}.packet());
    const auto registered = nextOf<TournamentRegister>(ann);
    ASSERT_TRUE(registered);
    EXPECT_TRUE(registered->registered);
    const auto money = nextOf<UserMoney>(ann);
    ASSERT_TRUE(money) << "the lobby's bar hears of the entry";
    EXPECT_EQ(money->money, 1'000'000 - 55'000);
    ann.send(TournamentStateQuery{}.packet());
    const auto state = nextOf<TournamentStateReply>(ann);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->registered);
    EXPECT_EQ(state->tournamentId, open.tournamentId);

    // The start takes him to his table.
    const auto join = nextOf<JoinRoomReply>(ann, 400);
    ASSERT_TRUE(join) << "not seated at the start";
    EXPECT_EQ(join->result, 0);

    // He never acts: the timer checks or folds for him until the table lets him go.
    std::optional<RoomUserLeave> gone;
    for (int i = 0; i < 200 && !gone; ++i) {
        const auto leave = nextOf<RoomUserLeave>(ann, 2'000);
        if (!leave) {
            break;
        }
        if (leave->userId == ann.userId) {
            gone = leave;
        }
    }
    ASSERT_TRUE(gone) << "never knocked out nor the winner";

    std::int64_t prize = 0;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(config_.databasePath.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* sum = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT COALESCE(SUM(amount), 0) FROM ledger WHERE reason = "
                       "'tournament prize' AND to_holder = 0 AND to_id = ?1",
                       -1, &sum, nullptr);
    sqlite3_bind_int64(sum, 1, ann.userId);
    if (sqlite3_step(sum) == SQLITE_ROW) {
        prize = sqlite3_column_int64(sum, 0);
    }
    sqlite3_finalize(sum);
    sqlite3_close(db);
    EXPECT_EQ(moneyOf(ann.userId), 1'000'000 - 55'000 + prize);
}

// A lost connection is not a withdrawal: he is still in, and "play" takes him back to his
// table with his chips.
TEST_F(TournamentLobbyTest, APlayerWhoseConnectionIsLostPlaysOnAndComesBack) {
    config_.tournaments.blindLevel = std::chrono::minutes(10);  // a long tournament
    addAccount("ann01", "Ann", kPassword);
    setBalance(userIdOf("ann01"), BalanceKind::Money, 1'000'000);
    startServer();
    std::int32_t id = 0;
    {
        const testing::TestPlayer ann = logOn("ann01");
        enterLobby(ann, 6, kChannelTournament);
        const auto list = tournamentList(ann);
        ASSERT_TRUE(list && list->tournaments.size() == 1u);
        id = list->tournaments[0].tournamentId;
        ann.send(TournamentAction{id}.packet());
        ASSERT_TRUE(nextOf<TournamentRegister>(ann));
        ASSERT_TRUE(nextOf<JoinRoomReply>(ann, 400)) << "not seated at the start";
    }  // the connection goes

    const testing::TestPlayer again = logOn("ann01");
    enterLobby(again, 6, kChannelTournament);
    again.send(TournamentStateQuery{}.packet());
    const auto state = nextOf<TournamentStateReply>(again);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->registered);
    EXPECT_FALSE(state->blocked) << "still in the tournament";
    EXPECT_EQ(state->tournamentId, id);

    again.send(TournamentAction{id}.packet());
    const auto back = nextOf<JoinRoomReply>(again, 400);
    ASSERT_TRUE(back) << "play did not seat him again";
    EXPECT_EQ(back->result, 0);
}

// The lobby of channel 3 hears of a new tournament as a list of one (an update would name a
// tournament it does not list), and a list opens with the tournaments that take registrations.
TEST_F(TournamentLobbyTest, ANewTournamentReachesTheLobbyAndTheOpenOneIsListedFirst) {
    config_.tournaments.blindLevel = std::chrono::minutes(10);  // the first one runs on
    addAccount("ann01", "Ann", kPassword);
    startServer();
    const testing::TestPlayer ann = logOn("ann01");
    enterLobby(ann, 6, kChannelTournament);
    const auto first = tournamentList(ann);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->tournaments.size(), 1u);
    const std::int32_t firstId = first->tournaments[0].tournamentId;

    // The first one starts, and the schedule announces the next.
    const auto pushed = nextOf<TournamentList>(ann, 400);
    ASSERT_TRUE(pushed) << "the new tournament was not pushed to the lobby";
    ASSERT_EQ(pushed->tournaments.size(), 1u);
    EXPECT_NE(pushed->tournaments[0].tournamentId, firstId);
    EXPECT_EQ(pushed->tournaments[0].state, kTournamentRegistering);

    const auto both = tournamentList(ann);
    ASSERT_TRUE(both);
    ASSERT_EQ(both->tournaments.size(), 2u);
    EXPECT_EQ(both->tournaments[0].tournamentId, pushed->tournaments[0].tournamentId)
        << "the open tournament first";
    EXPECT_EQ(both->tournaments[1].tournamentId, firstId);
    EXPECT_EQ(both->tournaments[1].state, kTournamentRunning);
}

// A sit-and-go seat shows the chips its player will start with, at the table and in the
// lobby, not his balance: that is nobody else's business.
TEST_F(TournamentLobbyTest, ASitAndGoSeatShowsTheStartingChipsNotTheBalance) {
    config_.tournaments.sitAndGo = true;
    config_.tournaments.sitAndGoBotWait = std::chrono::minutes(10);  // he waits alone
    addAccount("ann01", "Ann", kPassword);
    addAccount("bob01", "Bob", kPassword);
    setBalance(userIdOf("ann01"), BalanceKind::Money, 7'654'321);
    startServer();
    const testing::TestPlayer bob = logOn("bob01");
    enterLobby(bob, 6, kChannelSitAndGo);
    const testing::TestPlayer ann = logOn("ann01");
    const testing::LobbyEntry lobby = enterLobby(ann, 6, kChannelSitAndGo);
    ASSERT_EQ(lobby.rooms.size(), 4u) << "one open table per level";
    const LobbyRoomRecord* level0 = nullptr;
    for (const LobbyRoomRecord& room : lobby.rooms) {
        if (room.enterMoney == 55'000) {
            level0 = &room;
        }
    }
    ASSERT_NE(level0, nullptr);

    ann.send(JoinRoomRequest{level0->roomId}.packet());
    const auto join = nextOf<JoinRoomReply>(ann);
    ASSERT_TRUE(join);
    ASSERT_EQ(join->result, 0);
    const auto users = nextOf<RoomUserList>(ann);
    ASSERT_TRUE(users);
    ASSERT_EQ(users->users.size(), 1u);
    EXPECT_EQ(users->users[0].money, 2'500'000) << "the level's starting chips";

    const auto detail = nextOf<RoomDetail>(bob);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->roomId, level0->roomId);
    bool seen = false;
    for (const RoomDetailSeat& seat : detail->seats) {
        if (seat.userId == ann.userId) {
            seen = true;
            EXPECT_EQ(seat.money, 2'500'000);
        }
    }
    EXPECT_TRUE(seen) << "Ann's seat in the lobby's news";
    EXPECT_EQ(moneyOf(ann.userId), 7'654'321 - 55'000) << "her entry is paid all the same";
}

}  // namespace
}  // namespace pelora::server
