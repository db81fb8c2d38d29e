/*
 * Floods the reader with malformed room replies and counts the lines that reach the captured log.
 * The fixture allows 3 lines per 10 seconds and reads time from now_, which the tests move by
 * hand, so windows end without waiting.
 */
#include "net/dropped_message_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/base/testing/log_capture.h"
#include "net/messages/room_messages.h"
#include "net/packet.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kDropped = "(OP_SC_JOIN_ROOM) dropped";
// A flood of 10 under a limit of 3 leaves 10 - 3 = 7 held back.
constexpr const char* kCountLine = "network: 7 more dropped-message lines not logged";

// A hostile server's message: the room reply's opcode with a payload far too short for it.
void receiveMalformedJoinReply() {
    CPacket packet(JoinRoomReply::kOpcode);
    packet.append<uint8_t>(0);
    EXPECT_FALSE(JoinRoomReply::read(packet));
}

class DroppedMessageLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        dropped_message_log::setLimit(engine::LogLimit{3, 10s}, [this] { return now_; });
    }
    // The limit is process-wide and its clock points into this fixture, so both must be gone
    // before the fixture is.
    void TearDown() override { dropped_message_log::setLimit(std::nullopt); }

    void floodOfTen() {
        for (int i = 0; i < 10; ++i) {
            receiveMalformedJoinReply();
        }
    }

    std::chrono::steady_clock::time_point now_ = std::chrono::steady_clock::time_point{} + 1h;
    engine::testing::LogCapture log_;
};

TEST_F(DroppedMessageLogTest, AFloodWritesItsFirstLinesAndTheCountOnceTheWindowIsOver) {
    floodOfTen();
    EXPECT_EQ(log_.countContaining(kDropped), 3u);
    dropped_message_log::reportSuppressed();
    EXPECT_FALSE(log_.mentions("more dropped-message lines"))
        << "the count waits for the end of its window";

    now_ += 10s;
    dropped_message_log::reportSuppressed();
    EXPECT_EQ(log_.countContaining(kCountLine), 1u);
    // The first report took the count, so a second has nothing to write.
    dropped_message_log::reportSuppressed();
    EXPECT_EQ(log_.countContaining("more dropped-message lines"), 1u) << "counted once only";

    // The next window writes lines again.
    floodOfTen();
    // 3 lines from the first window and 3 from this one.
    EXPECT_EQ(log_.countContaining(kDropped), 6u);
}

TEST_F(DroppedMessageLogTest, TheCountAlsoComesWithTheFirstLineOfTheNextWindow) {
    floodOfTen();
    now_ += 11s;
    // No report runs between the windows here, so admit itself writes the count, just ahead of
    // this message's own line.
    receiveMalformedJoinReply();
    const auto lines = log_.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], kCountLine);
    EXPECT_NE(lines.back().find(kDropped), std::string::npos);
}

// Uses no fixture, so no limit is set and admit returns true for each message.
TEST(DroppedMessageLog, WithoutALimitEveryLineIsWritten) {
    engine::testing::LogCapture log;
    for (int i = 0; i < 10; ++i) {
        receiveMalformedJoinReply();
    }
    EXPECT_EQ(log.countContaining(kDropped), 10u);
}

}  // namespace
