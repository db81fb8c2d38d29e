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

// Whether lines go to standard error (they do unless turned off). A process that has no reader
// for them, such as a fuzz target running a server for millions of inputs, turns them off:
// each line is still formatted, and still reaches the listener, but costs no write.
void setLogToStandardError(bool on);

}  // namespace engine
