// The Baccarat and Blackjack rooms between the real client and the real server, in one process,
// in an edition that offers them (0; the shipped edition says "Coming Soon!"): the player goes
// from the channel screen to the lobby, makes a room, watches rounds the server deals and
// leaves; the Blackjack room opens and its exit leads back to the lobby.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "engine/widgets/page_view.h"
#include "engine/widgets/text.h"
#include "net/messages/game_kinds.h"
#include "server/games/baccarat/punto_banco.h"
#include "tables/baccarat/room_baccarat.h"
#include "tables/blackjack/room_blackjack.h"
#include "tests/real_server_client_fixture.h"

namespace {

// An edition with both rooms on its channel screen.
constexpr int kEditionWithTheRooms = 0;

class BaccaratRealServerE2E : public harness::RealServerClientTest {
protected:
    void SetUp() override {
        RealServerClientTest::SetUp();
        auto& pace = config_.tables.baccarat;
        // Short steps: the cards' flight (a third of a second of frame time) ends within one at
        // the harness's pace, and the test needs no wall-clock seconds per round.
        pace.firstRound = std::chrono::milliseconds(50);
        pace.cardStep = std::chrono::milliseconds(60);
        pace.resultPause = std::chrono::milliseconds(100);
    }

    // The channel screen's second page holds the Baccarat and Blackjack channels.
    void showSecondChannelPage() {
        auto pages =
            std::dynamic_pointer_cast<engine::ui::PageView>(client().find("PageView_channel"));
        ASSERT_NE(pages, nullptr) << client().describe();
        pages->scrollToPage(1);
        client().advance(30);
    }

    // From the lobby's page of making tables, as the player taps it.
    void makeRoom() {
        ASSERT_NO_FATAL_FAILURE(closeChat());
        ASSERT_TRUE(client().tap(*roomPages()->getPage(0), "make_room")) << client().describe();
    }

    CRoom_Baccarat* baccarat() const {
        return dynamic_cast<CRoom_Baccarat*>(client_->main().GetCurrentScene());
    }
};

TEST_F(BaccaratRealServerE2E, ThePlayerWatchesRoundsWithTheRightWinnersAndLeaves) {
    ASSERT_NO_FATAL_FAILURE(startWithClient(kEditionWithTheRooms));
    ASSERT_EQ(main().m_EditionId, kEditionWithTheRooms);
    ASSERT_NO_FATAL_FAILURE(showSecondChannelPage());
    ASSERT_NO_FATAL_FAILURE(enterLobby("baccarat_ch_0", 0));
    EXPECT_EQ(main().m_GameKind, kGameBaccarat);
    ASSERT_NO_FATAL_FAILURE(makeRoom());
    ASSERT_TRUE(client().advanceUntil([&] { return baccarat() != nullptr; }))
        << client().describe();
    const int ownSeat = main().m_Room.seatNumber;
    ASSERT_TRUE(client().advanceUntil([&] {
        return baccarat() != nullptr && baccarat()->seatPanel(ownSeat)->root->isVisible();
    })) << "the player's own seat is shown";

    // Each result as the table shows it, checked against the rules on the cards it shows.
    int checked = 0;
    int lastRound = 0;
    std::map<int, int> winners;
    bool cardsBeforeEveryResult = true;
    const bool watched = client().advanceUntil(
        [&] {
            CRoom_Baccarat* table = baccarat();
            if (table == nullptr) {
                return false;
            }
            if (table->roundsSeen() != lastRound) {
                lastRound = table->roundsSeen();
                const std::vector<int32_t>& player = table->handCards(0);
                const std::vector<int32_t>& banker = table->handCards(1);
                cardsBeforeEveryResult =
                    cardsBeforeEveryResult && player.size() >= 2 && banker.size() >= 2;
                const int p = pelora::server::baccarat::handPoints(player);
                const int b = pelora::server::baccarat::handPoints(banker);
                EXPECT_EQ(table->winner(), pelora::server::baccarat::winnerOf(p, b))
                    << "round " << table->gameNumber();
                EXPECT_EQ(table->findAs<engine::ui::Text>("table/player_total")->getString(),
                          std::to_string(p));
                EXPECT_EQ(table->findAs<engine::ui::Text>("table/banker_total")->getString(),
                          std::to_string(b));
                ++winners[table->winner()];
                ++checked;
            }
            return checked >= 4;
        },
        60 * 600);
    ASSERT_TRUE(watched) << "rounds seen " << checked << "\n" << client().describe();
    EXPECT_TRUE(cardsBeforeEveryResult) << "both hands were on the table before each winner";
    EXPECT_EQ(baccarat()->record().size(), 4u);
    for (const engine::ui::Widget* control : baccarat()->bettingControls()) {
        EXPECT_FALSE(control->isEnabled()) << control->getName();
    }
    EXPECT_EQ(main().My_Infomation.silver, kStartingBalance) << "watching costs nothing";

    ASSERT_TRUE(client().advanceUntil([&] { return client().tap("exit"); }));
    ASSERT_NO_FATAL_FAILURE(enterLobbyAfterLeaving(0));
    EXPECT_EQ(main().m_CurSceneId, kSceneLobby);
}

TEST_F(BaccaratRealServerE2E, TheBlackjackRoomOpensAndItsExitLeadsBackToTheLobby) {
    ASSERT_NO_FATAL_FAILURE(startWithClient(kEditionWithTheRooms));
    ASSERT_NO_FATAL_FAILURE(showSecondChannelPage());
    ASSERT_NO_FATAL_FAILURE(enterLobby("blackjack_ch_0", 0));
    EXPECT_EQ(main().m_GameKind, kGameBlackjack);
    ASSERT_NO_FATAL_FAILURE(makeRoom());
    ASSERT_TRUE(client().advanceUntil([&] {
        return dynamic_cast<CRoom_Blackjack*>(main().GetCurrentScene()) != nullptr &&
               !main().areListenersPaused();
    })) << client().describe();
    ASSERT_TRUE(client().advanceUntil([&] { return client().tap("exit"); }));
    ASSERT_NO_FATAL_FAILURE(enterLobbyAfterLeaving(0));
    EXPECT_EQ(main().m_CurSceneId, kSceneLobby);
}

}  // namespace
