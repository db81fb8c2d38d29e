#pragma once
// What a sign-up may name as its ID, nickname, password and phone: one copy for the sign-up
// dialog (which says which rule a field breaks) and the server (which checks again, because a
// client's word is never enough).

#include <cstddef>
#include <string>
#include <string_view>

namespace sign_up {

inline constexpr std::size_t kIdMin = 6;
inline constexpr std::size_t kIdMax = 20;
inline constexpr std::size_t kNicknameMin = 3;
inline constexpr std::size_t kNicknameMax = 12;
inline constexpr std::size_t kPasswordMin = 6;
inline constexpr std::size_t kPasswordMax = 12;
inline constexpr std::size_t kPhoneMax = 20;

// Every byte a-z or 0-9 (an empty text passes).
bool isLowerAlphanumeric(std::string_view text);
// Every byte 0-9 (an empty text passes).
bool isAllDigits(std::string_view text);

// Each rule counts bytes: every text that passes is ASCII, where bytes are characters.
bool isValidLoginId(std::string_view loginId);    // 6-20, a-z 0-9
bool isValidNickname(std::string_view nickname);  // 3-12, a-z 0-9
bool isValidPassword(std::string_view password);  // 6-12, a-z 0-9

struct Fields {
    std::string_view loginId;
    std::string_view nickname;
    std::string_view password;
    std::string_view phone;
};
// The rules as a whole: each field valid, the ID neither the password nor the nickname, the
// phone all digits and at most 20 of them.
bool isValid(const Fields& fields);

}  // namespace sign_up
