#pragma once
// What the server accepts as a login ID, nickname, password and phone. The sign-up rules are
// the client's own dialog rules, checked again here because a client's word is never enough.

#include <string_view>

namespace pelora::server {

// Every byte a-z or 0-9 (an empty text passes).
bool isLowerAlphanumeric(std::string_view text);
// Every byte 0-9 (an empty text passes).
bool isAllDigits(std::string_view text);

bool isValidSignUpLoginId(std::string_view loginId);    // 6-20, a-z 0-9
bool isValidSignUpNickname(std::string_view nickname);  // 3-12, a-z 0-9
bool isValidSignUpPassword(std::string_view password);  // 6-12, a-z 0-9

struct SignUpFields {
    std::string_view loginId;
    std::string_view nickname;
    std::string_view password;
    std::string_view phone;
};
// The dialog's rules as a whole: each field valid, the ID neither the password nor the nickname,
// the phone all digits.
bool isValidSignUp(const SignUpFields& fields);

// For accounts an operator adds by hand: any bytes the client can send (no control bytes, no
// ':', which would make "ID:password" ambiguous), 1 to 64 bytes.
bool isValidOperatorLoginId(std::string_view loginId);
// 1 to 32 bytes without control bytes.
bool isValidOperatorNickname(std::string_view nickname);

// The longest login ID a logon may name; anything longer cannot be an account.
inline constexpr std::size_t kMaxLoginIdBytes = 64;

}  // namespace pelora::server
