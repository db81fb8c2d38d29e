#include "engine/base/log.h"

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

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line(needed > 0 ? static_cast<size_t>(needed) : 0, '\0');
    if (needed > 0) {
        std::vsnprintf(line.data(), line.size() + 1, format, args);
    }
    va_end(args);
    while (!line.empty() && line.back() == '\n') {
        line.pop_back();
    }
    std::fprintf(stderr, "%s\n", line.c_str());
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
