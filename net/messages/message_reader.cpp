/*
 * Checks and copies a message's fields out of the packet's payload while moving a private cursor,
 * pos_, between start_ and end_. Fixed-size fields go through take(), while strings are scanned
 * for their terminator in readText(). Both stop once failed_ is set, so a caller can read a whole
 * field list and test the outcome once. The packet's own read position changes only in finish(),
 * which must therefore come last.
 */
#include "net/messages/message_reader.h"

#include "engine/base/log.h"
#include "net/dropped_message_log.h"
#include "net/messages/hex_dump.h"
#include "net/opcodes.h"

namespace {

const char* nameOf(uint16_t opcode) {
    const char* name = opcodeName(opcode);
    return name != nullptr ? name : "unknown opcode";
}

}  // namespace

MessageReader::MessageReader(CPacket& packet, std::string* trace)
    : packet_(packet),
      trace_(trace),
      data_(packet.payload()),
      start_(packet.readPos()),
      pos_(packet.readPos()),
      end_(packet.writePos()) {
    // Without this clamp the unsigned end_ - pos_ in remaining() would wrap to a huge count and
    // let reads run past the data.
    if (pos_ > end_) {
        pos_ = end_;
    }
}

bool MessageReader::take(const char* name, uint8_t* out, std::size_t len) {
    if (failed_) {
        return false;
    }
    // Comparing with what remains, rather than adding len to pos_, cannot overflow.
    if (len > remaining()) {
        fail(name, "message ends inside the field");
        return false;
    }
    // An empty blob may pass a null pointer, which memcpy must not get even for zero bytes.
    if (len > 0) {
        std::memcpy(out, data_ + pos_, len);
    }
    pos_ += static_cast<uint32_t>(len);
    return true;
}

void MessageReader::fixedBytes(const char* name, uint8_t* out, std::size_t len, bool secret) {
    if (!take(name, out, len)) {
        std::memset(out, 0, len);
        return;
    }
    if (trace_) {
        traceField(name, secret ? "***" : hexDump(out, len, len));
    }
}

void MessageReader::blob(const char* name, std::vector<uint8_t>& value, int64_t length,
                         std::size_t maxBytes) {
    value.clear();
    if (failed_) {
        return;
    }
    // The sign is tested first because -1 cast to unsigned would be huge. Both tests precede the
    // resize, so a length from the wire cannot make it allocate more than maxBytes.
    if (length < 0 || static_cast<uint64_t>(length) > maxBytes) {
        fail(name, "length out of range");
        return;
    }
    value.resize(static_cast<std::size_t>(length));
    if (!take(name, value.data(), value.size())) {
        value.clear();
        return;
    }
    if (trace_) {
        traceField(name, "(" + std::to_string(value.size()) + " bytes)");
    }
}

void MessageReader::readText(const char* name, std::string& value, std::size_t maxBytes,
                             bool secret) {
    value.clear();
    if (failed_) {
        return;
    }
    const uint8_t* begin = data_ + pos_;
    // An empty payload may have no storage at all: memchr must not see its null pointer.
    const void* zero = remaining() > 0 ? std::memchr(begin, 0, remaining()) : nullptr;
    if (zero == nullptr) {
        fail(name, "string without its terminator");
        return;
    }
    // The length leaves out the terminator, but the cursor must skip it: "abc" gives len 3 and
    // moves pos_ by 4.
    const std::size_t len = static_cast<const uint8_t*>(zero) - begin;
    if (len > maxBytes) {
        fail(name, "string too long");
        return;
    }
    value.assign(reinterpret_cast<const char*>(begin), len);
    pos_ += static_cast<uint32_t>(len + 1);
    if (trace_) {
        traceField(name, secret ? "***" : quotedText(value));
    }
}

void MessageReader::text(const char* name, std::string& value, std::size_t maxBytes) {
    readText(name, value, maxBytes, false);
}

void MessageReader::secretText(const char* name, std::string& value, std::size_t maxBytes) {
    readText(name, value, maxBytes, true);
}

void MessageReader::card(const char* name, uint8_t& value) {
    (*this)(name, value);
    // Only the range is tested here, so a rejected code stays in value; callers must check the
    // outcome before using it.
    if (ok() && value > 52) {
        fail(name, "card code out of range");
    }
}

void MessageReader::card(const char* name, int32_t& value) {
    (*this)(name, value);
    if (ok() && (value < 0 || value > 52)) {
        fail(name, "card code out of range");
    }
}

void MessageReader::fail(const char* name, const char* why) {
    if (failed_) {
        return;
    }
    // Set before the quiet_ test below, because records() detects a cut record by ok() turning
    // false even when nothing is logged.
    failed_ = true;
    // A trace decodes a copy and says "(malformed)" itself; only the real read logs.
    if (logged_ || trace_ != nullptr || quiet_ > 0) {
        return;
    }
    // Set before admit() is asked, so a message it turns down is not offered again.
    logged_ = true;
    if (!dropped_message_log::admit()) {
        return;
    }
    const uint32_t size = end_ > start_ ? end_ - start_ : 0;
    engine::log("message %u (%s) dropped: %s at field '%s' (offset %u of %u): %s", packet_.opcode(),
                nameOf(packet_.opcode()), why, name, pos_ - start_, size,
                hexDump(data_ + start_, size, 32).c_str());
}

// Shares logged_ with fail(), so a failure later in the same message adds no second line.
void MessageReader::noteCut(const char* name, std::size_t kept) {
    if (logged_ || trace_ != nullptr) {
        return;
    }
    logged_ = true;
    if (!dropped_message_log::admit()) {
        return;
    }
    engine::log("message %u (%s): '%s' cut after %zu records; the rest is dropped",
                packet_.opcode(), nameOf(packet_.opcode()), name, kept);
}

bool MessageReader::finish() {
    // After a cut list pos_ is the start of the partial record: 30 bytes of 12-byte records from
    // position 0 leave the packet at 24.
    packet_.seekRead(failed_ ? start_ : pos_);
    if (trace_ && failed_) {
        *trace_ += " (malformed)";
    }
    return !failed_;
}

// Dereferences trace_ unchecked, so callers test it first.
void MessageReader::traceField(const char* name, const std::string& value) {
    *trace_ += ' ';
    *trace_ += name;
    *trace_ += '=';
    *trace_ += value;
}

void MessageReader::traceOpen(const char* name) {
    if (trace_) {
        *trace_ += ' ';
        *trace_ += name;
        *trace_ += "=[";
    }
}

void MessageReader::traceItem(std::size_t index) {
    if (trace_) {
        *trace_ += index == 0 ? "#0:" : " #" + std::to_string(index) + ":";
    }
}

// records() calls this after a cut or failure too, which keeps the brackets balanced.
void MessageReader::traceClose() {
    if (trace_) {
        *trace_ += " ]";
    }
}
