/*
 * Checks frame building and the stream decoder against each other and against the expected header
 * bytes. Packets are framed, joined into one stream and cut apart again in chunks of several
 * sizes, and the payload limit is tried on both the sending and the receiving side.
 */
#include "net/frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
constexpr ScramblerKey kKey{14972, 28459, 39119};

CPacket textPacket(uint16_t opcode, const std::string& text) {
    CPacket packet(opcode);
    packet << text;
    return packet;
}

// The opcode 0x0102 has two different bytes, so a swapped byte order would show. The text "abc"
// makes a payload of four bytes, one more than its letters.
TEST(FrameTest, FrameIsPlainHeaderThenScrambledPayload) {
    const CPacket packet = textPacket(0x0102, "abc");
    const Bytes frame = buildFrame(packet, kKey);
    ASSERT_EQ(frame.size(), kFrameHeaderSize + 4);
    EXPECT_EQ(frame[0], 4);
    EXPECT_EQ(frame[1], 0);
    EXPECT_EQ(frame[2], 0x02);
    EXPECT_EQ(frame[3], 0x01);

    Bytes expected(4);
    scramble(kKey, packet.payload(), expected.data(), 4);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame.begin() + 4));

    const FrameHeader header = parseFrameHeader(frame.data());
    EXPECT_EQ(header.length, 4);
    EXPECT_EQ(header.opcode, 0x0102);
}

// The same packet is used twice: exactly 20000 bytes must pass, and the single byte appended
// afterwards makes 20001, which must throw.
TEST(FrameTest, LargestPayloadIsFramedAndOneMoreIsRefused) {
    CPacket largest(231);
    const Bytes block(kMaxFramePayload, 0x11);
    largest.append(block.data(), static_cast<uint32_t>(block.size()));
    const Bytes frame = buildFrame(largest, kKey);
    EXPECT_EQ(parseFrameHeader(frame.data()).length, kMaxFramePayload);

    largest.append(uint8_t{0});
    EXPECT_THROW(buildFrame(largest, kKey), CPacketException);
}

TEST(FrameTest, DecoderCutsAnyChunkingIntoTheSameFrames) {
    // The middle packet has no payload, so its frame is a bare header and must come out without
    // waiting for further bytes.
    const std::vector<CPacket> packets = {textPacket(9, "hello"), CPacket(45),
                                          textPacket(10, std::string(300, 'z'))};
    Bytes stream;
    for (const CPacket& packet : packets) {
        const Bytes frame = buildFrame(packet, kKey);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    // One byte at a time, a header split from its payload, everything at once.
    for (size_t chunk : {size_t{1}, size_t{3}, size_t{5}, size_t{64}, stream.size()}) {
        FrameDecoder decoder(kKey);
        std::vector<CPacket> out;
        for (size_t at = 0; at < stream.size(); at += chunk) {
            decoder.feed(stream.data() + at, std::min(chunk, stream.size() - at));
            CPacket packet;
            FrameDecoder::Result result;
            // Drained after each chunk, as a reader of a live stream would do. The loop must end
            // with kNeedMore, since kTooLarge would stop it just as well.
            while ((result = decoder.next(packet)) == FrameDecoder::kFrame) {
                // Stores a copy, because the next call to next() refills the same packet.
                out.push_back(packet);
            }
            EXPECT_EQ(result, FrameDecoder::kNeedMore);
        }
        ASSERT_EQ(out.size(), packets.size()) << "chunk " << chunk;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].opcode(), packets[i].opcode());
            ASSERT_EQ(out[i].writePos(), packets[i].writePos());
            EXPECT_TRUE(std::equal(out[i].payload(), out[i].payload() + out[i].writePos(),
                                   packets[i].payload()));
            // A decoded packet must be ready to read from its start.
            EXPECT_EQ(out[i].readPos(), 0u);
        }
        EXPECT_EQ(decoder.buffered(), 0u);
    }
}

// The refusal comes from the header alone, with no payload byte fed. The valid frame that follows
// must not revive the decoder: feed() drops it, so the buffered count stays at zero.
TEST(FrameTest, DecoderRefusesAnOversizedHeaderForGood) {
    FrameDecoder decoder(kKey);
    const uint8_t header[] = {0x21, 0x4E, 0x09, 0x00};  // 20001 bytes announced
    decoder.feed(header, sizeof header);
    CPacket packet;
    EXPECT_EQ(decoder.next(packet), FrameDecoder::kTooLarge);

    const Bytes good = buildFrame(textPacket(9, "x"), kKey);
    decoder.feed(good.data(), good.size());
    EXPECT_EQ(decoder.next(packet), FrameDecoder::kTooLarge)
        << "after a bad header the stream cannot be trusted";
    EXPECT_EQ(decoder.buffered(), 0u) << "nothing kept for the refused stream";
}

}  // namespace
