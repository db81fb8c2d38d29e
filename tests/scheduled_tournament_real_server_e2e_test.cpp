// A scheduled multi-table tournament between the real client and the real server in one
// process: the tournament channel lists the server's next tournament with its clock, the player
// registers, the start seats him at one of two tables with bots, the tables break together and
// play on, and he plays with the table's buttons until he is out or has won. The bots play the
// rest out; the ledger finds every buy-in again as a prize or a refund, and the fee at the house.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "engine/widgets/list_view.h"
#include "engine/widgets/page_view.h"
#include "engine/widgets/text.h"
#include "net/messages/game_kinds.h"
#include "net/messages/tournament_messages.h"
#include "scenes/dialogs/chat_box.h"
#include "tables/holdem/room_holdem.h"
#include "tests/real_server_client_fixture.h"

namespace {

using namespace std::chrono_literals;

constexpr int64_t kBuyIn = 50'000;  // stake level 0
constexpr int64_t kFee = 5'000;
constexpr int kBots = 12;

class ScheduledTournamentRealServerE2E : public harness::RealServerClientTest {
protected:
    void SetUp() override {
        RealServerClientTest::SetUp();
        random_.emplace(77);
        auto& t = config_.tournaments;
        t.sitAndGo = false;
        // The first tournament starts this long after the server; the next one is announced
        // then and never starts within the test (the server's stop pays its entries back).
        t.demoEvery = 4s;
        t.botsPerTournament = kBots;
        t.botThinkTime = 0ms;
        t.botEquitySamples = 20;
        t.blindLevel = 300ms;
        t.breakEvery = 1'000ms;
        t.breakSeconds = 400ms;
        t.holdem.dealPause = 100ms;
        t.holdem.boardPause = 50ms;
        t.holdem.showdownPause = 50ms;
        t.holdem.resultPause = 100ms;
        t.holdem.nextHandPause = 50ms;
        t.holdem.turnTime = 2'000ms;
    }

    // Frames run as fast as the client makes them; the server's timers need wall time.
    bool waitFor(const std::function<bool()>& done, std::chrono::seconds most) {
        const auto deadline = std::chrono::steady_clock::now() + most;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            client().advance(1);
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    CRoom_Holdem* table() const {
        return dynamic_cast<CRoom_Holdem*>(client_->main().GetCurrentScene());
    }

    std::string text(const engine::Node& page, std::string_view path) const {
        auto label = page.findAs<engine::ui::Text>(path);
        return label ? label->getString() : "<missing>";
    }
    bool shown(const engine::Node& page, std::string_view path) const {
        auto node = page.findByPath(path);
        return node && node->isVisible();
    }

    // The lines of the chat box as they stand.
    std::vector<std::string> chatLines() const {
        std::vector<std::string> lines;
        auto* box = dynamic_cast<CChatBox*>(client_->popup(popup::kChatBox).get());
        auto list = box ? box->findAs<engine::ui::ListView>("bg/ListView_Chat") : nullptr;
        if (list) {
            for (const auto& item : list->getItems()) {
                if (auto line = std::dynamic_pointer_cast<engine::ui::Text>(item)) {
                    lines.push_back(line->getString());
                }
            }
        }
        return lines;
    }

    int64_t query(const std::string& sql, int64_t bound = 0) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(config_.databasePath.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
        if (sqlite3_bind_parameter_count(statement) > 0) {
            sqlite3_bind_int64(statement, 1, bound);
        }
        const int64_t value =
            sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return value;
    }
    int64_t sumOf(const char* reason) {
        return query(std::string("SELECT COALESCE(SUM(amount), 0) FROM ledger WHERE reason = '") +
                     reason + "'");
    }
    // The tournament's pool: the account the player's buy-in went to.
    int64_t poolOf(uint32_t userId) {
        return query(
            "SELECT to_id FROM ledger WHERE reason = 'tournament buy-in' AND from_holder = 0 AND "
            "from_id = ?1",
            userId);
    }
    int64_t prizesFrom(int64_t pool) {
        return query(
            "SELECT COALESCE(SUM(amount), 0) FROM ledger WHERE reason = 'tournament prize' AND "
            "from_holder = 3 AND from_id = ?1",
            pool);
    }
    int64_t buyInsInto(int64_t pool) {
        return query(
            "SELECT COALESCE(SUM(amount), 0) FROM ledger WHERE reason = 'tournament buy-in' AND "
            "to_holder = 3 AND to_id = ?1",
            pool);
    }
};

TEST_F(ScheduledTournamentRealServerE2E, APlayerRegistersIsSeatedWithBotsAndTheLedgerSums) {
    ASSERT_NO_FATAL_FAILURE(startWithClient());
    const uint32_t me = userIdOf("player01");

    ASSERT_NO_FATAL_FAILURE(tapTournamentChannel("holdem_ch_3"));
    ASSERT_TRUE(client().advanceUntil([&] {
        return lobby() != nullptr && lobby()->tournaments().size() == 1 &&
               roomPages()->getPageCount() == 1 && !main().areListenersPaused();
    })) << client().describe();
    EXPECT_EQ(main().m_Channel, kChannelTournament);
    closeChat();

    // Its page: the start time the server announced, the local time, the first blinds.
    const _MULTI_TABLE_TOURNAMENT record = lobby()->tournaments().front();
    EXPECT_EQ(record.state, kTournamentRegistering);
    EXPECT_EQ(record.registered, kBots) << "the bots register at the announcement";
    auto page = lobby()->GetTournamentPage(record.tournamentId);
    ASSERT_TRUE(page);
    char start[8];
    std::snprintf(start, sizeof start, "%02d:%02d", record.startHour, record.startMinute);
    EXPECT_EQ(text(*page, "tournament/start_time"), start);
    client().advance(2);
    EXPECT_TRUE(
        std::regex_match(text(*page, "tournament/cur_time"), std::regex("[0-2][0-9]:[0-5][0-9]")))
        << text(*page, "tournament/cur_time");
    EXPECT_EQ(text(*page, "tournament/small_blind"), "25000");
    EXPECT_EQ(text(*page, "tournament/big_blind"), "50000");

    // He registers: the page offers the withdrawal, the lobby's count has him.
    ASSERT_TRUE(shown(*page, "tournament/regist"));
    ASSERT_TRUE(client().tap(*page, "tournament/regist")) << client().describe();
    ASSERT_TRUE(client().advanceUntil([&] {
        auto* now = lobby() ? lobby()->getTournamentInfo(record.tournamentId) : nullptr;
        return now != nullptr && now->registered == kBots + 1 &&
               shown(*page, "tournament/deregister") && !main().areListenersPaused();
    })) << client().describe();
    EXPECT_FALSE(shown(*page, "tournament/regist"));
    const int64_t pool = poolOf(me);
    EXPECT_GT(pool, 0);

    // The start takes him to a table, with bots in the other seats.
    ASSERT_TRUE(waitFor([&] { return table() != nullptr; }, 30s)) << client().describe();
    ASSERT_TRUE(waitFor(
        [&] {
            const CRoom_Holdem* t = table();
            int others = 0;
            for (int seat = 0; t != nullptr && seat < t->seatCount(); ++seat) {
                const auto* user = t->seatRecord(seat);
                others += user != nullptr && user->userId != 0 && user->userId != me ? 1 : 0;
            }
            return t != nullptr && t->getUserSlotIndex(me) >= 0 && others >= 5;
        },
        10s))
        << "13 players at two tables: six or seven at his\n"
        << client().describe();

    // He plays until the tournament lets him go; the tables' notices reach his chat box. He
    // checks when he can and folds to a bet, so he loses no more than the blinds and is still
    // in for the first break whatever the cards.
    std::set<std::string> notices;
    std::set<std::string> boxes;
    int turnsTaken = 0;
    const auto actIfMyTurn = [&](CRoom_Holdem& t) {
        const auto betting = t.findByPath("Layer_Room_Holdem/betting");
        for (const char* button : {"Button_check", "Button_fold"}) {
            const auto found = betting ? betting->findByPath(button) : nullptr;
            if (found && found->isVisible() && betting->isVisible() &&
                client().tap(*betting, button)) {
                ++turnsTaken;
                return;
            }
        }
    };
    const auto deadline = std::chrono::steady_clock::now() + 240s;
    const auto over = [&] { return prizesFrom(pool) == 13 * kBuyIn; };
    bool done = false;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        client().advance(1);
        if (CRoom_Holdem* t = table()) {
            // The break comes with a box as well; he reads it and closes it.
            if (const auto box = client().messageBox()) {
                boxes.insert(*box);
                client().tapInPopup(popup::kMessageBox, "bg/ok");
            }
            actIfMyTurn(*t);
            for (const std::string& line : chatLines()) {
                notices.insert(line);
            }
        } else if (lobby() != nullptr) {
            // Back in the lobby: out, the winner, or on his way to the final table.
            done = over();
            std::this_thread::sleep_for(10ms);
        }
    }
    ASSERT_TRUE(done) << "prizes " << prizesFrom(pool) << "\n" << client().describe();
    EXPECT_GT(turnsTaken, 0);
    EXPECT_EQ(notices.count("Break: play resumes in 1 s"), 1u) << "no break seen at his table";
    EXPECT_EQ(boxes.count("Break: play resumes in 1 s"), 1u) << "the break's box";
    EXPECT_EQ(notices.count("Play resumes"), 1u);
    EXPECT_EQ(notices.count("Blinds up: 50,000 / 100,000"), 1u);

    // His balance: what he had, less the buy-in and fee, plus his prize.
    const int64_t prize = query(
        "SELECT COALESCE(SUM(amount), 0) FROM ledger WHERE reason = 'tournament prize' AND "
        "to_holder = 0 AND to_id = ?1",
        me);
    const int64_t expected = kStartingBalance - kBuyIn - kFee + prize;
    ASSERT_TRUE(client().advanceUntil([&] { return main().My_Infomation.money == expected; }))
        << "money " << main().My_Infomation.money << ", expected " << expected << "\n"
        << client().describe();

    // This tournament's pool paid out what came in; the next one's entries are paid back at the
    // server's stop: buy-ins = prizes + refunds, and the one fee is the house's.
    EXPECT_EQ(buyInsInto(pool), 13 * kBuyIn);
    client_.reset();
    stopServer();
    EXPECT_EQ(sumOf("tournament buy-in"), sumOf("tournament prize") + sumOf("tournament refund"));
    EXPECT_EQ(sumOf("tournament fee"), kFee);
    EXPECT_EQ(query("SELECT COALESCE(SUM(amount), 0) FROM ledger WHERE reason = 'tournament fee' "
                    "AND to_holder = 1"),
              kFee)
        << "the fee goes to the house";
}

}  // namespace
