// The Hold'em table in the whole client: the screen registry builds it for scene 10 from the
// shipped layout, it gives input back so the player can act, and its "exit" leads through the
// server's answer back to the lobby.

#include <gtest/gtest.h>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "net/opcodes.h"
#include "net/packet.h"
#include "tables/holdem/room_holdem.h"
#include "tests/client_harness.h"
#include "tests/entry_messages.h"
#include "ui/popup_ids.h"

namespace {

using harness::ClientHarness;

constexpr int kEdition4ClientVersion = 36;

TEST(HoldemTableE2E, SceneTenIsTheTableAndItsExitLeadsToTheLobby) {
    ClientHarness client;
    ASSERT_TRUE(client.advanceUntilSent(OP_CS_VERSION_CHECK)) << client.describe();
    client.send(entry_messages::versionCheck(kEdition4ClientVersion));
    ASSERT_TRUE(client.advanceUntil([&] { return client.main().m_CurSceneId == kSceneLogin; }))
        << client.describe();

    // As the enter-room reply leaves it: input locked, the table next.
    client.main().My_Infomation.userId = 4242;
    client.main().m_Room.seatNumber = 3;
    client.main().SetInputEnable(false);
    client.main().setNextScene(kSceneHoldem);
    ASSERT_TRUE(client.advanceUntil([&] { return client.main().m_CurSceneId == kSceneHoldem; }));
    auto* table = dynamic_cast<CRoom_Holdem*>(client.main().GetCurrentScene());
    ASSERT_NE(table, nullptr) << client.describe();
    EXPECT_EQ(table->screenPosition(3), 0) << "the local seat sits at the bottom";

    ASSERT_TRUE(client.tap("menu/exit")) << "the table gave input back\n" << client.describe();
    ASSERT_TRUE(client.advanceUntilSent(OP_CS_ROOM_EXIT)) << client.describe();
    CPacket leave(OP_SC_ROOM_USER_LEAVE);
    leave.append<uint32_t>(4242);
    leave.append<uint32_t>(0);
    leave.append<uint32_t>(0);
    client.send(leave);
    ASSERT_TRUE(client.advanceUntil([&] { return client.main().m_CurSceneId == kSceneLobby; }))
        << client.describe();
}

}  // namespace
