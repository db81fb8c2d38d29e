#pragma once
// What is left of a premium membership at a given moment.

#include <cstdint>

#include "server/core/clock.h"
#include "server/store/account.h"

namespace pelora::server {

// Seconds until the membership ends; 0 once it has ended (or when there never was one).
double premiumSecondsLeft(const Account& account, const Clock& clock);

// The client treats any level of 1 or more as a member (a raised refill limit, the premium
// mark), so a membership whose time has run out is reported as level 0.
std::int32_t premiumLevelNow(const Account& account, const Clock& clock);

}  // namespace pelora::server
