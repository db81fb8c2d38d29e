#pragma once
// The session file of `pelora --record` and `--replay`: what the client received and what the
// player did, each with the frame it happened in, so that a replay meets the same screens frame
// for frame. Little-endian throughout:
//
//   header   8 bytes "PELOSESS", uint16 version (1), uint16 flags (0),
//            uint16 N, N bytes: the saved login's ID the session started with (empty: none)
//   record   uint8 kind, uint32 frame, uint32 body length L, L bytes of body
//     1 received  uint16 opcode, the payload as the message layer reads it (unscrambled),
//                 at most 20000 bytes
//     2 touch     uint8 phase (0 began, 1 moved, 2 ended, 3 cancelled), int32 touch id,
//                 float32 x, float32 y (design units)
//     3 text      uint8 action (0 insert, 1 delete back, 2 close keyboard, 3 clear),
//                 uint16 P, P bytes: the field's path, then the text (insert only)
//     4 end       empty: the frame the session ended in; nothing may follow it
//     5 notice    int32 code: the connection's notice the client took (0 the connect failed,
//                 1 the connection was lost)
//
// Frames never go backwards. Sent frames are not kept, and a password field's text is kept as
// one '*' per character, so neither a password nor a logon proof is ever in the file.
// Everything read is bounded: a bad file is refused with the offset of the fault.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace session_file {

inline constexpr std::string_view kMagic = "PELOSESS";
inline constexpr uint16_t kVersion = 1;
inline constexpr size_t kHeaderFixedSize = 14;  // magic, version, flags, ID length
inline constexpr size_t kRecordHeaderSize = 9;
inline constexpr size_t kMaxPathBytes = 512;
inline constexpr size_t kMaxTextBytes = 4096;
inline constexpr size_t kMaxLoginIdBytes = 64;
// A file is read whole before a replay starts: a day of play fits far below this.
inline constexpr size_t kMaxFileBytes = size_t{512} << 20;

enum class Kind : uint8_t { Received = 1, Touch = 2, Text = 3, End = 4, Notice = 5 };
enum class TouchPhase : uint8_t { Began = 0, Moved = 1, Ended = 2, Cancelled = 3 };
enum class TextAction : uint8_t { Insert = 0, DeleteBackward = 1, CloseKeyboard = 2, Clear = 3 };

struct Received {
    uint16_t opcode = 0;
    std::vector<uint8_t> payload;
};
struct Touch {
    TouchPhase phase = TouchPhase::Began;
    int32_t id = 0;
    float x = 0;
    float y = 0;
};
struct Text {
    TextAction action = TextAction::Insert;
    std::string path;
    std::string text;
};
struct End {};
struct Notice {
    int32_t code = 0;  // 0 the connect failed, 1 the connection was lost
};

struct Record {
    uint32_t frame = 0;
    std::variant<Received, Touch, Text, End, Notice> event;
    size_t offset = 0;  // where it starts in the file (filled in by the reader)
};

struct Session {
    uint16_t version = kVersion;
    std::string savedLoginId;
    std::vector<Record> records;  // the last one is the end
};

// The header's bytes.
std::vector<uint8_t> encodeHeader(std::string_view savedLoginId);
// One record's bytes; a body over its bound is cut to it (the writer never makes a file the
// reader refuses).
std::vector<uint8_t> encodeRecord(const Record& record);

// The session in `bytes`, or "session file: offset N: why".
std::variant<Session, std::string> parse(std::span<const uint8_t> bytes);
// The file at `path` read whole (up to kMaxFileBytes), then parsed.
std::variant<Session, std::string> readFile(const std::string& path);

// One line for a record: "frame 12 < OP_SC_LOGON_PROOF result=0 ...", "frame 40 touch began
// 9001 (640, 360)", "frame 41 text insert edit_ID \"player01\"", "frame 70 notice connection lost",
// "frame 99 end".
std::string describe(const Record& record);

// Password text as it goes into the file: one '*' per UTF-8 character.
std::string maskedText(std::string_view text);

}  // namespace session_file
