#pragma once
// Where the server reads the time. The running server uses the system's clocks; tests use a
// manual clock they move by hand, so "an hour later" takes no hour.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace pelora::server {

class Clock {
public:
    virtual ~Clock() = default;
    // Calendar time: what is stored (premium ends, ledger rows, sign-up times).
    virtual std::chrono::system_clock::time_point wallTime() const = 0;
    // Never jumps: for timers and think times.
    virtual std::chrono::steady_clock::time_point monotonicTime() const = 0;
};

// Wall time as whole Unix seconds, the unit the database keeps.
std::int64_t unixSeconds(const Clock& clock);

class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point wallTime() const override;
    std::chrono::steady_clock::time_point monotonicTime() const override;
};

// The clock the command-line server runs on.
const Clock& systemClock();

// Stands still until a test moves it. Safe to move from the test's thread while the server's
// thread reads it.
class ManualClock final : public Clock {
public:
    // Starts at `wallStart` (wall) and at an arbitrary fixed point (monotonic).
    explicit ManualClock(std::chrono::system_clock::time_point wallStart);

    std::chrono::system_clock::time_point wallTime() const override;
    std::chrono::steady_clock::time_point monotonicTime() const override;

    // Moves both clocks forward together.
    void advance(std::chrono::nanoseconds step);
    // Sets the wall clock alone, as an operator changing the system time would; the monotonic
    // clock does not follow.
    void setWallTime(std::chrono::system_clock::time_point wall);

private:
    std::atomic<std::int64_t> wallNanos_;
    std::atomic<std::int64_t> monotonicNanos_{0};
};

}  // namespace pelora::server
