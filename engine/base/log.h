#pragma once
// The engine's one log function: printf-style, one line to standard error, no levels.

#include <functional>
#include <string_view>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tests listen to the log (to prove, for instance, that a password never reaches it).
// The listener sees each formatted line without its trailing newline; stderr still gets it.
using LogListener = std::function<void(std::string_view line)>;
void setLogListener(LogListener listener);

}  // namespace engine
