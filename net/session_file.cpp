/*
 * Turns a recorded session into bytes and back, and prints its records as text. A writer emits
 * encodeHeader's bytes once and then encodeRecord's bytes for each record in frame order, ending
 * with an End record. parse walks that same layout with a Reader, hands each body to parseBody,
 * and stops at the first fault, returning its text instead of a Session. readFile loads the bytes
 * and passes them to parse. The encoders cut long strings and payloads to the limits that parse
 * enforces, so the two sides have to change together.
 */
#include "net/session_file.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "net/frame.h"
#include "net/messages/message_catalog.h"
#include "net/packet.h"

namespace session_file {
namespace {

// Phase 1 byte, then id, x and y at 4 bytes each: 1 + 4 + 4 + 4 = 13.
constexpr size_t kTouchBodySize = 13;

// The low byte goes first, and the cast drops the higher bits: 0x2329 becomes 29 23.
void put16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Shifting by 0, 8, 16 and 24 gives the low byte first whatever the host's byte order: 9001
// (0x2329) becomes 29 23 00 00.
void put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// Writes no length and no terminator; where the reader needs a length, the caller puts it in
// front.
void putBytes(std::vector<uint8_t>& out, std::string_view bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Reads little-endian fields from a bounded span; every read checks what is left first.
class Reader {
public:
    // Keeps a view and copies nothing, so the bytes must outlive the reader and the spans taken
    // from it.
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t offset() const { return at_; }
    // The subtraction cannot wrap, because at_ moves only after a check against this value and so
    // never passes the end.
    size_t left() const { return bytes_.size() - at_; }
    bool atEnd() const { return at_ == bytes_.size(); }

    // A failed read leaves both the value and the position alone, so offset() afterwards still
    // names the start of the field that did not fit.
    bool u8(uint8_t& value) {
        if (left() < 1)
            return false;
        value = bytes_[at_++];
        return true;
    }
    bool u16(uint16_t& value) {
        if (left() < 2)
            return false;
        // The shift binds tighter than the OR: bytes 29 23 give 0x29 | 0x2300 = 9001.
        value = static_cast<uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
        at_ += 2;
        return true;
    }
    bool u32(uint32_t& value) {
        if (left() < 4)
            return false;
        value = 0;
        // Goes from the last byte to the first, since each round pushes the earlier ones up by 8
        // bits and the low byte must come in last.
        for (int i = 3; i >= 0; --i) {
            value = value << 8 | bytes_[at_ + static_cast<size_t>(i)];
        }
        at_ += 4;
        return true;
    }
    // Hands out a view into the source bytes. Comparing the count with left(), instead of adding
    // it to at_, keeps a huge count from overflowing.
    bool take(size_t count, std::span<const uint8_t>& out) {
        if (left() < count)
            return false;
        out = bytes_.subspan(at_, count);
        at_ += count;
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

// The offset counts from the start of the file, so callers that work inside a body must add the
// body's own offset first.
std::string fault(size_t offset, const std::string& why) {
    return "session file: offset " + std::to_string(offset) + ": " + why;
}

// Copies by length, so zero bytes inside the field are kept.
std::string asString(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The body of one record, whose kind and frame are read; an error names `bodyOffset` or a
// place inside the body.
std::variant<Record, std::string> parseBody(uint8_t kind, uint32_t frame,
                                            std::span<const uint8_t> body, size_t bodyOffset) {
    Record record;
    record.frame = frame;
    // This reader counts from 0 at the body's start, hence the bodyOffset added in the faults
    // below.
    Reader in(body);
    // A byte that matches no enumerator is allowed in the cast, as Kind has a fixed underlying
    // type; it matches no case and reaches the fault after the switch.
    switch (static_cast<Kind>(kind)) {
        case Kind::Received: {
            Received received;
            if (!in.u16(received.opcode)) {
                return fault(bodyOffset, "a received frame without its opcode");
            }
            // The opcode is already consumed, so the limit covers the payload alone: a body of
            // 20003 bytes is reported as 20001.
            if (in.left() > kMaxFramePayload) {
                return fault(bodyOffset, "a received frame of " + std::to_string(in.left()) +
                                             " bytes (limit " + std::to_string(kMaxFramePayload) +
                                             ")");
            }
            std::span<const uint8_t> payload;
            // Asks for exactly what is left, so it cannot fail; an empty payload is valid.
            in.take(in.left(), payload);
            received.payload.assign(payload.begin(), payload.end());
            record.event = std::move(received);
            return record;
        }
        case Kind::Touch: {
            // Since the size is exact, the four reads below cannot fail and their results need no
            // check.
            if (body.size() != kTouchBodySize) {
                return fault(bodyOffset, "a touch of " + std::to_string(body.size()) +
                                             " bytes (it takes " + std::to_string(kTouchBodySize) +
                                             ")");
            }
            Touch touch;
            uint8_t phase = 0;
            uint32_t id = 0, x = 0, y = 0;
            in.u8(phase);
            in.u32(id);
            in.u32(x);
            in.u32(y);
            // Cancelled is the highest phase. Refusing anything above it keeps the cast below to
            // declared phases, which describe uses as an array index.
            if (phase > static_cast<uint8_t>(TouchPhase::Cancelled)) {
                return fault(bodyOffset, "touch phase " + std::to_string(phase));
            }
            touch.phase = static_cast<TouchPhase>(phase);
            // Restores negative ids: -1 is written as 0xFFFFFFFF and comes back as -1.
            touch.id = static_cast<int32_t>(id);
            touch.x = std::bit_cast<float>(x);
            touch.y = std::bit_cast<float>(y);
            if (!std::isfinite(touch.x) || !std::isfinite(touch.y)) {
                // Skips the phase (1) and the id (4) to where the point's coordinates begin.
                return fault(bodyOffset + 5, "a touch at a point that is not a number");
            }
            record.event = touch;
            return record;
        }
        case Kind::Text: {
            Text text;
            uint8_t action = 0;
            uint16_t pathLength = 0;
            std::span<const uint8_t> path;
            if (!in.u8(action) || !in.u16(pathLength)) {
                return fault(bodyOffset, "a text event without its action and path");
            }
            if (action > static_cast<uint8_t>(TextAction::Clear)) {
                return fault(bodyOffset, "text action " + std::to_string(action));
            }
            // The limit is tested first, so a path that is too long is not taken, and neither is
            // one that does not fit. Either way left() in the message counts the bytes after the
            // length field, and the offset skips the action byte to that field.
            if (pathLength > kMaxPathBytes || !in.take(pathLength, path)) {
                return fault(bodyOffset + 1, "a field path of " + std::to_string(pathLength) +
                                                 " bytes (" + std::to_string(in.left()) +
                                                 " left, limit " + std::to_string(kMaxPathBytes) +
                                                 ")");
            }
            text.action = static_cast<TextAction>(action);
            text.path = asString(path);
            // The text has no length of its own: it is whatever the record's body holds after the
            // path.
            if (in.left() > kMaxTextBytes) {
                return fault(bodyOffset + in.offset(),
                             "a typed text of " + std::to_string(in.left()) + " bytes");
            }
            // For the body 2, 1, 0, 'a', 'b' the reader stands at 4 after the path; with the body
            // at 23 the fault names offset 27, the 'b'.
            if (text.action != TextAction::Insert && in.left() > 0) {
                return fault(bodyOffset + in.offset(), "text after an action that types none");
            }
            std::span<const uint8_t> typed;
            in.take(in.left(), typed);
            text.text = asString(typed);
            record.event = std::move(text);
            return record;
        }
        case Kind::Notice: {
            uint32_t code = 0;
            // The size test refuses a body that is too long, which the read alone would accept.
            if (body.size() != 4 || !in.u32(code)) {
                return fault(bodyOffset,
                             "a notice of " + std::to_string(body.size()) + " bytes (it takes 4)");
            }
            // The code is still unsigned here, so a negative one shows up as a large number and is
            // refused too.
            if (code > 1) {
                return fault(bodyOffset, "notice code " + std::to_string(code));
            }
            record.event = Notice{static_cast<int32_t>(code)};
            return record;
        }
        case Kind::End:
            if (!body.empty()) {
                return fault(bodyOffset, "an end record with a body");
            }
            record.event = End{};
            return record;
    }
    // Steps back over the record header to the kind byte: a body at 23 gives 23 - 9 = 14.
    return fault(bodyOffset - kRecordHeaderSize, "unknown record kind " + std::to_string(kind));
}

}  // namespace

// Counts the bytes that start a character: ED 95 9C gives one star for ED, while 95 and 9C have
// the form 10xxxxxx and are skipped. The encoding is not validated.
std::string maskedText(std::string_view text) {
    std::string masked;
    for (const char c : text) {
        // Continuation bytes of a UTF-8 character add nothing.
        if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) {
            masked += '*';
        }
    }
    return masked;
}

std::vector<uint8_t> encodeHeader(std::string_view savedLoginId) {
    // Cut before the length is written, so the length and the bytes agree, and 64 at most always
    // fits the uint16.
    savedLoginId = savedLoginId.substr(0, kMaxLoginIdBytes);
    std::vector<uint8_t> out;
    putBytes(out, kMagic);
    put16(out, kVersion);
    // The flags; parse refuses anything but 0.
    put16(out, 0);
    put16(out, static_cast<uint16_t>(savedLoginId.size()));
    putBytes(out, savedLoginId);
    return out;
}

// Builds the body first, because its length stands in the header before it. The record's offset is
// not written.
std::vector<uint8_t> encodeRecord(const Record& record) {
    std::vector<uint8_t> body;
    // Stays End when none of the branches below matches, which leaves the body empty as parseBody
    // demands.
    Kind kind = Kind::End;
    if (const auto* received = std::get_if<Received>(&record.event)) {
        kind = Kind::Received;
        put16(body, received->opcode);
        // Limits the payload without the opcode, the same way parseBody measures it.
        const size_t size = std::min(received->payload.size(), kMaxFramePayload);
        body.insert(body.end(), received->payload.begin(),
                    received->payload.begin() + static_cast<std::ptrdiff_t>(size));
    } else if (const auto* touch = std::get_if<Touch>(&record.event)) {
        kind = Kind::Touch;
        body.push_back(static_cast<uint8_t>(touch->phase));
        put32(body, static_cast<uint32_t>(touch->id));
        // NaN and infinity become 0, since parseBody refuses a coordinate that is not finite; the
        // other coordinate is kept.
        put32(body, std::bit_cast<uint32_t>(std::isfinite(touch->x) ? touch->x : 0.0f));
        put32(body, std::bit_cast<uint32_t>(std::isfinite(touch->y) ? touch->y : 0.0f));
    } else if (const auto* notice = std::get_if<Notice>(&record.event)) {
        kind = Kind::Notice;
        put32(body, static_cast<uint32_t>(notice->code));
    } else if (const auto* text = std::get_if<Text>(&record.event)) {
        kind = Kind::Text;
        // The length written below is that of the cut path, so a 2000-byte path is stored as 512
        // with a length of 512.
        const std::string_view path = std::string_view(text->path).substr(0, kMaxPathBytes);
        body.push_back(static_cast<uint8_t>(text->action));
        put16(body, static_cast<uint16_t>(path.size()));
        putBytes(body, path);
        // Text held by another action is dropped, because the reader refuses bytes after the path
        // there.
        if (text->action == TextAction::Insert) {
            putBytes(body, std::string_view(text->text).substr(0, kMaxTextBytes));
        }
    }
    std::vector<uint8_t> out;
    out.reserve(kRecordHeaderSize + body.size());
    out.push_back(static_cast<uint8_t>(kind));
    put32(out, record.frame);
    put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::variant<Session, std::string> parse(std::span<const uint8_t> bytes) {
    if (bytes.size() > kMaxFileBytes) {
        return fault(kMaxFileBytes,
                     "the file is larger than " + std::to_string(kMaxFileBytes) + " bytes");
    }
    Reader in(bytes);
    std::span<const uint8_t> magic;
    // With fewer than 8 bytes take fails and the comparison is skipped, so an empty file gets this
    // fault too.
    if (!in.take(kMagic.size(), magic) || asString(magic) != kMagic) {
        return fault(0, "not a session file (no \"PELOSESS\" at its start)");
    }
    Session session;
    uint16_t flags = 0;
    uint16_t idLength = 0;
    if (!in.u16(session.version)) {
        return fault(in.offset(), "the header ends before its version");
    }
    // Tested before the flags and the ID are read, so a file of another version is named as such
    // whatever follows. Offset 8 is just past the magic; the flags stand at 10 and the ID length
    // at 12.
    if (session.version != kVersion) {
        return fault(8, "version " + std::to_string(session.version) +
                            " (this client reads version " + std::to_string(kVersion) + ")");
    }
    if (!in.u16(flags) || !in.u16(idLength)) {
        return fault(in.offset(), "the header ends early");
    }
    if (flags != 0) {
        return fault(10, "header flags " + std::to_string(flags) + " are not known");
    }
    std::span<const uint8_t> id;
    if (idLength > kMaxLoginIdBytes || !in.take(idLength, id)) {
        return fault(12, "a saved login ID of " + std::to_string(idLength) + " bytes");
    }
    session.savedLoginId = asString(id);

    // Starting at 0 lets the first record have any frame. Equal frames pass the check below, as
    // several events can share one frame.
    uint32_t lastFrame = 0;
    while (!in.atEnd()) {
        const size_t offset = in.offset();
        uint8_t kind = 0;
        uint32_t frame = 0;
        uint32_t length = 0;
        if (!in.u8(kind) || !in.u32(frame) || !in.u32(length)) {
            return fault(offset, "the file ends inside a record's header");
        }
        std::span<const uint8_t> body;
        // The length is compared with what is left before anything is copied, so a record claiming
        // 2147483647 bytes costs no memory.
        if (!in.take(length, body)) {
            return fault(offset, "a record of " + std::to_string(length) + " bytes, " +
                                     std::to_string(in.left()) + " left in the file");
        }
        // Comes before parseBody, so a record with both a backward frame and a bad body is
        // reported for its frame.
        if (frame < lastFrame) {
            return fault(offset, "frame " + std::to_string(frame) + " after frame " +
                                     std::to_string(lastFrame));
        }
        lastFrame = frame;
        std::variant<Record, std::string> record =
            parseBody(kind, frame, body, offset + kRecordHeaderSize);
        if (auto* error = std::get_if<std::string>(&record)) {
            return *error;
        }
        Record& parsed = std::get<Record>(record);
        // parseBody knows only the body, so the record's place in the file is filled in here.
        parsed.offset = offset;
        const bool end = std::holds_alternative<End>(parsed.event);
        session.records.push_back(std::move(parsed));
        if (end) {
            // The End record is the one way to succeed, so a returned session has exactly one, in
            // last place.
            if (!in.atEnd()) {
                return fault(in.offset(),
                             std::to_string(in.left()) + " bytes after the end record");
            }
            return session;
        }
    }
    // Reached as well when nothing follows the header, since the loop then never runs.
    return fault(in.offset(), "the file ends without its end record (cut short?)");
}

std::variant<Session, std::string> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // This error carries no offset, unlike those built by fault().
        return "session file: cannot read \"" + path + "\"";
    }
    std::vector<uint8_t> bytes;
    char buffer[65536];
    // A short last read fails but still reports its bytes through gcount(). A file of 70000 bytes
    // comes as 65536, then 4464, and the next read of 0 ends the loop.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        bytes.insert(bytes.end(), buffer, buffer + file.gcount());
        // Tested per chunk, so an oversized file stops the loop soon after the limit instead of
        // being loaded whole.
        if (bytes.size() > kMaxFileBytes) {
            return fault(kMaxFileBytes,
                         "the file is larger than " + std::to_string(kMaxFileBytes) + " bytes");
        }
    }
    return parse(bytes);
}

std::string describe(const Record& record) {
    std::string line = "frame " + std::to_string(record.frame) + " ";
    if (const auto* received = std::get_if<Received>(&record.event)) {
        // Rebuilds a packet so that describeMessage, which the wire trace also uses, can decode
        // the payload.
        CPacket packet(received->opcode);
        // With nothing to copy, the packet stays as constructed and memcpy is not given an empty
        // vector's pointer.
        if (!received->payload.empty()) {
            std::memcpy(packet.prepareReceive(static_cast<uint32_t>(received->payload.size())),
                        received->payload.data(), received->payload.size());
        }
        line += "< " + describeMessage(packet);
    } else if (const auto* touch = std::get_if<Touch>(&record.event)) {
        // Indexed by the phase's number, so the order must follow TouchPhase, and the phase must
        // be a declared one.
        static constexpr const char* kPhases[] = {"began", "moved", "ended", "cancelled"};
        char text[96];
        // %g keeps six significant digits, so 470.5 prints in full, but two nearby points can
        // print alike.
        std::snprintf(text, sizeof text, "touch %s %d (%g, %g)",
                      kPhases[static_cast<int>(touch->phase)], touch->id,
                      static_cast<double>(touch->x), static_cast<double>(touch->y));
        line += text;
    } else if (const auto* typed = std::get_if<Text>(&record.event)) {
        // The order must follow TextAction, as with the phases above.
        static constexpr const char* kActions[] = {"insert", "delete-back", "close-keyboard",
                                                   "clear"};
        line +=
            std::string("text ") + kActions[static_cast<int>(typed->action)] + " " + typed->path;
        if (typed->action == TextAction::Insert) {
            line += " \"" + typed->text + "\"";
        }
    } else if (const auto* notice = std::get_if<Notice>(&record.event)) {
        // Any code other than 0 reads as a lost connection; parsed records hold just 0 or 1.
        line += notice->code == 0 ? "notice connect failed" : "notice connection lost";
    } else {
        line += "end";
    }
    return line;
}

}  // namespace session_file
