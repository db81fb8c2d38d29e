// The screens that are not built yet, in the whole client: after a logon against the scripted
// peer, a table whose game is not built yet names itself, can be read and touched, and its
// button leaves the room: the server's leave notice for the player opens the lobby.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "engine/widgets/text.h"
#include "net/messages/table_messages.h"
#include "net/opcodes.h"
#include "scenes/placeholder/pending_table.h"
#include "tests/client_harness.h"
#include "tests/entry_messages.h"
#include "ui/popup_ids.h"

namespace {

using harness::ClientHarness;
using harness::ClientOptions;
using ::testing::HasSubstr;

constexpr int kEdition4ClientVersion = 36;

std::string textAt(const ClientHarness& client, std::string_view path) {
    auto text = std::dynamic_pointer_cast<engine::ui::Text>(client.find(path));
    return text ? text->getString() : "(no text at " + std::string(path) + ")";
}

bool loginFormShown(const ClientHarness& client) {
    return client.main().m_CurSceneId == kSceneLogin && client.popup(popup::kLogIn) &&
           client.popup(popup::kLogIn)->isVisible();
}

// A table whose game is not built yet: the player really is in the room, so the way back is the
// room exit, and the server's leave notice for the player's own id opens the lobby.
TEST(NotBuiltE2E, EveryTableWithoutItsGameNamesItAndLeavesTheRoomToTheLobby) {
    ClientHarness client;
    ASSERT_TRUE(client.advanceUntilSent(OP_CS_VERSION_CHECK)) << client.describe();
    client.send(entry_messages::versionCheck(kEdition4ClientVersion));
    ASSERT_TRUE(client.advanceUntil([&] { return loginFormShown(client); })) << client.describe();
    client.main().My_Infomation.userId = 4711;
    client.main().m_Channel = 1;

    const struct {
        int id;
        const char* game;
        const char* className;
    } tables[] = {{kSceneBaccarat, "Baccarat table", "CRoom_Baccarat"},
                  {kSceneBlackjack, "Blackjack table", "CRoom_Blackjack"}};
    size_t exits = 0;
    for (const auto& t : tables) {
        SCOPED_TRACE(t.className);
        // As a join request leaves it.
        client.main().SetInputEnable(false);
        client.main().setNextScene(t.id);
        ASSERT_TRUE(client.advanceUntil([&] { return client.main().m_CurSceneId == t.id; }));
        ASSERT_NE(dynamic_cast<CPendingTable*>(client.main().GetCurrentScene()), nullptr);
        EXPECT_THAT(textAt(client, "panel/title"), HasSubstr(t.game));
        EXPECT_THAT(textAt(client, "panel/message"), HasSubstr(t.className));
        EXPECT_THAT(client.screenDump(), HasSubstr("BACK TO LOBBY"));
        ASSERT_TRUE(client.tap("panel/back")) << client.describe();
        ASSERT_TRUE(client.advanceUntilSent(OP_CS_ROOM_EXIT, ++exits)) << client.describe();
        client.send(RoomUserLeave{.userId = 4711}.packet());
        ASSERT_TRUE(client.advanceUntil([&] { return client.main().m_CurSceneId == kSceneLobby; }))
            << client.describe();
    }
}

}  // namespace
