/*
 * Supplies wall time and monotonic time, either from the system's clocks or from a ManualClock
 * that stands still until advance or setWallTime moves it. The manual clock stores both times as
 * nanosecond counts and converts them to the standard clocks' own units when read.
 */
#include "server/core/clock.h"

namespace pelora::server {

namespace {

using std::chrono::duration_cast;
using std::chrono::nanoseconds;

std::int64_t nanosSinceEpoch(std::chrono::system_clock::time_point t) {
    return duration_cast<nanoseconds>(t.time_since_epoch()).count();
}

}  // namespace

std::int64_t unixSeconds(const Clock& clock) {
    // The cast drops the fraction: 1.9 seconds after the epoch gives 1.
    return std::chrono::duration_cast<std::chrono::seconds>(clock.wallTime().time_since_epoch())
        .count();
}

std::chrono::system_clock::time_point SystemClock::wallTime() const {
    return std::chrono::system_clock::now();
}

std::chrono::steady_clock::time_point SystemClock::monotonicTime() const {
    return std::chrono::steady_clock::now();
}

const Clock& systemClock() {
    // Built once, on the first call, even when several threads arrive together.
    static const SystemClock clock;
    return clock;
}

ManualClock::ManualClock(std::chrono::system_clock::time_point wallStart)
    : wallNanos_(nanosSinceEpoch(wallStart)) {}

std::chrono::system_clock::time_point ManualClock::wallTime() const {
    return std::chrono::system_clock::time_point(
        duration_cast<std::chrono::system_clock::duration>(nanoseconds(wallNanos_.load())));
}

std::chrono::steady_clock::time_point ManualClock::monotonicTime() const {
    return std::chrono::steady_clock::time_point(
        duration_cast<std::chrono::steady_clock::duration>(nanoseconds(monotonicNanos_.load())));
}

void ManualClock::advance(std::chrono::nanoseconds step) {
    wallNanos_.fetch_add(step.count());
    monotonicNanos_.fetch_add(step.count());
}

void ManualClock::setWallTime(std::chrono::system_clock::time_point wall) {
    // The monotonic count is left alone, so a wall clock set backwards does not disturb measured
    // intervals.
    wallNanos_.store(nanosSinceEpoch(wall));
}

}  // namespace pelora::server
