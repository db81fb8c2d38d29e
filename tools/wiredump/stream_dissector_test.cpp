// The dissector decodes a stream of real frames (scrambled as the client sends them), cut
// anywhere, and says what it could not read.

#include "tools/wiredump/stream_dissector.h"

#include <gtest/gtest.h>

#include "net/frame.h"
#include "net/messages/logon_messages.h"

namespace {

// Building and dissecting must share this key, or the payloads would not unscramble to the
// expected fields.
constexpr ScramblerKey kKey{0x1234, 0x5A5A, 0x0F0F};

// Joins the frames with nothing between them, so the decoder has to find each boundary from the
// headers alone.
std::vector<uint8_t> streamOf(const std::vector<CPacket>& packets) {
    std::vector<uint8_t> bytes;
    for (const CPacket& p : packets) {
        const std::vector<uint8_t> frame = buildFrame(p, kKey);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

// Three message kinds in one stream check the numbering and the field text; the proof bytes 1, 2,
// 3 must come out masked.
TEST(StreamDissector, DecodesEachFrameThroughTheMessageLayer) {
    const std::vector<uint8_t> bytes =
        streamOf({VersionCheckRequest{}.packet(), LogonRequest{.loginId = "demo01"}.packet(),
                  LogonProofRequest{.proof = {1, 2, 3}}.packet()});
    const DissectedStream stream = dissectStream(bytes, kKey);
    ASSERT_EQ(stream.lines.size(), 3u);
    EXPECT_EQ(stream.lines[0], "#0 OP_CS_VERSION_CHECK");
    EXPECT_EQ(stream.lines[1], "#1 OP_CS_LOGON login_id=\"demo01\" first=1 second=0");
    EXPECT_EQ(stream.lines[2], "#2 OP_CS_LOGON_PROOF proof=***");
    EXPECT_EQ(stream.trailingBytes, 0u);
}

TEST(StreamDissector, ReportsACaptureCutInsideAFrameAndAnOversizedHeader) {
    std::vector<uint8_t> bytes = streamOf({KickNotice{5}.packet(), KickNotice{9}.packet()});
    // Takes two bytes off the second frame: its remaining 6 are reported as trailing, and the
    // first message still decodes.
    bytes.resize(bytes.size() - 2);
    const DissectedStream cut = dissectStream(bytes, kKey);
    ASSERT_EQ(cut.lines.size(), 1u);
    EXPECT_EQ(cut.lines[0], "#0 OP_SC_KICK_NOTICE reason=5");
    EXPECT_EQ(cut.trailingBytes, 6u);

    // Four bytes with no body behind them: the oversized report has to come from the announced
    // length.
    const std::vector<uint8_t> hostile = {0xFF, 0xFF, 0x01, 0x00};
    EXPECT_TRUE(dissectStream(hostile, kKey).oversizedFrame);
}

}  // namespace
