#include "server/account_admin.h"

#include <algorithm>

#include "server/account_rules.h"
#include "server/logon_proof.h"

namespace pelora::server {

std::optional<std::string> readPasswordLine(std::istream& in) {
    std::string line;
    if (!std::getline(in, line)) {
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (line.empty()) {
        return std::nullopt;
    }
    return line;
}

std::string addOperatorAccount(AccountStore& store, std::string_view loginId,
                               std::string_view nickname, std::string_view password) {
    if (!isValidOperatorLoginId(loginId)) {
        return "the ID must be 1 to 64 bytes without control characters or ':'";
    }
    if (!isValidOperatorNickname(nickname)) {
        return "the nickname must be 1 to 32 bytes without control characters";
    }
    const bool hasNul = std::find(password.begin(), password.end(), '\0') != password.end();
    if (password.empty() || password.size() > kMaxPasswordBytes || hasNul) {
        return "the password must be 1 to 128 bytes";
    }
    NewAccount account;
    account.loginId = std::string(loginId);
    account.nickname = std::string(nickname);
    account.logonSecret = makeLogonSecret(loginId, password);
    account.money = 1'000'000;
    account.silver = 1'000'000;
    account.startingBalanceReason = "account add";
    switch (store.createAccount(account)) {
        case CreateAccountResult::kCreated:
            return {};
        case CreateAccountResult::kLoginIdTaken:
            return "an account with that ID exists";
        case CreateAccountResult::kNicknameTaken:
            return "an account with that nickname exists";
    }
    return "unexpected result";
}

}  // namespace pelora::server
