/*
 * Renders raw bytes as spaced hex and received strings as quoted ASCII. Both functions build a
 * fresh string and share appendHexByte, which emits exactly two lower-case digits.
 */
#include "net/messages/hex_dump.h"

namespace {

constexpr char kDigits[] = "0123456789abcdef";

void appendHexByte(std::string& out, uint8_t byte) {
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

}  // namespace

std::string hexDump(const uint8_t* bytes, std::size_t size, std::size_t maxBytes) {
    std::string out;
    const std::size_t shown = size < maxBytes ? size : maxBytes;
    out.reserve(shown * 3 + 24);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) {
            out += ' ';
        }
        appendHexByte(out, bytes[i]);
    }
    if (shown < size) {
        out += " ... (" + std::to_string(size) + " bytes)";
    }
    return out;
}

std::string quotedText(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Plain char may be signed; as uint8_t, 0xB1 stays 177, fails the range test and gives
        // digit indexes 11 and 1, written \xb1.
        const auto byte = static_cast<uint8_t>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
            out += c;
        } else {
            out += "\\x";
            appendHexByte(out, byte);
        }
    }
    out += '"';
    return out;
}
