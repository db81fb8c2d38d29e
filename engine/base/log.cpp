#include "engine/base/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace engine {
namespace {

std::mutex& listenerMutex() {
    static std::mutex m;
    return m;
}

LogListener& listener() {
    static LogListener l;
    return l;
}

}  // namespace

// Formats once into a buffer on the stack; only a line longer than it is formatted again,
// into one of its own size. The line goes out in one write.
void log(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    std::string large;
    std::string_view line;
    if (needed >= static_cast<int>(sizeof small)) {
        large.resize(static_cast<size_t>(needed));
        std::vsnprintf(large.data(), large.size() + 1, format, args);
        line = large;
    } else if (needed > 0) {
        line = std::string_view(small, static_cast<size_t>(needed));
    }
    va_end(args);
    while (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::lock_guard lock(listenerMutex());
    if (listener()) {
        listener()(line);
    }
}

void setLogListener(LogListener l) {
    std::lock_guard lock(listenerMutex());
    listener() = std::move(l);
}

}  // namespace engine
