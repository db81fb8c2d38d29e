#include "server/account_rules.h"

#include <algorithm>

namespace pelora::server {

namespace {

bool lengthWithin(std::string_view text, std::size_t low, std::size_t high) {
    return text.size() >= low && text.size() <= high;
}

bool hasControlByte(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

}  // namespace

bool isLowerAlphanumeric(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

bool isAllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isValidSignUpLoginId(std::string_view loginId) {
    return lengthWithin(loginId, 6, 20) && isLowerAlphanumeric(loginId);
}

bool isValidSignUpNickname(std::string_view nickname) {
    return lengthWithin(nickname, 3, 12) && isLowerAlphanumeric(nickname);
}

bool isValidSignUpPassword(std::string_view password) {
    return lengthWithin(password, 6, 12) && isLowerAlphanumeric(password);
}

bool isValidSignUp(const SignUpFields& fields) {
    return isValidSignUpLoginId(fields.loginId) && isValidSignUpNickname(fields.nickname) &&
           isValidSignUpPassword(fields.password) && fields.loginId != fields.password &&
           fields.loginId != fields.nickname && isAllDigits(fields.phone) &&
           fields.phone.size() <= 20;
}

bool isValidOperatorLoginId(std::string_view loginId) {
    return lengthWithin(loginId, 1, kMaxLoginIdBytes) && !hasControlByte(loginId) &&
           loginId.find(':') == std::string_view::npos;
}

bool isValidOperatorNickname(std::string_view nickname) {
    return lengthWithin(nickname, 1, 32) && !hasControlByte(nickname);
}

}  // namespace pelora::server
