/*
 * Copies printable ASCII as it is, writes other bytes as escapes and marks a cut with dots.
 */
#include "server/log_text.h"

#include <cstdio>

namespace pelora::server {

std::string printableForLog(std::string_view text, std::size_t maxBytes) {
    std::string out;
    // The limit counts input bytes; escaped, each takes four characters.
    const std::size_t shown = text.size() < maxBytes ? text.size() : maxBytes;
    for (std::size_t i = 0; i < shown; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The backslash is escaped too, so a typed \x0A cannot pass for an escaped newline byte.
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out.push_back(static_cast<char>(byte));
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out.append(escaped);
        }
    }
    if (shown < text.size()) {
        out.append("...");
    }
    return out;
}

}  // namespace pelora::server
