#include "server/account_rules.h"

#include <algorithm>

#include "rules/sign_up_rules.h"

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
    return sign_up::isLowerAlphanumeric(text);
}

bool isAllDigits(std::string_view text) {
    return sign_up::isAllDigits(text);
}

bool isValidSignUpLoginId(std::string_view loginId) {
    return sign_up::isValidLoginId(loginId);
}

bool isValidSignUpNickname(std::string_view nickname) {
    return sign_up::isValidNickname(nickname);
}

bool isValidSignUpPassword(std::string_view password) {
    return sign_up::isValidPassword(password);
}

bool isValidSignUp(const SignUpFields& fields) {
    return sign_up::isValid({fields.loginId, fields.nickname, fields.password, fields.phone});
}

bool isValidOperatorLoginId(std::string_view loginId) {
    return lengthWithin(loginId, 1, kMaxLoginIdBytes) && !hasControlByte(loginId) &&
           loginId.find(':') == std::string_view::npos;
}

bool isValidOperatorNickname(std::string_view nickname) {
    return lengthWithin(nickname, 1, 32) && !hasControlByte(nickname);
}

}  // namespace pelora::server
