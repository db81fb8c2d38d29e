#pragma once
// How many accounts one remote address may create in an hour. Each address keeps the times of
// its recent sign-ups, never more than the limit, and idle addresses are dropped, so memory
// stays bounded. The limit per connection is counted by the logon service. Runs on the
// io_context thread.

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>

#include "server/core/clock.h"

namespace pelora::server {

struct SignUpLimits {
    // Accounts one connection may create.
    int perSession = 2;
    // Accounts one remote address may create in any hour.
    int perAddressPerHour = 5;
    std::size_t maxTrackedAddresses = 100'000;
};

class SignUpLimiter {
public:
    SignUpLimiter(const SignUpLimits& limits, const Clock& clock);

    bool mayCreate(const std::string& address);
    void countCreated(const std::string& address);

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    void dropOld(std::deque<TimePoint>& times, TimePoint now) const;
    void makeRoom(TimePoint now);

    const SignUpLimits& limits_;
    const Clock& clock_;
    std::unordered_map<std::string, std::deque<TimePoint>> recent_;
};

}  // namespace pelora::server
