/*
 * Tests the typed text in a fixed order and returns at the first broken rule, so the player sees
 * one complaint at a time. The check rules need only the text itself; the submit rules also
 * compare it with what the server confirmed. Reordering the tests changes which message appears.
 */
#include "scenes/entry/member_join_rules.h"

#include <algorithm>

#include "app/text/message_catalogue.h"
#include "engine/widgets/text_field.h"
#include "rules/sign_up_rules.h"

namespace member_join {

namespace {

// The dialog counts the ID's and nickname's characters (a Hangul nickname is told it is too
// long or short before it is told it is not lower-case); the password's limits count bytes.
using sign_up::kIdMax;
using sign_up::kIdMin;
using sign_up::kNicknameMax;
using sign_up::kNicknameMin;
using sign_up::kPasswordMax;
using sign_up::kPasswordMin;

// Both limits are allowed values: with 6 and 20, lengths 5 and 21 are outside while 6 and 20 are
// not.
bool outside(size_t value, size_t low, size_t high) {
    return value < low || value > high;
}

}  // namespace

std::optional<int> idCheckComplaint(std::string_view id) {
    if (outside(engine::ui::utf8Length(id), kIdMin, kIdMax)) {
        return kMsgIdLength;
    }
    if (!sign_up::isLowerAlphanumeric(id)) {
        return kMsgLowercaseAndDigitsOnly;
    }
    return std::nullopt;
}

std::optional<int> nicknameCheckComplaint(std::string_view nickname) {
    if (outside(engine::ui::utf8Length(nickname), kNicknameMin, kNicknameMax)) {
        return kMsgNicknameLength;
    }
    if (!sign_up::isLowerAlphanumeric(nickname)) {
        return kMsgLowercaseAndDigitsOnly;
    }
    return std::nullopt;
}

bool hasRequiredFields(const JoinForm& form) {
    return !form.id.empty() && !form.nickname.empty() && !form.password.empty() &&
           !form.passwordAgain.empty();
}

std::optional<int> joinComplaint(const JoinForm& form) {
    // A confirmation counts only for the exact text checked, so "player01" confirmed does not
    // cover "player02".
    if (form.confirmedId.empty() || form.confirmedId != form.id) {
        return kMsgCheckIdDuplicate;
    }
    if (form.confirmedNickname.empty() || form.confirmedNickname != form.nickname) {
        return kMsgCheckNicknameDuplicate;
    }
    // The confirmed ID equals the typed one by now, so either could be compared here.
    if (form.confirmedId == form.password) {
        return kMsgIdEqualsPassword;
    }
    if (form.confirmedId == form.confirmedNickname) {
        return kMsgIdEqualsNickname;
    }
    if (outside(form.password.size(), kPasswordMin, kPasswordMax)) {
        return kMsgPasswordLength;
    }
    if (form.password != form.passwordAgain) {
        return kMsgPasswordsDiffer;
    }
    // An empty phone passes, which makes the number optional; "9911-2233" fails on the dash.
    if (!sign_up::isAllDigits(form.phone)) {
        return kMsgPhoneNumberDigits;
    }
    if (!sign_up::isLowerAlphanumeric(form.password)) {
        return kMsgLowercaseAndDigitsOnly;
    }
    return std::nullopt;
}

}  // namespace member_join
