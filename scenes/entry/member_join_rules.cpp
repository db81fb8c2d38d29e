#include "scenes/entry/member_join_rules.h"

#include <algorithm>

#include "app/text/message_catalogue.h"
#include "engine/widgets/text_field.h"

namespace member_join {

namespace {

constexpr size_t kIdMinCharacters = 6;
constexpr size_t kIdMaxCharacters = 20;
constexpr size_t kNicknameMinCharacters = 3;
constexpr size_t kNicknameMaxCharacters = 12;
// The password's limits count bytes, not characters.
constexpr size_t kPasswordMinBytes = 6;
constexpr size_t kPasswordMaxBytes = 12;

bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool isLowerLetter(unsigned char c) {
    return c >= 'a' && c <= 'z';
}

bool outside(size_t value, size_t low, size_t high) {
    return value < low || value > high;
}

}  // namespace

bool isLowerAlphanumeric(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return isLowerLetter(byte) || isDigit(byte);
    });
}

bool isAllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return isDigit(static_cast<unsigned char>(c)); });
}

std::optional<int> idCheckComplaint(std::string_view id) {
    if (outside(engine::ui::utf8Length(id), kIdMinCharacters, kIdMaxCharacters)) {
        return kMsgIdLength;
    }
    if (!isLowerAlphanumeric(id)) {
        return kMsgLowercaseAndDigitsOnly;
    }
    return std::nullopt;
}

std::optional<int> nicknameCheckComplaint(std::string_view nickname) {
    if (outside(engine::ui::utf8Length(nickname), kNicknameMinCharacters, kNicknameMaxCharacters)) {
        return kMsgNicknameLength;
    }
    if (!isLowerAlphanumeric(nickname)) {
        return kMsgLowercaseAndDigitsOnly;
    }
    return std::nullopt;
}

bool hasRequiredFields(const JoinForm& form) {
    return !form.id.empty() && !form.nickname.empty() && !form.password.empty() &&
           !form.passwordAgain.empty();
}

std::optional<int> joinComplaint(const JoinForm& form) {
    if (form.confirmedId.empty() || form.confirmedId != form.id) {
        return kMsgCheckIdDuplicate;
    }
    if (form.confirmedNickname.empty() || form.confirmedNickname != form.nickname) {
        return kMsgCheckNicknameDuplicate;
    }
    if (form.confirmedId == form.password) {
        return kMsgIdEqualsPassword;
    }
    if (form.confirmedId == form.confirmedNickname) {
        return kMsgIdEqualsNickname;
    }
    if (outside(form.password.size(), kPasswordMinBytes, kPasswordMaxBytes)) {
        return kMsgPasswordLength;
    }
    if (form.password != form.passwordAgain) {
        return kMsgPasswordsDiffer;
    }
    if (!isAllDigits(form.phone)) {
        return kMsgPhoneNumberDigits;
    }
    if (!isLowerAlphanumeric(form.password)) {
        return kMsgLowercaseAndDigitsOnly;
    }
    return std::nullopt;
}

}  // namespace member_join
