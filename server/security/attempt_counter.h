#pragma once
// Unproven logon attempts per key (an account or a remote address), with the growing delay
// they earn. Memory stays bounded: a key idle for `forgetAfter` is dropped, and past
// `maxTrackedKeys` the longest-idle key makes room. Runs on the io_context thread.

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/core/clock.h"

namespace pelora::server {

struct ThrottleSettings {
    // Unproven attempts a key may make before any delay.
    int freeAttempts = 5;
    // The wait after the first attempt past the free ones; it doubles with each further one.
    std::chrono::milliseconds firstDelay{1000};
    std::chrono::milliseconds maxDelay{60'000};
    // Unproven attempts on one account that lock it out (kept in the database).
    int lockOutAttempts = 20;
    std::chrono::seconds lockOutFor{15 * 60};
    // A key with no attempt for this long starts afresh.
    std::chrono::seconds forgetAfter{60 * 60};
    std::size_t maxTrackedKeys = 100'000;
    // Addresses the operator trusts (a load generator's): their attempts are not counted
    // against the address, while each account keeps its own delay and lock-out.
    std::vector<std::string> trustedAddresses;
};

class AttemptCounter {
public:
    AttemptCounter(const ThrottleSettings& settings, const Clock& clock);

    // True while the key waits out its delay.
    bool isDelayed(const std::string& key) const;
    // True when the key has no unproven attempt on record.
    bool isClean(const std::string& key) const;
    int attempts(const std::string& key) const;

    // Counts one attempt and starts the delay it earns; returns the attempts on record.
    int count(const std::string& key);
    // Takes back one attempt that was proven good.
    void refund(const std::string& key);
    void forget(const std::string& key);

    std::size_t trackedKeys() const { return records_.size(); }

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Record {
        int attempts = 0;
        TimePoint lastAttempt{};
        TimePoint delayedUntil{};
    };

    const Record* live(const std::string& key) const;
    bool isForgotten(const Record& record, TimePoint now) const;
    std::chrono::milliseconds delayAfter(int attempts) const;
    void makeRoom(TimePoint now);

    const ThrottleSettings& settings_;
    const Clock& clock_;
    std::unordered_map<std::string, Record> records_;
};

}  // namespace pelora::server
