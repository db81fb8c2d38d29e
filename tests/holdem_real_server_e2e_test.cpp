// Hold'em between the real client and the real server's dealer and bots, in one process: the
// player makes a table, bots sit down, and the player plays hands with the table's buttons. What
// the table shows is checked against what the server dealt and settled.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <set>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "rules/card.h"
#include "server/testing/quick_tables.h"
#include "tables/holdem/room_holdem.h"
#include "tests/real_server_client_fixture.h"

namespace {

class HoldemRealServerE2E : public harness::RealServerClientTest {
protected:
    void SetUp() override {
        RealServerClientTest::SetUp();
        // Short pauses: the client's animations finish within them at 60 frames a second of
        // frame time, and the test needs no wall-clock seconds per hand.
        pelora::server::testing::dealHoldemQuickly(config_.tables,
                                                   std::chrono::milliseconds(2'000));
    }

    CRoom_Holdem* table() const {
        return dynamic_cast<CRoom_Holdem*>(client_->main().GetCurrentScene());
    }

    // Every player's silver plus every pool's (the house, the tables' pots): the house issues
    // what players hold, so the books of a currency always add up to zero.
    int64_t silverOnTheBooks() {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(config_.databasePath.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* sum = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT (SELECT COALESCE(SUM(silver), 0) FROM accounts) + "
                           "(SELECT COALESCE(SUM(amount), 0) FROM pools WHERE kind = 1)",
                           -1, &sum, nullptr);
        const int64_t total = sqlite3_step(sum) == SQLITE_ROW ? sqlite3_column_int64(sum, 0) : -1;
        sqlite3_finalize(sum);
        sqlite3_close(db);
        return total;
    }
};

TEST_F(HoldemRealServerE2E, ThePlayerPlaysHandsAgainstBotsWithTheTablesButtons) {
    ASSERT_NO_FATAL_FAILURE(startWithClient());
    ASSERT_EQ(silverOnTheBooks(), 0);
    ASSERT_NO_FATAL_FAILURE(enterLobby("holdem_ch_0", 0));
    // In the silver channel the make-room page asks the server directly.
    ASSERT_TRUE(client().tap(*roomPages()->getPage(0), "make_room")) << client().describe();
    ASSERT_TRUE(client().advanceUntil([&] { return table() != nullptr; })) << client().describe();

    const int ownSeat = main().m_Room.seatNumber;
    int turnsTaken = 0;
    bool pocketsGood = true;
    std::set<int> handsSeen;
    // On the player's turn: the pocket cards and the board are real, distinct cards; then
    // check or call with the table's own buttons (each seat has a "betting" panel of its own).
    const auto actIfMyTurn = [&](CRoom_Holdem& t) {
        const auto betting = t.findByPath("Layer_Room_Holdem/betting");
        for (const char* button : {"Button_check", "Button_call"}) {
            const auto found = betting ? betting->findByPath(button) : nullptr;
            if (!found || !found->isVisible() || !betting->isVisible()) {
                continue;
            }
            const auto& pocket = t.pocketCards(ownSeat);
            std::set<int32_t> cards(pocket.begin(), pocket.end());
            for (int32_t card : t.communityCards()) {
                pocketsGood = pocketsGood && isCardCode(card) && cards.insert(card).second;
            }
            pocketsGood = pocketsGood && isCardCode(pocket[0]) && isCardCode(pocket[1]) &&
                          pocket[0] != pocket[1];
            if (client().tap(*betting, button)) {
                ++turnsTaken;
            }
            return;
        }
    };
    // Play three hands.
    const bool played = client().advanceUntil(
        [&] {
            CRoom_Holdem* t = table();
            if (t == nullptr) {
                return false;
            }
            if (t->gameNumber() > 0) {
                handsSeen.insert(t->gameNumber());
            }
            actIfMyTurn(*t);
            return handsSeen.size() >= 3 && counters().handsSettled.load() >= 2;
        },
        60 * 120);
    ASSERT_TRUE(played) << "hands " << handsSeen.size() << ", settled "
                        << counters().handsSettled.load() << "\n"
                        << client().describe();
    EXPECT_GT(turnsTaken, 0) << "the player acted with the table's buttons";
    EXPECT_TRUE(pocketsGood) << "pocket cards and board: real cards, none twice";
    EXPECT_EQ(counters().tableEventsRefused.load(), 0u) << "every click was a legal action";

    // Leave: the exit is booked during a hand, and the player is back in the lobby when it ends.
    ASSERT_TRUE(client().advanceUntil([&] { return client().tap("menu/exit"); }));
    ASSERT_TRUE(client().advanceUntil(
        [&] {
            if (CRoom_Holdem* t = table()) {
                actIfMyTurn(*t);
            }
            return lobby() != nullptr;
        },
        60 * 120))
        << client().describe();
    stopServer();
    EXPECT_EQ(silverOnTheBooks(), 0);
}

// Every second hand carries the award event: the table shows its prize while the hand runs,
// the winners' amounts at the result hold the prize the house paid, and the books still add
// up to zero.
TEST_F(HoldemRealServerE2E, TheAwardEventOfEverySecondHandIsShownAndPaid) {
    config_.tables.extras = {.award = {.everyHands = 2, .prizeBigBlinds = 10}};
    ASSERT_NO_FATAL_FAILURE(startWithClient());
    ASSERT_NO_FATAL_FAILURE(enterLobby("holdem_ch_0", 0));
    ASSERT_TRUE(client().tap(*roomPages()->getPage(0), "make_room")) << client().describe();
    ASSERT_TRUE(client().advanceUntil([&] { return table() != nullptr; })) << client().describe();
    const int64_t prize = 10 * main().m_Room.stakeMoney;
    ASSERT_GT(prize, 0);

    bool awardShown = false;
    bool awardPaid = false;
    int32_t awardGame = 0;
    const bool done = client().advanceUntil(
        [&] {
            CRoom_Holdem* t = table();
            if (t == nullptr) {
                return false;
            }
            // The player folds or checks at once: the bots decide the hands.
            if (const auto betting = t->findByPath("Layer_Room_Holdem/betting");
                betting && betting->isVisible()) {
                for (const char* button : {"Button_check", "Button_fold"}) {
                    const auto found = betting->findByPath(button);
                    if (found && found->isVisible() && client().tap(*betting, button)) {
                        break;
                    }
                }
            }
            if (t->awardEventOn() && t->awardEventNode() != nullptr && t->state() < 9) {
                awardShown = true;
                awardGame = t->gameNumber();
            }
            if (awardShown && t->state() == 9 && t->gameNumber() == awardGame) {
                int64_t won = 0;
                for (const auto& record : t->results()) {
                    won += record.isWinner ? record.amount : 0;
                }
                awardPaid = won >= prize;
                return true;
            }
            return false;
        },
        60 * 120);
    ASSERT_TRUE(done) << client().describe();
    EXPECT_TRUE(awardShown) << "the award's prize was on the table during its hand";
    EXPECT_TRUE(awardPaid) << "the winners' amounts hold the award";
    EXPECT_EQ(counters().tableEventsRefused.load(), 0u);
    stopServer();
    EXPECT_EQ(silverOnTheBooks(), 0);
}

}  // namespace
