#include "engine/base/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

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

std::atomic<bool>& toStandardError() {
    static std::atomic<bool> on{true};
    return on;
}

}  // namespace

void log(const char* format, ...) {
    // Most lines fit here: formatted once, with no allocation. A longer one is formatted again
    // into a string of its length.
    char shortLine[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(shortLine, sizeof shortLine, format, copy);
    va_end(copy);
    std::string longLine;
    std::string_view line;
    if (needed > 0 && static_cast<size_t>(needed) < sizeof shortLine) {
        line = {shortLine, static_cast<size_t>(needed)};
    } else if (needed > 0) {
        longLine.resize(static_cast<size_t>(needed));
        std::vsnprintf(longLine.data(), longLine.size() + 1, format, args);
        line = longLine;
    }
    va_end(args);
    while (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
    }
    if (toStandardError().load(std::memory_order_relaxed)) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
    std::lock_guard lock(listenerMutex());
    if (listener()) {
        listener()(line);
    }
}

void setLogListener(LogListener l) {
    std::lock_guard lock(listenerMutex());
    listener() = std::move(l);
}

void setLogToStandardError(bool on) {
    toStandardError().store(on, std::memory_order_relaxed);
}

}  // namespace engine
