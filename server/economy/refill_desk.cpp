/*
 * Decides whether a player may have a free silver refill and pays it from the house. The premium
 * level picks the limit and the target, the ledger's rows since midnight UTC give the refills
 * used, and three checks run before one transfer. No counter is kept here, so the transfer's
 * reason must stay the one that is counted.
 */
#include "server/economy/refill_desk.h"

#include "server/premium_time.h"

namespace pelora::server {

namespace {

constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;

}  // namespace

RefillDesk::RefillDesk(const EconomySettings& settings, std::int64_t freeRefillLimit,
                       AccountStore& store, const Clock& clock)
    : settings_(settings), freeRefillLimit_(freeRefillLimit), store_(store), clock_(clock) {}

RefillOutcome RefillDesk::refill(const Account& account) {
    const bool premium = premiumLevelNow(account, clock_) >= 1;
    const std::int64_t limit = premium ? settings_.premiumFreeRefillLimit : freeRefillLimit_;
    const std::int64_t target = premium ? settings_.premiumRefillAmount : settings_.refillAmount;
    const auto silverAccount = LedgerAccount::player(account.userId, BalanceKind::Silver);

    const std::int64_t now = unixSeconds(clock_);
    // Cuts the time down to a whole day since the Unix epoch: 200000 % 86400 is 27200, which gives
    // 172800.
    const std::int64_t dayStart = now - now % kSecondsPerDay;
    RefillOutcome outcome;
    outcome.silver = account.silver;
    outcome.granted = settings_.refillsPerDay;
    outcome.used =
        static_cast<int>(store_.ledger().countReceived(silverAccount, kRefillReason, dayStart));

    // Silver exactly at the limit still qualifies.
    if (account.silver > limit) {
        outcome.status = RefillStatus::OverLimit;
        return outcome;
    }
    if (outcome.used >= settings_.refillsPerDay) {
        outcome.status = RefillStatus::NoneLeftToday;
        return outcome;
    }
    // Keeps the amount paid below above zero: with a target of 1000, silver of 300 brings 700 and
    // silver of 1000 stops here.
    if (account.silver >= target) {
        outcome.status = RefillStatus::NothingToTopUp;
        return outcome;
    }
    const auto paid =
        store_.ledger().transfer({LedgerAccount::house(BalanceKind::Silver), silverAccount,
                                  target - account.silver, kRefillReason});
    if (!paid.done()) {
        // Only an account gone behind our back gets here; treat it as nothing granted.
        outcome.status = RefillStatus::NothingToTopUp;
        return outcome;
    }
    outcome.status = RefillStatus::Granted;
    outcome.silver = paid.toAfter;
    // The count was read before the transfer, so the new refill is added by hand.
    ++outcome.used;
    return outcome;
}

}  // namespace pelora::server
