#pragma once
// Accounts an operator adds (and lock-outs an operator lifts) from the command line.

#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "server/store/account_store.h"

namespace pelora::server {

// The first line of `in`, without its line ending; nullopt when there is none or it is empty.
std::optional<std::string> readPasswordLine(std::istream& in);

// The balances an added account starts with; unset: a sign-up's.
struct StartingBalances {
    std::optional<std::int64_t> money;
    std::optional<std::int64_t> silver;
};

// Checks the fields and creates the account (its starting balances paid by the house like a
// sign-up's); returns an empty string or the reason it failed.
std::string addOperatorAccount(AccountStore& store, std::string_view loginId,
                               std::string_view nickname, std::string_view password,
                               const StartingBalances& balances = {});

// Lifts the lock-out that repeated failed logons put on an account; returns an empty string or
// the reason it failed. A running server's short per-address delays are not touched.
std::string unlockOperatorAccount(AccountStore& store, std::string_view loginId);

inline constexpr std::size_t kMaxPasswordBytes = 128;

}  // namespace pelora::server
