// A sit-and-go between the real client and the real server in one process: the player picks
// the sit-and-go channel, joins a level's table, bots fill the other seats, and he plays with
// the table's buttons until he is knocked out or holds every chip; back in the lobby his
// balance is what he had less the buy-in and fee plus his prize, to the chip.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "engine/widgets/page_view.h"
#include "net/messages/game_kinds.h"
#include "tables/holdem/room_holdem.h"
#include "tests/real_server_client_fixture.h"

namespace {

using namespace std::chrono_literals;

class SitAndGoRealServerE2E : public harness::RealServerClientTest {
protected:
    void SetUp() override {
        RealServerClientTest::SetUp();
        random_.emplace(2024);
        auto& t = config_.tournaments;
        t.sitAndGoBotWait = 0ms;
        t.botThinkTime = 0ms;
        t.botEquitySamples = 20;
        // Blinds that climb fast: the table is decided in some tens of hands.
        t.blindLevel = 400ms;
        t.holdem.dealPause = 300ms;
        t.holdem.boardPause = 200ms;
        t.holdem.showdownPause = 200ms;
        t.holdem.resultPause = 300ms;
        t.holdem.nextHandPause = 100ms;
        t.holdem.turnTime = 2'000ms;
    }

    CRoom_Holdem* table() const {
        return dynamic_cast<CRoom_Holdem*>(client_->main().GetCurrentScene());
    }

    int64_t sumOf(const char* reason) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(config_.databasePath.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* sum = nullptr;
        sqlite3_prepare_v2(db, "SELECT COALESCE(SUM(amount), 0) FROM ledger WHERE reason = ?1", -1,
                           &sum, nullptr);
        sqlite3_bind_text(sum, 1, reason, -1, SQLITE_STATIC);
        const int64_t total = sqlite3_step(sum) == SQLITE_ROW ? sqlite3_column_int64(sum, 0) : -1;
        sqlite3_finalize(sum);
        sqlite3_close(db);
        return total;
    }

    // The sum of the ledger's rows of `reason` paid to the player.
    int64_t paidTo(uint32_t userId, const char* reason) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(config_.databasePath.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* sum = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT COALESCE(SUM(amount), 0) FROM ledger WHERE reason = ?1 AND "
                           "to_holder = 0 AND to_id = ?2",
                           -1, &sum, nullptr);
        sqlite3_bind_text(sum, 1, reason, -1, SQLITE_STATIC);
        sqlite3_bind_int64(sum, 2, userId);
        const int64_t total = sqlite3_step(sum) == SQLITE_ROW ? sqlite3_column_int64(sum, 0) : -1;
        sqlite3_finalize(sum);
        sqlite3_close(db);
        return total;
    }
};

TEST_F(SitAndGoRealServerE2E, ThePlayerJoinsPlaysToTheEndAndGetsHisPrize) {
    ASSERT_NO_FATAL_FAILURE(startWithClient());
    const uint32_t me = userIdOf("player01");

    ASSERT_NO_FATAL_FAILURE(tapTournamentChannel("holdem_ch_2"));
    ASSERT_TRUE(client().advanceUntil([&] {
        return lobby() != nullptr && lobby()->rooms().size() == 4 &&
               roomPages()->getPageCount() == 4 && !main().areListenersPaused();
    })) << client().describe();
    EXPECT_EQ(main().m_Channel, kChannelSitAndGo);
    closeChat();

    // Level 0: a buy-in of 50,000 and a fee of 5,000.
    auto level0 = lobby()->GetSnGPanelByBetIndex(0);
    ASSERT_TRUE(level0);
    roomPages()->scrollToPage(0);
    client().advance(2);
    ASSERT_TRUE(client().tap(*level0, "join_sng")) << client().describe();
    ASSERT_TRUE(client().advanceUntil([&] { return table() != nullptr; })) << client().describe();

    int turnsTaken = 0;
    const auto actIfMyTurn = [&](CRoom_Holdem& t) {
        const auto betting = t.findByPath("Layer_Room_Holdem/betting");
        for (const char* button : {"Button_check", "Button_call"}) {
            const auto found = betting ? betting->findByPath(button) : nullptr;
            if (found && found->isVisible() && betting->isVisible() &&
                client().tap(*betting, button)) {
                ++turnsTaken;
                return;
            }
        }
    };
    // He plays until the table lets him go: knocked out, or the winner.
    ASSERT_TRUE(client().advanceUntil(
        [&] {
            if (CRoom_Holdem* t = table()) {
                actIfMyTurn(*t);
                return false;
            }
            return lobby() != nullptr;
        },
        60 * 600))
        << client().describe();
    EXPECT_GT(turnsTaken, 0);

    const int64_t prize = paidTo(me, "tournament prize");
    const int64_t expected = kStartingBalance - 55'000 + prize;
    ASSERT_TRUE(client().advanceUntil([&] { return main().My_Infomation.money == expected; }))
        << "money " << main().My_Infomation.money << ", expected " << expected << " (prize "
        << prize << ")\n"
        << client().describe();
    EXPECT_EQ(paidTo(0, "tournament fee"), 0) << "fees go to the house, not to a player";

    // The bots play the table out: every chip of the nine buy-ins comes out as a prize.
    // Bots alone need no frames of the client, only time (bounded, for slow sanitizer builds).
    const auto deadline = std::chrono::steady_clock::now() + 180s;
    while (sumOf("tournament prize") < 9 * 50'000 && std::chrono::steady_clock::now() < deadline) {
        client().advance(1);
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_EQ(sumOf("tournament prize"), 9 * 50'000);
    EXPECT_EQ(sumOf("tournament buy-in"), 9 * 50'000);
    EXPECT_EQ(sumOf("tournament fee"), 5'000) << "the player's fee; bots pay none";
}

}  // namespace
