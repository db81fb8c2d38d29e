#include "engine/base/log_throttle.h"

#include <utility>

namespace engine {

bool LogThrottle::admit(TimePoint now) {
    if (windowOver(now)) {
        // What the last window suppressed stays counted until someone takes it.
        open_ = true;
        windowStart_ = now;
        written_ = 0;
    }
    if (written_ < limit_.linesPerWindow) {
        ++written_;
        return true;
    }
    ++suppressed_;
    return false;
}

std::uint64_t LogThrottle::takeSuppressedIfOver(TimePoint now) {
    if (!windowOver(now)) {
        return 0;
    }
    open_ = false;
    return std::exchange(suppressed_, 0);
}

std::uint64_t LogThrottle::takeSuppressed() {
    return std::exchange(suppressed_, 0);
}

}  // namespace engine
