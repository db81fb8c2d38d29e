/*
 * Pins down the payload format and the bounds rules of CPacket. The tests write fields with << or
 * append(), then check either the raw bytes or what >> and read() give back. Several of them
 * provoke a refusal and then check that the packet is unchanged and still usable. The last test
 * covers packets whose payload came from a refill, a copy or a move.
 */
#include "net/packet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// Copies everything written so far, from offset 0 to the write position, whatever has already been
// read.
std::vector<uint8_t> bytesOf(const CPacket& packet) {
    return std::vector<uint8_t>(packet.payload(), packet.payload() + packet.writePos());
}

TEST(PacketTest, FieldsAreWrittenLittleEndianWithoutPadding) {
    CPacket packet(13);
    packet << uint8_t{0xAB} << true << false << uint16_t{0x1234} << int32_t{-2}
           << uint32_t{0x89ABCDEF} << int64_t{0x0102030405060708} << 1.5 << std::string("hi")
           << std::string();
    // The sizes add up to 3 + 2 + 4 + 4 + 8 + 8 + 3 + 1 = 33 bytes, so padding anywhere would
    // change the length as well as the content. The opcode 13 is not among them: it is kept apart
    // from the payload.
    const std::vector<uint8_t> expected = {
        0xAB, 0x01, 0x00,                                // uint8, bool true, bool false
        0x34, 0x12,                                      // uint16
        0xFE, 0xFF, 0xFF, 0xFF,                          // int32 -2
        0xEF, 0xCD, 0xAB, 0x89,                          // uint32
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // int64
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F,  // float64 1.5, IEEE-754 raw bytes
        'h',  'i',  0x00,                                // string
        0x00,                                            // empty string: one 0 byte
    };
    EXPECT_EQ(bytesOf(packet), expected);
    EXPECT_EQ(packet.opcode(), 13);
}

TEST(PacketTest, EveryFieldTypeReadsBackWhatWasWritten) {
    CPacket packet;
    // The braces and casts matter, because the C++ type picks the field width. 4000000000 does not
    // fit in an int32, so a signed mix-up would show.
    packet << uint8_t{200} << uint16_t{65535} << uint32_t{4000000000u}
           << std::numeric_limits<int32_t>::min() << std::numeric_limits<int64_t>::min() << true
           << 3.25 << std::string("text") << char{'x'};
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    int32_t i32 = 0;
    int64_t i64 = 0;
    bool flag = false;
    double real = 0;
    std::string text;
    // The payload carries no type tags, so fields must be read in the order and with the types
    // they were written.
    packet >> u8 >> u16 >> u32 >> i32 >> i64 >> flag >> real >> text;
    EXPECT_EQ(u8, 200);
    EXPECT_EQ(u16, 65535);
    EXPECT_EQ(u32, 4000000000u);
    EXPECT_EQ(i32, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(i64, std::numeric_limits<int64_t>::min());
    EXPECT_TRUE(flag);
    EXPECT_EQ(real, 3.25);
    EXPECT_EQ(text, "text");
    EXPECT_EQ(packet.read<char>(), 'x');
    EXPECT_FALSE(packet.hasRemaining());
}

TEST(PacketTest, AnyNonZeroByteReadsAsTrue) {
    CPacket packet;
    // 0x80 has its lowest bit clear, so a read that tested only that bit would fail here.
    packet << uint8_t{0} << uint8_t{1} << uint8_t{0x80};
    EXPECT_FALSE(packet.read<bool>());
    EXPECT_TRUE(packet.read<bool>());
    EXPECT_TRUE(packet.read<bool>());
}

TEST(PacketTest, PayloadOfExactly65535BytesIsAcceptedAndOneMoreThrows) {
    CPacket packet;
    // 65534 bytes plus the single byte below reach the limit of 65535 exactly.
    const std::vector<uint8_t> block(65534, 0x5A);
    packet.append(block.data(), static_cast<uint32_t>(block.size()));
    packet.append(uint8_t{1});
    EXPECT_EQ(packet.writePos(), 65535u);

    EXPECT_THROW(packet.append(uint8_t{2}), CPacketException);
    // Even an empty string needs one byte for its terminator, so a full packet refuses it.
    EXPECT_THROW(packet << std::string(), CPacketException);
    EXPECT_EQ(packet.writePos(), 65535u) << "a refused append must write nothing";
}

TEST(PacketTest, RefusedAppendsLeaveThePacketAsItWas) {
    CPacket packet;
    packet << uint32_t{7};
    const std::vector<uint8_t> before = bytesOf(packet);

    // With the 4 bytes already written, 65532 more make 65536, one over the limit. In the second
    // case 4 + 4294967295 wraps to 3 in 32 bits; the refusal has to come before any copying, as
    // the buffer is far shorter than that length. In the third, 4 + 65531 is exactly 65535 and the
    // terminator is the byte too many.
    const std::vector<uint8_t> tooBig(65535 - 3, 0);
    EXPECT_THROW(packet.append(tooBig.data(), static_cast<uint32_t>(tooBig.size())),
                 CPacketException);
    // A length that would wrap a 32-bit sum back under the limit.
    EXPECT_THROW(packet.append(tooBig.data(), std::numeric_limits<uint32_t>::max()),
                 CPacketException);
    // A string whose bytes fit but whose terminator does not.
    EXPECT_THROW(packet << std::string(65535 - 4, 'a'), CPacketException);

    EXPECT_EQ(bytesOf(packet), before);
}

TEST(PacketTest, ShortReadThrowsAndLeavesThePositionSoASmallerReadStillWorks) {
    CPacket packet;
    for (uint8_t i = 1; i <= 7; ++i) {
        packet << i;
    }
    int64_t money = 0;
    // Seven bytes are there and an int64 needs eight. The position must stay at 0 rather than move
    // to the end, or the one-byte read below would fail.
    EXPECT_THROW(packet >> money, CPacketException);
    EXPECT_EQ(packet.readPos(), 0u);
    EXPECT_EQ(packet.read<uint8_t>(), 1);
    EXPECT_EQ(packet.readPos(), 1u);

    uint8_t block[7];
    // One byte is already read, so 6 remain: 7 is refused and 6 then succeeds.
    EXPECT_THROW(packet.read(block, 7), CPacketException);
    EXPECT_EQ(packet.readPos(), 1u);
    packet.read(block, 6);
    EXPECT_FALSE(packet.hasRemaining());
    EXPECT_THROW(packet.read<bool>(), CPacketException);
}

TEST(PacketTest, StringReadStopsAtTheEndOfThePayload) {
    CPacket packet;
    packet << std::string("first");
    // Appended as raw bytes, so no terminator follows and the end of the payload has to end the
    // string.
    const uint8_t unterminated[] = {'l', 'a', 's', 't'};
    packet.append(unterminated, sizeof unterminated);

    std::string first, last, past;
    packet >> first >> last;
    EXPECT_EQ(first, "first");
    EXPECT_EQ(last, "last");
    // Unlike the fixed-size reads, a string read at the end of the payload gives an empty string
    // instead of throwing.
    EXPECT_NO_THROW(packet >> past);
    EXPECT_EQ(past, "");
}

TEST(PacketTest, StringReadKeepsBytesAboveAsciiUntouched) {
    // Server text is EUC-KR and goes through unconverted.
    const std::string eucKr = "\xB0\xA1\xB3\xAA";
    CPacket packet;
    packet << eucKr;
    std::string back;
    packet >> back;
    EXPECT_EQ(back, eucKr);
}

TEST(PacketTest, PreparedReceivePayloadIsReadFromTheStart) {
    CPacket packet(9);
    // The write position already covers all 3 bytes when this returns; the caller fills them in
    // through the pointer.
    uint8_t* bytes = packet.prepareReceive(3);
    bytes[0] = 'o';
    bytes[1] = 'k';
    bytes[2] = 0;
    EXPECT_EQ(packet.writePos(), 3u);
    std::string text;
    packet >> text;
    EXPECT_EQ(text, "ok");
    EXPECT_FALSE(packet.hasRemaining());
}

// Appends go right after the write position however the packet got its payload: refilled
// shorter than before by the frame reader, copied, or left without one by a move.
TEST(PacketTest, AppendsFollowTheWritePositionWhateverFilledThePayload) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each call builds
        // its packet afresh.
        CPacket (*make)();
        std::vector<uint8_t> before;  // the payload before the append
    };
    const Case cases[] = {
        {"fresh", [] { return CPacket(1); }, {}},
        {"refilled shorter",
         [] {
             CPacket packet(1);
             // Writes 4 + 301 = 305 bytes, so the refill to 2 leaves a much longer old payload
             // behind the new write position.
             packet << uint32_t{0xFFFFFFFF} << std::string(300, 'x');
             std::fill_n(packet.prepareReceive(2), 2, uint8_t{7});
             return packet;
         },
         {7, 7}},
        {"copied",
         [] {
             CPacket packet(1);
             packet << uint16_t{0x0102};
             CPacket copy = packet;
             return copy;
         },
         {2, 1}},
        {"moved from",
         [] {
             CPacket packet(1);
             packet << uint16_t{0x0102};
             // The expected {0, 0} says that the source keeps its length of 2 after the move,
             // while its bytes read as zeros.
             CPacket taken = std::move(packet);
             (void)taken;
             return packet;  // NOLINT(bugprone-use-after-move): what is left must stay usable
         },
         {0, 0}},
    };
    for (const Case& c : cases) {
        CPacket packet = c.make();
        // Adds 1 + 601 = 602 bytes, so the "refilled shorter" case must end at 604 and not at 305
        // + 602.
        packet << uint8_t{9} << std::string(600, 'z');
        std::vector<uint8_t> expected = c.before;
        expected.push_back(9);
        expected.insert(expected.end(), 600, 'z');
        expected.push_back(0);
        EXPECT_EQ(packet.writePos(), expected.size()) << c.what;
        EXPECT_EQ(bytesOf(packet), expected) << c.what;
    }
}

}  // namespace
