#pragma once
// What the server accepts as the login ID and nickname of an account an operator adds. A
// sign-up is held to the client's own dialog rules (rules/sign_up_rules.h), checked again on
// the server because a client's word is never enough.

#include <string_view>

namespace pelora::server {

// For accounts an operator adds by hand: any bytes the client can send (no control bytes, no
// ':', which would make "ID:password" ambiguous), 1 to 64 bytes.
bool isValidOperatorLoginId(std::string_view loginId);
// 1 to 32 bytes without control bytes.
bool isValidOperatorNickname(std::string_view nickname);

// The longest login ID a logon may name; anything longer cannot be an account.
inline constexpr std::size_t kMaxLoginIdBytes = 64;

}  // namespace pelora::server
