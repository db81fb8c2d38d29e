#pragma once
// One player account as the server keeps it. Money of every kind is a signed 64-bit integer.

#include <cstdint>
#include <string>

namespace pelora::server {

struct Account {
    std::uint32_t userId = 0;
    std::string loginId;      // bytes exactly as the client sends them
    std::string nickname;     // bytes in the server's encoding (EUC-KR for Korean text)
    std::string logonSecret;  // the upper-cased "ID:password": a password equivalent
    std::int64_t money = 0;
    std::int64_t silver = 0;
    std::int64_t cash = 0;
    std::int64_t safeBalance = 0;
    std::int32_t premiumLevel = 0;
    std::int64_t premiumUntil = 0;  // Unix seconds; 0 when never premium
    std::int32_t avatarKind = 0;    // 0 a built-in avatar picture, 1 an uploaded photo
    std::int32_t avatarIndex = 0;
};

// What a new account starts with.
struct NewAccount {
    std::string loginId;
    std::string nickname;
    std::string logonSecret;
    std::string phone;
    std::int64_t money = 0;
    std::int64_t silver = 0;
    std::int64_t cash = 0;
    // The ledger's reason for the starting balances.
    std::string startingBalanceReason = "sign-up";
};

}  // namespace pelora::server
