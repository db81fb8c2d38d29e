/*
 * Decides whether sign-up texts are acceptable, by pure checks on byte length and byte class. The
 * three field checks combine the same two helpers with their own limits, and isValid joins them
 * with the comparisons between fields and the phone rule.
 */
#include "rules/sign_up_rules.h"

#include <algorithm>

namespace sign_up {

namespace {

bool lengthWithin(std::string_view text, std::size_t low, std::size_t high) {
    return text.size() >= low && text.size() <= high;
}

}  // namespace

bool isLowerAlphanumeric(std::string_view text) {
    // Bytes of multi-byte text fall outside both ranges, whether char is signed or not.
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

bool isAllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isValidLoginId(std::string_view loginId) {
    // The length check is what refuses an empty text, which the character check alone would pass.
    return lengthWithin(loginId, kIdMin, kIdMax) && isLowerAlphanumeric(loginId);
}

bool isValidNickname(std::string_view nickname) {
    return lengthWithin(nickname, kNicknameMin, kNicknameMax) && isLowerAlphanumeric(nickname);
}

bool isValidPassword(std::string_view password) {
    return lengthWithin(password, kPasswordMin, kPasswordMax) && isLowerAlphanumeric(password);
}

// The phone has no minimum, so an empty one is accepted.
bool isValid(const Fields& fields) {
    return isValidLoginId(fields.loginId) && isValidNickname(fields.nickname) &&
           isValidPassword(fields.password) && fields.loginId != fields.password &&
           fields.loginId != fields.nickname && isAllDigits(fields.phone) &&
           fields.phone.size() <= kPhoneMax;
}

}  // namespace sign_up
