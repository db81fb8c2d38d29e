// The session file: what the recorder writes reads back the same, and every fault of a corrupt
// or cut file is refused with its offset.

#include "net/session_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "engine/platform/test_temp_dir.h"
#include "net/opcodes.h"

namespace {

namespace sf = session_file;
using ::testing::HasSubstr;

// Adds no End record by itself, so the caller's list must finish with one to be accepted. With the
// default ID the first record starts at offset 14.
std::vector<uint8_t> fileOf(const std::vector<sf::Record>& records, std::string_view id = "") {
    std::vector<uint8_t> bytes = sf::encodeHeader(id);
    for (const sf::Record& record : records) {
        const std::vector<uint8_t> more = sf::encodeRecord(record);
        bytes.insert(bytes.end(), more.begin(), more.end());
    }
    return bytes;
}

// Covers the five kinds along with edge cases: an empty payload, a negative touch id and events
// sharing a frame. The order matters: frames must not go backwards, End must be last, and the
// tests below pick records by index and patch the first one by position.
std::vector<sf::Record> oneOfEach() {
    return {
        {3, sf::Received{OP_SC_VERSION_CHECK, {36, 0, 0, 0}}},
        {3, sf::Received{OP_SC_ENTER_CHANNEL, {}}},
        {7, sf::Touch{sf::TouchPhase::Began, 9001, 470.5f, 425.25f}},
        {7, sf::Touch{sf::TouchPhase::Cancelled, -1, 0, 0}},
        {8, sf::Text{sf::TextAction::Insert, "Layer_Login/edit_ID", "player01"}},
        {8, sf::Text{sf::TextAction::CloseKeyboard, "Layer_Login/edit_ID", ""}},
        {8, sf::Notice{1}},
        {9, sf::End{}},
    };
}

// The text for an accepted file lacks the "session file: offset" prefix, so a file that parses by
// mistake fails the checks on it.
std::string errorOf(const std::vector<uint8_t>& bytes) {
    auto parsed = sf::parse(bytes);
    const auto* error = std::get_if<std::string>(&parsed);
    return error ? *error : "(parsed)";
}

TEST(SessionFile, WhatIsWrittenReadsBackTheSame) {
    const std::vector<sf::Record> written = oneOfEach();
    // The byte vector is a temporary that is gone after this statement; the session can still be
    // used because parse copies payloads and strings out of it.
    auto parsed = sf::parse(fileOf(written, "player01"));
    ASSERT_TRUE(std::holds_alternative<sf::Session>(parsed)) << std::get<std::string>(parsed);
    const sf::Session& session = std::get<sf::Session>(parsed);
    EXPECT_EQ(session.version, sf::kVersion);
    EXPECT_EQ(session.savedLoginId, "player01");
    ASSERT_EQ(session.records.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(session.records[i].frame, written[i].frame);
        EXPECT_EQ(session.records[i].event.index(), written[i].event.index());
        // Comparing the printed lines covers the contents of all kinds without an equality
        // operator for each. Printing rounds floats, so exact values are checked separately below.
        EXPECT_EQ(sf::describe(session.records[i]), sf::describe(written[i]));
    }
    const auto& received = std::get<sf::Received>(session.records[0].event);
    EXPECT_EQ(received.payload, (std::vector<uint8_t>{36, 0, 0, 0}));
    // The fixed 14 bytes plus the 8 of "player01" put the first record at 22.
    EXPECT_EQ(session.records[0].offset, sf::kHeaderFixedSize + 8);
    const auto& touch = std::get<sf::Touch>(session.records[2].event);
    // 470.5 and 425.25 are exact in binary, so plain equality holds.
    EXPECT_EQ(touch.x, 470.5f);
    EXPECT_EQ(touch.y, 425.25f);
    EXPECT_EQ(sf::describe(session.records[2]), "frame 7 touch began 9001 (470.5, 425.25)");
    EXPECT_EQ(sf::describe(session.records[4]),
              "frame 8 text insert Layer_Login/edit_ID \"player01\"");
    EXPECT_EQ(std::get<sf::Notice>(session.records[6].event).code, 1);
    EXPECT_EQ(sf::describe(session.records[6]), "frame 8 notice connection lost");
    EXPECT_EQ(sf::describe(session.records[7]), "frame 9 end");
}

TEST(SessionFile, PasswordTextIsKeptAsOneStarPerCharacter) {
    EXPECT_EQ(sf::maskedText("pw-77"), "*****");
    // The literal is split because a hex escape takes as many digits as it finds: the 'a' would
    // otherwise join \x80. Of the 7 bytes, 4 are continuation bytes, which leaves 3 stars.
    EXPECT_EQ(sf::maskedText("\xED\x95\x9C\xEA\xB8\x80"
                             "a"),
              "***");  // two Hangul, one a
    EXPECT_EQ(sf::maskedText(""), "");
}

// The writer cuts what is over a bound, so it never writes a file the reader refuses.
TEST(SessionFile, TheWriterKeepsToTheReadersBounds) {
    // Each value here goes past its bound: payload 30000 against 20000, path 2000 against 512,
    // text 9000 against 4096, and below an ID of 100 against 64.
    sf::Received big{OP_SC_ENTER_CHANNEL, std::vector<uint8_t>(30000, 7)};
    sf::Text longText{sf::TextAction::Insert, std::string(2000, 'p'), std::string(9000, 't')};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto parsed = sf::parse(fileOf(
        {{1, big}, {2, longText}, {3, sf::Touch{sf::TouchPhase::Moved, 1, nan, 2}}, {4, sf::End{}}},
        std::string(100, 'i')));
    // If the writer stopped cutting one of these, parse would return an error and the test would
    // end here.
    ASSERT_TRUE(std::holds_alternative<sf::Session>(parsed)) << std::get<std::string>(parsed);
    const sf::Session& session = std::get<sf::Session>(parsed);
    EXPECT_EQ(session.savedLoginId.size(), sf::kMaxLoginIdBytes);
    EXPECT_EQ(std::get<sf::Received>(session.records[0].event).payload.size(), 20000u);
    EXPECT_EQ(std::get<sf::Text>(session.records[1].event).path.size(), sf::kMaxPathBytes);
    EXPECT_EQ(std::get<sf::Text>(session.records[1].event).text.size(), sf::kMaxTextBytes);
    // The NaN was replaced by 0 on writing.
    EXPECT_EQ(std::get<sf::Touch>(session.records[2].event).x, 0.0f);
}

// Each fault names where it is; a replay never starts from such a file.
TEST(SessionFile, ACorruptFileIsRefusedNamingTheOffset) {
    const std::vector<uint8_t> good = fileOf(oneOfEach());
    const size_t first = sf::kHeaderFixedSize;  // the first record
    // Overwrites bytes in place and keeps the size. memcpy checks no bounds, so the patch must lie
    // within the good file.
    const auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> out = good;
        std::memcpy(out.data() + at, bytes.data(), bytes.size());
        return out;
    };
    const auto appended = [&](std::vector<uint8_t> bytes) {
        std::vector<uint8_t> out = good;
        out.insert(out.end(), bytes.begin(), bytes.end());
        return out;
    };
    // Lays out the record by hand, because encodeRecord would cut or never produce such bodies.
    // Frame is 0, and the body starts at 14 + 9 = 23, the offset many cases expect.
    const auto withRecord = [&](uint8_t kind, std::vector<uint8_t> body) {
        std::vector<uint8_t> out = sf::encodeHeader("");
        out.push_back(kind);
        for (uint8_t b : {0, 0, 0, 0}) out.push_back(b);
        const uint32_t n = static_cast<uint32_t>(body.size());
        for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(n >> s));
        out.insert(out.end(), body.begin(), body.end());
        return out;
    };
    struct Case {
        std::vector<uint8_t> bytes;
        // Matched as a substring, so a case may give just the part of the message that matters.
        std::string error;
    };
    // Within the first record, first + 1 is the frame and first + 5 the length. Setting its frame
    // to 65535 makes the second record, at frame 3, the one refused. Dropping the last 9 bytes
    // removes the End record, which is a bare header. In the "not a number" case the bytes 0, 0,
    // 0xC0, 0x7F form x as 0x7FC00000, a NaN.
    const Case cases[] = {
        {{}, "offset 0: not a session file"},
        {patched(0, {'X'}), "offset 0: not a session file"},
        {patched(8, {2, 0}), "offset 8: version 2 (this client reads version 1)"},
        {patched(10, {1, 0}), "offset 10: header flags 1"},
        {patched(12, {0xFF, 0xFF}), "offset 12: a saved login ID of 65535 bytes"},
        {patched(first, {9}), "offset 14: unknown record kind 9"},
        {patched(first + 5, {0xFF, 0xFF, 0xFF, 0x7F}), "offset 14: a record of 2147483647 bytes"},
        {patched(first + 1, {0xFF, 0xFF, 0, 0}), "frame 3 after frame 65535"},
        {appended({4, 9, 0, 0, 0, 0, 0, 0, 0}), "9 bytes after the end record"},
        {std::vector<uint8_t>(good.begin(), good.end() - 9), "without its end record"},
        {withRecord(1, {}), "offset 23: a received frame without its opcode"},
        {withRecord(1, std::vector<uint8_t>(20003, 0)), "a received frame of 20001 bytes"},
        {withRecord(2, {0, 1, 2}), "a touch of 3 bytes (it takes 13)"},
        {withRecord(2, {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "touch phase 7"},
        {withRecord(2, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0x7F, 0, 0, 0, 0}), "not a number"},
        {withRecord(3, {0, 0xFF, 0x7F}), "a field path of 32767 bytes"},
        {withRecord(3, {5, 0, 0}), "text action 5"},
        {withRecord(3, {2, 1, 0, 'a', 'b'}), "offset 27: text after an action that types none"},
        {withRecord(4, {1}), "an end record with a body"},
        {withRecord(5, {1, 0, 0}), "offset 23: a notice of 3 bytes (it takes 4)"},
        {withRecord(5, {7, 0, 0, 0}), "offset 23: notice code 7"},
    };
    for (const Case& c : cases) {
        const std::string error = errorOf(c.bytes);
        EXPECT_THAT(error, HasSubstr(c.error));
        // rfind from position 0 can match only at the start, so this tests the prefix.
        EXPECT_EQ(error.rfind("session file: offset ", 0), 0u) << error;
    }
}

// Cut anywhere, the file is refused (never read past its end), the offset within it.
TEST(SessionFile, AFileCutAtAnyByteIsRefused) {
    // A saved ID is included so that some of the cuts fall inside it.
    const std::vector<uint8_t> good = fileOf(oneOfEach(), "player01");
    // Stops one short of the full size, because the whole file is valid.
    for (size_t size = 0; size < good.size(); ++size) {
        const std::string error = errorOf({good.begin(), good.begin() + size});
        // Has to be an ASSERT: on "(parsed)" the substr below would start past the end and throw.
        ASSERT_EQ(error.rfind("session file: offset ", 0), 0u) << size << ": " << error;
        // stoul stops at the colon after the number.
        const size_t offset = std::stoul(error.substr(std::strlen("session file: offset ")));
        // Equal is allowed: a cut right after a whole record is reported at the very end of what
        // is left.
        EXPECT_LE(offset, size) << error;
    }
}

TEST(SessionFile, ReadsARealFileAndNamesOneThatIsNotThere) {
    engine::TestTempDir dir;
    const std::vector<uint8_t> bytes = fileOf(oneOfEach());
    // Built from iterators, so the zero bytes in the records do not end the string.
    const std::string path = dir.write("session.rec", std::string(bytes.begin(), bytes.end()));
    auto parsed = sf::readFile(path);
    ASSERT_TRUE(std::holds_alternative<sf::Session>(parsed));
    EXPECT_EQ(std::get<sf::Session>(parsed).records.size(), oneOfEach().size());
    auto missing = sf::readFile(dir / "missing.rec");
    ASSERT_TRUE(std::holds_alternative<std::string>(missing));
    // No offset is expected here, since the file was never opened.
    EXPECT_THAT(std::get<std::string>(missing), HasSubstr("cannot read"));
}

}  // namespace
