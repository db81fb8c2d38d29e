/*
 * Decides by bytes, not characters, whether an operator's login ID or nickname is acceptable:
 * length first, then control bytes, then ':' for the ID alone.
 */
#include "server/account_rules.h"

#include <algorithm>

namespace pelora::server {

namespace {

bool lengthWithin(std::string_view text, std::size_t low, std::size_t high) {
    return text.size() >= low && text.size() <= high;
}

bool hasControlByte(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Plain char may be signed: 0xB0 would then be negative and count as below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

}  // namespace

bool isValidOperatorLoginId(std::string_view loginId) {
    return lengthWithin(loginId, 1, kMaxLoginIdBytes) && !hasControlByte(loginId) &&
           loginId.find(':') == std::string_view::npos;
}

bool isValidOperatorNickname(std::string_view nickname) {
    return lengthWithin(nickname, 1, 32) && !hasControlByte(nickname);
}

}  // namespace pelora::server
