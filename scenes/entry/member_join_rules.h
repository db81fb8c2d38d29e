#pragma once
// The sign-up dialog's rules on what the player typed, as pure functions. Each check returns
// the catalogue entry of its complaint, or nothing when the text passes and the dialog may go on
// (ask the server, or send the sign-up).

#include <optional>
#include <string>
#include <string_view>

namespace member_join {

// "check_ID" on a non-empty ID: 6 to 20 characters, then lower-case letters and digits.
std::optional<int> idCheckComplaint(std::string_view id);
// "check_Nick" on a non-empty nickname: 3 to 12 characters, then lower-case letters and digits.
std::optional<int> nicknameCheckComplaint(std::string_view nickname);

// What "join_ok" reads from the form, and what the server has confirmed so far.
struct JoinForm {
    std::string id;
    std::string nickname;
    std::string password;
    std::string passwordAgain;
    std::string phone;
    std::string confirmedId;        // empty: not confirmed
    std::string confirmedNickname;  // empty: not confirmed
};

// Whether "join_ok" has enough to look at: ID, nickname and both passwords typed. Without them
// the press does nothing at all.
bool hasRequiredFields(const JoinForm& form);

// The first rule the form breaks, in the dialog's order; nothing when every rule holds.
std::optional<int> joinComplaint(const JoinForm& form);

}  // namespace member_join
