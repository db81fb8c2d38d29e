/*
 * Holds one process-wide throttle behind a mutex and asks it whether a dropped-message line may be
 * written. setLimit installs or removes the throttle and sets its clock; without a throttle admit
 * lets each line through and reportSuppressed does nothing.
 */
#include "net/dropped_message_log.h"

#include <mutex>

#include "engine/base/log.h"

namespace dropped_message_log {
namespace {

// The client's main thread and the server's thread (in one test process) both read messages.
struct State {
    // Held while the time source and engine::log run, so neither may call back into this module:
    // std::mutex is not recursive.
    std::mutex mutex;
    std::optional<engine::LogThrottle> throttle;
    TimeSource now;
};

State& state() {
    static State s;
    return s;
}

std::chrono::steady_clock::time_point now(const State& s) {
    return s.now ? s.now() : std::chrono::steady_clock::now();
}

void logSuppressed(std::uint64_t count) {
    engine::log("network: %llu more dropped-message lines not logged",
                static_cast<unsigned long long>(count));
}

}  // namespace

void setLimit(std::optional<engine::LogLimit> limit, TimeSource source) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.throttle.reset();
    if (limit) {
        s.throttle.emplace(*limit);
    }
    s.now = std::move(source);
}

bool admit() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.throttle) {
        return true;
    }
    const auto at = now(s);
    // Runs before admit so that the ended window's count is logged ahead of the new window's first
    // line; a zero count logs nothing.
    if (const auto suppressed = s.throttle->takeSuppressedIfOver(at)) {
        logSuppressed(suppressed);
    }
    return s.throttle->admit(at);
}

void reportSuppressed() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.throttle) {
        return;
    }
    if (const auto suppressed = s.throttle->takeSuppressedIfOver(now(s))) {
        logSuppressed(suppressed);
    }
}

}  // namespace dropped_message_log
