/*
 * Turns the stored end time of a membership into remaining seconds, and reports the stored level
 * only while that remainder is above zero.
 */
#include "server/premium_time.h"

namespace pelora::server {

double premiumSecondsLeft(const Account& account, const Clock& clock) {
    const std::int64_t now = unixSeconds(clock);
    return account.premiumUntil > now ? static_cast<double>(account.premiumUntil - now) : 0.0;
}

std::int32_t premiumLevelNow(const Account& account, const Clock& clock) {
    return premiumSecondsLeft(account, clock) > 0.0 ? account.premiumLevel : 0;
}

}  // namespace pelora::server
