/*
 * Keeps a record per key with its attempt count, the time of the last attempt and the end of its
 * delay. Nothing expires on a timer: readers go through `live`, which treats a stale record as
 * absent, `count` resets it, and `makeRoom` sweeps stale ones out once the map is full.
 * `LogonThrottle` asks first, then counts, and takes the attempt back when its proof matches.
 */
#include "server/security/attempt_counter.h"

#include <algorithm>

namespace pelora::server {

// Both arguments are held by reference, so they must outlive the counter, and a changed limit
// applies from the next call.
AttemptCounter::AttemptCounter(const ThrottleSettings& settings, const Clock& clock)
    : settings_(settings), clock_(clock) {}

bool AttemptCounter::isForgotten(const Record& record, TimePoint now) const {
    return now - record.lastAttempt >= settings_.forgetAfter;
}

const AttemptCounter::Record* AttemptCounter::live(const std::string& key) const {
    const auto found = records_.find(key);
    if (found == records_.end() || isForgotten(found->second, clock_.monotonicTime())) {
        return nullptr;
    }
    return &found->second;
}

bool AttemptCounter::isDelayed(const std::string& key) const {
    const Record* record = live(key);
    return record != nullptr && clock_.monotonicTime() < record->delayedUntil;
}

bool AttemptCounter::isClean(const std::string& key) const {
    return attempts(key) == 0;
}

int AttemptCounter::attempts(const std::string& key) const {
    const Record* record = live(key);
    return record != nullptr ? record->attempts : 0;
}

// With the default settings, 5 attempts give no delay, the 6th gives 1 s and the 7th 2 s; the 12th
// doubles six times to 64 s and is cut to 60 s.
std::chrono::milliseconds AttemptCounter::delayAfter(int attempts) const {
    const int past = attempts - settings_.freeAttempts;
    if (past <= 0) {
        return std::chrono::milliseconds::zero();
    }
    // Doubling stops at the cap long before the shift could overflow.
    auto delay = settings_.firstDelay;
    for (int i = 1; i < past && delay < settings_.maxDelay; ++i) {
        delay *= 2;
    }
    return std::min(delay, settings_.maxDelay);
}

int AttemptCounter::count(const std::string& key) {
    const TimePoint now = clock_.monotonicTime();
    auto found = records_.find(key);
    if (found == records_.end()) {
        // Room is made before the insert: a new record still has the default `lastAttempt`, so an
        // eviction afterwards could pick the key being counted.
        makeRoom(now);
        found = records_.emplace(key, Record{}).first;
    } else if (isForgotten(found->second, now)) {
        found->second = Record{};
    }
    Record& record = found->second;
    // Far past every limit; only keeps a counter that is never forgotten from overflowing.
    constexpr int kMostCounted = 1 << 20;
    record.attempts = std::min(record.attempts + 1, kMostCounted);
    record.lastAttempt = now;
    // A zero delay ends at `now`, and `isDelayed` compares with `<`, so free attempts hold nothing
    // back.
    record.delayedUntil = now + delayAfter(record.attempts);
    return record.attempts;
}

void AttemptCounter::refund(const std::string& key) {
    const auto found = records_.find(key);
    if (found == records_.end()) {
        return;
    }
    Record& record = found->second;
    record.attempts = std::max(0, record.attempts - 1);
    // Above the free attempts the delay already running stays; only a return to the free range
    // lifts it.
    if (record.attempts <= settings_.freeAttempts) {
        record.delayedUntil = {};
    }
    if (record.attempts == 0) {
        records_.erase(found);
    }
}

void AttemptCounter::forget(const std::string& key) {
    records_.erase(key);
}

void AttemptCounter::makeRoom(TimePoint now) {
    if (records_.size() < settings_.maxTrackedKeys) {
        return;
    }
    std::erase_if(records_, [&](const auto& entry) { return isForgotten(entry.second, now); });
    // The `empty` check matters when the maximum is 0: `min_element` would return `end()`, which
    // must not be erased.
    if (records_.size() < settings_.maxTrackedKeys || records_.empty()) {
        return;
    }
    // Still full of live keys: the one idle longest has the least to say.
    const auto oldest = std::min_element(
        records_.begin(), records_.end(),
        [](const auto& a, const auto& b) { return a.second.lastAttempt < b.second.lastAttempt; });
    records_.erase(oldest);
}

}  // namespace pelora::server
