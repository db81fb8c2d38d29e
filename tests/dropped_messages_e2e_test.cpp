// The whole client against a server that sends malformed messages without end: its log shows
// the first few and then holds the rest back, so a hostile server cannot fill it.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "net/dropped_message_log.h"
#include "net/messages/room_messages.h"
#include "net/opcodes.h"
#include "tests/client_harness.h"
#include "tests/entry_messages.h"

namespace {

using harness::ClientHarness;

constexpr int kEdition4ClientVersion = 36;

size_t linesContaining(const ClientHarness& client, const std::string& text) {
    size_t count = 0;
    for (const std::string& line : client.logLines()) {
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

TEST(DroppedMessagesE2E, AFloodOfMalformedMessagesWritesOnlyTheFirstFewLines) {
    ClientHarness client;
    ASSERT_TRUE(client.advanceUntilSent(OP_CS_VERSION_CHECK)) << client.describe();
    client.send(entry_messages::versionCheck(kEdition4ClientVersion));
    ASSERT_TRUE(client.advanceUntil([&] { return client.main().m_CurSceneId == kSceneLogin; }))
        << client.describe();

    // The room reply with its result only: far too short, dropped by the main controller.
    CPacket malformed(JoinRoomReply::kOpcode);
    malformed.append<uint8_t>(0);
    constexpr size_t kFlood = 40;
    const auto start = std::chrono::steady_clock::now();
    client.peer().sendMany(std::vector<CPacket>(kFlood, malformed));
    const std::string dispatched = "DispatchPacket! OpCode : " + std::to_string(OP_SC_JOIN_ROOM);
    ASSERT_TRUE(client.advanceUntil([&] { return linesContaining(client, dispatched) == kFlood; }))
        << client.describe();

    // Every window of the limit that the flood spanned may write its lines; a slow run under
    // the sanitizers spans more than one.
    const auto windows =
        1 + (std::chrono::steady_clock::now() - start) / dropped_message_log::kClientLimit.window;
    const size_t written = linesContaining(client, "(OP_SC_JOIN_ROOM) dropped");
    EXPECT_GE(written, 1u);
    EXPECT_LE(written,
              static_cast<size_t>(windows) * dropped_message_log::kClientLimit.linesPerWindow);
    EXPECT_LT(written, kFlood);
}

}  // namespace
