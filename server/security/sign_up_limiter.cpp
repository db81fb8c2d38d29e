/*
 * Enforces a sliding one-hour window per address, using a queue of sign-up times. The caller asks
 * `mayCreate` and, once the account exists, calls `countCreated`; asking alone uses up nothing.
 * Old times are dropped when an address is looked up or when the map is full.
 */
#include "server/security/sign_up_limiter.h"

#include <algorithm>
#include <iterator>

namespace pelora::server {

namespace {

constexpr std::chrono::hours kWindow{1};

}  // namespace

SignUpLimiter::SignUpLimiter(const SignUpLimits& limits, const Clock& clock)
    : limits_(limits), clock_(clock) {}

void SignUpLimiter::dropOld(std::deque<TimePoint>& times, TimePoint now) const {
    // Times are appended in clock order, so the scan can stop at the first recent one. A time
    // exactly one hour old is dropped.
    while (!times.empty() && now - times.front() >= kWindow) {
        times.pop_front();
    }
}

bool SignUpLimiter::mayCreate(const std::string& address) {
    const auto found = recent_.find(address);
    if (found == recent_.end()) {
        return limits_.perAddressPerHour > 0;
    }
    dropOld(found->second, clock_.monotonicTime());
    return static_cast<int>(found->second.size()) < limits_.perAddressPerHour;
}

void SignUpLimiter::countCreated(const std::string& address) {
    const TimePoint now = clock_.monotonicTime();
    auto found = recent_.find(address);
    if (found == recent_.end()) {
        makeRoom(now);
        found = recent_.emplace(address, std::deque<TimePoint>{}).first;
    }
    auto& times = found->second;
    dropOld(times, now);
    times.push_back(now);
    // At least one time is kept even when the limit is 0, so the queue is not left empty here.
    while (static_cast<int>(times.size()) > std::max(limits_.perAddressPerHour, 1)) {
        times.pop_front();
    }
}

void SignUpLimiter::makeRoom(TimePoint now) {
    if (recent_.size() < limits_.maxTrackedAddresses) {
        return;
    }
    for (auto it = recent_.begin(); it != recent_.end();) {
        dropOld(it->second, now);
        // Erasing emptied queues also protects the search below, which calls `back()` on each
        // queue and needs it to hold a time.
        it = it->second.empty() ? recent_.erase(it) : std::next(it);
    }
    if (recent_.size() < limits_.maxTrackedAddresses || recent_.empty()) {
        return;
    }
    // Still full: the address whose last sign-up is oldest makes room.
    const auto oldest = std::min_element(
        recent_.begin(), recent_.end(),
        [](const auto& a, const auto& b) { return a.second.back() < b.second.back(); });
    recent_.erase(oldest);
}

}  // namespace pelora::server
