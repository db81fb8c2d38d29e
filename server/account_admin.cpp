/*
 * Adds accounts and lifts lock-outs for an operator, through the AccountStore it is handed. The
 * password is read separately, then passed with the ID and nickname to a call that checks all
 * three before it makes the logon secret and asks the store to create the account. An empty string
 * means success and other text is the reason for the failure, so a caller tests for empty.
 */
#include "server/account_admin.h"

#include <algorithm>

#include "server/account_rules.h"
#include "server/logon_proof.h"
#include "server/server_config.h"

namespace pelora::server {

std::optional<std::string> readPasswordLine(std::istream& in) {
    std::string line;
    if (!std::getline(in, line)) {
        return std::nullopt;
    }
    // getline removes only the '\n', so a CRLF line still ends in '\r', which would become part of
    // the password. "abc\r" gives "abc", and a lone "\r" counts as empty.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (line.empty()) {
        return std::nullopt;
    }
    return line;
}

std::string addOperatorAccount(AccountStore& store, std::string_view loginId,
                               std::string_view nickname, std::string_view password,
                               const StartingBalances& balances) {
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
    // The same starting balances as a sign-up.
    const ServerConfig defaults;
    // A balance set to 0 stays 0; only an unset one takes the default.
    account.money = balances.money.value_or(defaults.newAccountMoney);
    account.silver = balances.silver.value_or(defaults.newAccountSilver);
    account.cash = defaults.newAccountCash;
    account.startingBalanceReason = "account add";
    // The store decides whether the ID or nickname is taken; no earlier lookup here could go stale
    // before the insert.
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

std::string unlockOperatorAccount(AccountStore& store, std::string_view loginId) {
    return store.unlock(loginId) ? std::string() : "no account has that ID";
}

}  // namespace pelora::server
