#pragma once
// Keeps one kind of log line from flooding the log: at most `linesPerWindow` lines are written
// in each window; the rest are counted so that their number can be written once the window is
// over (or the session, or the process, is done with them). Used by the server for the lines a
// peer can provoke, and by the client for the messages it drops.

#include <chrono>
#include <cstdint>

namespace engine {

struct LogLimit {
    int linesPerWindow = 1;
    std::chrono::milliseconds window{std::chrono::seconds(60)};
};

class LogThrottle {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit LogThrottle(LogLimit limit = {}) : limit_(limit) {}

    // True when a line may be written at `now`; a line that may not is counted as suppressed.
    bool admit(TimePoint now);
    // The lines suppressed in a window that is over at `now`; the count starts afresh.
    std::uint64_t takeSuppressedIfOver(TimePoint now);
    // Every line suppressed so far, window over or not (for the end of a session).
    std::uint64_t takeSuppressed();

private:
    bool windowOver(TimePoint now) const { return !open_ || now - windowStart_ >= limit_.window; }

    LogLimit limit_;
    bool open_ = false;
    TimePoint windowStart_{};
    int written_ = 0;
    std::uint64_t suppressed_ = 0;
};

}  // namespace engine
