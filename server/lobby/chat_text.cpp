/*
 * Walks from the start of the text, since whether a byte leads or trails a character depends on
 * the bytes before it.
 */
#include "server/lobby/chat_text.h"

namespace pelora::server {

std::string cutChatText(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return std::string(text);
    }
    std::size_t end = 0;
    while (end < text.size()) {
        const auto lead = static_cast<unsigned char>(text[end]);
        const std::size_t width = lead >= 0x81 ? 2 : 1;
        // With a limit of 3, two two-byte characters are cut to the first: 2 + 2 is over 3.
        if (end + width > maxBytes) {
            break;
        }
        end += width;
    }
    return std::string(text.substr(0, end));
}

}  // namespace pelora::server
