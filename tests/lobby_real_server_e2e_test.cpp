// The lobby between the real client and the real server, both in this process over loopback:
// browsing the seeded lobbies of two games, a locked table made, left and joined again with its
// password, quick join, chat between the client and a second player, and the jackpot counter
// moving. The second player is the server tests' protocol client: the game client keeps
// process-wide state, so one runs at a time.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "engine/widgets/list_view.h"
#include "engine/widgets/page_view.h"
#include "engine/widgets/text.h"
#include "net/messages/game_kinds.h"
#include "net/messages/lobby_messages.h"
#include "net/messages/result_codes.h"
#include "net/opcodes.h"
#include "scenes/lobby/lobby_holdem.h"
#include "server/server_config.h"
#include "tests/real_server_client_fixture.h"
#include "ui/popup_ids.h"

namespace {

using harness::ClientHarness;
using harness::ClientOptions;
using pelora::server::testing::LobbyFixture;
using pelora::server::testing::TestPlayer;
using ::testing::HasSubstr;

class LobbyRealServerE2E : public harness::RealServerClientTest {};

TEST_F(LobbyRealServerE2E, ThePlayerPagesThroughTheSeededTablesOfHoldemAndBigTwo) {
    config_.lobby.demoTablesPerLobby = 2;
    config_.lobby.demoPlayersPerTable = 2;
    ASSERT_NO_FATAL_FAILURE(startWithClient());
    ASSERT_NO_FATAL_FAILURE(enterLobby("holdem_ch_1", 2));
    EXPECT_EQ(main().m_GameKind, kGameHoldem);
    ASSERT_NO_FATAL_FAILURE(closeChat());

    // The first table page asks for its seats; the demo players sit in its panels.
    ASSERT_TRUE(client().tap("room_next")) << client().describe();
    ASSERT_TRUE(client().advanceUntil([&] {
        const ListBoxItem_Room* room = lobby()->GetRoom(lobby()->selectedRoomId());
        return room != nullptr && room->seats.size() == 9 &&
               room->seats[0].nickname.rfind("demo-", 0) == 0;
    })) << client().describe();
    EXPECT_THAT(client().screenDump(), HasSubstr("demo-"));
    EXPECT_EQ(roomPages()->getCurrentPageIndex(), 1);

    ASSERT_TRUE(client().advanceUntil([&] { return client().tap("top_cover/back"); }));
    ASSERT_TRUE(client().advanceUntil([&] { return sceneIs(kSceneChannel); }));
    ASSERT_NO_FATAL_FAILURE(enterLobby("bigtwo_ch_0", 2));
    EXPECT_EQ(main().m_GameKind, kGameBigTwo);
    EXPECT_EQ(main().m_Channel, 0);
    EXPECT_EQ(lobby()->rooms()[0]->seats.size(), 4u);
}

// The player makes a locked Big Two table; a second player cannot sit without the password and
// sits with it; the player leaves, sees the table in the list and joins it again, first with a
// wrong password (the server refuses and the client says so), then with the right one.
TEST_F(LobbyRealServerE2E, ALockedTableIsMadeLeftAndJoinedAgainOnlyWithItsPassword) {
    ASSERT_NO_FATAL_FAILURE(startWithClient());
    const TestPlayer friendly = logOn("friend02");
    enterLobby(friendly, kGameBigTwo, kChannelMoney);

    ASSERT_NO_FATAL_FAILURE(enterLobby("bigtwo_ch_1", 0));
    ASSERT_TRUE(client().tap(*roomPages()->getPage(0), "make_room")) << client().describe();
    client().advance(1);
    ASSERT_TRUE(client().tapInPopup(popup::kMakeRoom, "CheckBox_PWD"));
    ASSERT_TRUE(client().typeInPopup(popup::kMakeRoom, "edit_PassWord", "sesame"));
    ASSERT_TRUE(client().tapInPopup(popup::kMakeRoom, "make"));
    ASSERT_TRUE(client().advanceUntil([&] { return sceneIs(kSceneBigTwo); }))
        << client().describe();

    const auto added = nextOf<LobbyAddRoom>(friendly);
    ASSERT_TRUE(added && added->rooms.size() == 1);
    const LobbyRoomRecord table = added->rooms[0];
    EXPECT_EQ(table.password, "*") << "only a marker leaves the server";
    EXPECT_EQ(table.maxPlayers, 2);
    friendly.send(JoinRoomRequest{.roomId = table.roomId}.packet());
    EXPECT_EQ(nextOf<JoinRoomReply>(friendly)->result, result::kJoinWrongPassword);
    friendly.send(JoinRoomRequest{.roomId = table.roomId, .hasPassword = true, .password = "sesame"}
                      .packet());
    EXPECT_EQ(nextOf<JoinRoomReply>(friendly)->result, result::kOk);

    // Leave: back in the lobby, the table stays (the friend sits there).
    ASSERT_TRUE(client().advanceUntil([&] { return client().tap("menu/exit"); }))
        << client().describe();
    ASSERT_NO_FATAL_FAILURE(enterLobbyAfterLeaving(1));
    ASSERT_NO_FATAL_FAILURE(closeChat());

    ASSERT_NO_FATAL_FAILURE(playTable(table.roomId));
    client().advance(1);
    ASSERT_TRUE(client().typeInPopup(popup::kEnterSecretRoom, "bg/input_pwd", "sesam"));
    ASSERT_TRUE(client().tapInPopup(popup::kEnterSecretRoom, "bg/enter_room"));
    ASSERT_TRUE(client().advanceUntil([&] { return client().messageBox().has_value(); }))
        << client().describe();
    EXPECT_TRUE(sceneIs(kSceneLobby));
    ASSERT_TRUE(client().tapInPopup(popup::kMessageBox, "bg/ok"));
    client().advance(1);

    ASSERT_NO_FATAL_FAILURE(playTable(table.roomId));
    client().advance(1);
    ASSERT_TRUE(client().typeInPopup(popup::kEnterSecretRoom, "bg/input_pwd", "sesame"));
    ASSERT_TRUE(client().tapInPopup(popup::kEnterSecretRoom, "bg/enter_room"));
    ASSERT_TRUE(client().advanceUntil([&] { return sceneIs(kSceneBigTwo); }))
        << client().describe();
    EXPECT_EQ(main().m_Room.number, table.roomId);
    EXPECT_THAT(client().whereInTheClear("sesame"), ::testing::IsEmpty());
}

// Quick join with no table answers "no room" and the client makes one; with a friend's open
// table in the lobby, quick join seats the player there.
TEST_F(LobbyRealServerE2E, QuickJoinMakesATableWhenNoneFitsAndOtherwiseTakesAnOpenSeat) {
    ASSERT_NO_FATAL_FAILURE(startWithClient());
    ASSERT_NO_FATAL_FAILURE(enterLobby("holdem_ch_0", 0));
    auto stakes =
        std::dynamic_pointer_cast<engine::ui::PageView>(client().find("PageView_SeedMoney"));
    ASSERT_TRUE(stakes);
    ASSERT_TRUE(client().tap(*stakes->getPage(0), "quick_join")) << client().describe();
    ASSERT_TRUE(client().advanceUntil([&] { return sceneIs(kSceneHoldem); }))
        << client().describe();
    const uint32_t madeRoom = main().m_Room.number;
    EXPECT_NE(madeRoom, 0u);
    ASSERT_TRUE(client().advanceUntil([&] { return client().tap("menu/exit"); }))
        << client().describe();
    ASSERT_NO_FATAL_FAILURE(enterLobbyAfterLeaving(0));

    const TestPlayer friendly = logOn("friend02");
    enterLobby(friendly, kGameHoldem, kChannelSilver);
    MakeRoomRequest make;
    make.maxPlayers = 9;
    friendly.send(make.packet());
    const auto made = nextOf<MakeRoomReply>(friendly);
    ASSERT_TRUE(made && made->result == 0);
    ASSERT_TRUE(client().advanceUntil([&] { return lobby()->rooms().size() == 1; }))
        << client().describe();

    stakes = std::dynamic_pointer_cast<engine::ui::PageView>(client().find("PageView_SeedMoney"));
    ASSERT_TRUE(client().tap(*stakes->getPage(0), "quick_join")) << client().describe();
    ASSERT_TRUE(client().advanceUntil([&] { return sceneIs(kSceneHoldem); }))
        << client().describe();
    EXPECT_EQ(main().m_Room.number, made->roomNumber);
}

// Chat is sent in edition 0. A line typed in the lobby reaches the other player named by the
// server; the other player's line shows in the client's chat box with the sender's name.
TEST_F(LobbyRealServerE2E, ChatLinesGoBetweenThePlayersOfALobbyNamedByTheServer) {
    ASSERT_NO_FATAL_FAILURE(startWithClient(0));
    const TestPlayer friendly = logOn("friend02");
    enterLobby(friendly, kGameHoldem, kChannelSilver);
    ASSERT_NO_FATAL_FAILURE(enterLobby("holdem_ch_0", 0));
    auto chat = client().popup(popup::kChatBox);
    ASSERT_TRUE(chat && chat->isVisible()) << "the first visit opens the chat box";

    ASSERT_TRUE(client().typeInPopup(popup::kChatBox, "bg/edit_chat", "hello table"));
    ASSERT_TRUE(client().tapInPopup(popup::kChatBox, "bg/send_chat"));
    std::optional<ChatLine> heard;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!heard && std::chrono::steady_clock::now() < deadline) {
        client().advance(1);  // the client's network thread sends; the friend reads
        if (auto packet = friendly.client->receive(std::chrono::milliseconds(10))) {
            if (packet->opcode() == OP_SC_CHAT) {
                heard = ChatLine::read(*packet);
            }
        }
    }
    ASSERT_TRUE(heard) << client().describe();
    EXPECT_EQ(heard->text, "hello table");
    EXPECT_EQ(heard->sender, "Player");

    friendly.send(ChatRequest{.kind = 0, .nickname = "Forged", .text = "hi back"}.packet());
    const auto chatLines = [&] {
        std::string all;
        for (const auto& line :
             chat->findAs<engine::ui::ListView>("bg/ListView_Chat")->getItems()) {
            if (auto text = std::dynamic_pointer_cast<engine::ui::Text>(line)) {
                all += text->getString() + "\n";
            }
        }
        return all;
    };
    ASSERT_TRUE(client().advanceUntil([&] {
        return chatLines().find("Friend : hi back") != std::string::npos;
    })) << chatLines();
    EXPECT_EQ(chatLines().find("Forged"), std::string::npos);
}

// The server drips into the jackpot pools; the lobby's counter follows the pushed values.
TEST_F(LobbyRealServerE2E, TheJackpotCounterMovesAsTheServerPushesThePool) {
    config_.economy.jackpotDripInterval = std::chrono::milliseconds(50);
    config_.economy.jackpotDripAmount = 1'000;
    ASSERT_NO_FATAL_FAILURE(startWithClient());
    ASSERT_NO_FATAL_FAILURE(enterLobby("holdem_ch_0", 0));
    ASSERT_TRUE(client().advanceUntil([&] { return main().m_GameValues[kGameHoldem] > 0; }))
        << client().describe();
    const int64_t first = main().m_GameValues[kGameHoldem];
    ASSERT_TRUE(client().advanceUntil([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return main().m_GameValues[kGameHoldem] > first;
    })) << client().describe();
    EXPECT_TRUE(client().find("jackpot/num_0")->isVisible());
    EXPECT_TRUE(client().find("jackpot/num_3")->isVisible()) << "at least 1,000 shows 4 digits";
    EXPECT_TRUE(client().find("jackpot/comma_0")->isVisible());
}

}  // namespace
