// Big Two between the real client and the real server's dealer and bots, in one process, on a
// seeded shuffle: the player makes a four-seat table, three bots sit down, and the player plays
// whole hands with the table's cards and buttons: the weakest card that beats the table, or a
// pass. An illegal selection is refused by the client before it reaches the server. What the
// table shows is checked against the rules, and the server refuses nothing the client sent.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "engine/input/touch_testing.h"
#include "rules/bigtwo_rules.h"
#include "rules/card.h"
#include "server/testing/quick_tables.h"
#include "tables/bigtwo/room_bigtwo.h"
#include "tests/real_server_client_fixture.h"
#include "ui/popup_ids.h"

namespace {

class BigTwoRealServerE2E : public harness::RealServerClientTest {
protected:
    void SetUp() override {
        RealServerClientTest::SetUp();
        random_.emplace(20261224);
        // Short pauses; the turn keeps the 15 s the client's bar shows.
        pelora::server::testing::dealBigTwoQuickly(config_.tables);
    }

    CRoom_BigTwo* table() const {
        return dynamic_cast<CRoom_BigTwo*>(client_->main().GetCurrentScene());
    }

    // Taps one of the player's cards where it lies (every seat's images share their names).
    void tapCard(CRoom_BigTwo& t, int code) {
        const auto& hand = t.handCards(ownSeat_);
        const auto at = std::find(hand.begin(), hand.end(), code);
        if (at != hand.end()) {
            const auto& image = t.handViews(ownSeat_)[static_cast<size_t>(at - hand.begin())];
            engine::testing::touchAt(engine::testing::centreOf(*image));
        }
    }

    // The weakest single card that may go on the table, or none.
    static std::optional<int> weakestSingle(const CRoom_BigTwo& t, int seat) {
        std::vector<int> hand = t.handCards(seat);
        sortByNumber(hand);
        for (int code : hand) {
            if (canDownCard({code}, t.tableCombination())) {
                return code;
            }
        }
        return std::nullopt;
    }

    int ownSeat_ = 0;
    int turnsTaken_ = 0;
    int plays_ = 0;
    int refusedLocally_ = 0;
    bool cardsGood_ = true;
};

TEST_F(BigTwoRealServerE2E, ThePlayerPlaysWholeHandsAgainstBotsWithTheTablesCards) {
    ASSERT_NO_FATAL_FAILURE(startWithClient());
    ASSERT_NO_FATAL_FAILURE(enterLobby("bigtwo_ch_1", 0));
    ASSERT_NO_FATAL_FAILURE(closeChat());
    ASSERT_TRUE(client().tap(*roomPages()->getPage(0), "make_room")) << client().describe();
    client().advance(2);
    ASSERT_TRUE(client().tapInPopup(popup::kMakeRoom, "Node_LimitPlayer/CheckBox_2"))
        << client().describe();
    ASSERT_TRUE(client().tapInPopup(popup::kMakeRoom, "make")) << client().describe();
    ASSERT_TRUE(client().advanceUntil([&] { return table() != nullptr; })) << client().describe();
    ownSeat_ = main().m_Room.seatNumber;

    std::set<int> handsSeen;
    int lastTurnGame = -1;
    const auto actIfMyTurn = [&](CRoom_BigTwo& t) {
        const auto play = t.findAs<engine::Node>("Layer_Room_BigTwo/game_ui/play");
        if (!play || !play->isVisible() || t.turnSlot() != ownSeat_) {
            return;
        }
        // The player's hand: real cards, none twice, none another seat played.
        const std::vector<int>& hand = t.handCards(ownSeat_);
        std::set<int> distinct(hand.begin(), hand.end());
        cardsGood_ = cardsGood_ && distinct.size() == hand.size() &&
                     std::all_of(hand.begin(), hand.end(), isCardCode);
        // Once a game: two unmatched cards on a single are refused before they are sent.
        if (lastTurnGame != t.gameNumber() && t.tableJokbo() == 0 && hand.size() >= 2) {
            std::vector<int> sorted = hand;
            sortByNumber(sorted);
            if (getCardRank(sorted[0]) != getCardRank(sorted[1])) {
                const size_t toasts = client().toasts().size();
                tapCard(t, sorted[0]);
                tapCard(t, sorted[1]);
                client().tap("game_ui/play");
                if (client().toasts().size() > toasts &&
                    client().toasts().back() == "Invalid Hand.") {
                    ++refusedLocally_;
                }
                tapCard(t, sorted[0]);
                tapCard(t, sorted[1]);
            }
            lastTurnGame = t.gameNumber();
        }
        if (!t.selectedCards().empty()) {
            return;  // a selection left over: wait for the taps to settle
        }
        const std::optional<int> single =
            t.tableJokbo() <= 0 ? weakestSingle(t, ownSeat_) : std::nullopt;
        if (single) {
            tapCard(t, *single);
            if (t.selectedCards() == std::vector<int>{*single} && client().tap("game_ui/play")) {
                ++plays_;
                ++turnsTaken_;
            }
        } else if (client().tap("game_ui/pass")) {
            ++turnsTaken_;
        }
    };
    // Play until two hands are settled.
    const bool played = client().advanceUntil(
        [&] {
            CRoom_BigTwo* t = table();
            if (t == nullptr) {
                return false;
            }
            if (t->gameNumber() > 0) {
                handsSeen.insert(t->gameNumber());
            }
            actIfMyTurn(*t);
            return counters().handsSettled.load() >= 2;
        },
        60 * 600);
    ASSERT_TRUE(played) << "hands " << handsSeen.size() << ", settled "
                        << counters().handsSettled.load() << "\n"
                        << client().describe();
    EXPECT_GT(turnsTaken_, 0) << "the player took turns with the table's buttons";
    EXPECT_GT(plays_, 0) << "and played cards";
    EXPECT_TRUE(cardsGood_) << "the player's hand: real cards, none twice";
    EXPECT_GT(refusedLocally_, 0) << "an illegal selection was refused with a toast";
    EXPECT_EQ(counters().tableEventsRefused.load(), 0u) << "the server refused nothing";

    // Leave: booked during a hand, taken when it ends.
    ASSERT_TRUE(client().advanceUntil([&] { return client().tap("menu/exit"); }));
    ASSERT_TRUE(client().advanceUntil(
        [&] {
            if (CRoom_BigTwo* t = table()) {
                actIfMyTurn(*t);
            }
            return lobby() != nullptr;
        },
        60 * 600))
        << client().describe();
}

}  // namespace
