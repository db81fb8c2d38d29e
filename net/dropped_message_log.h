#pragma once
// The lines about messages that are dropped on arrival (malformed, cut short, out of their
// bounds). A server can send such messages without end, so the client limits these lines the
// way the server limits the lines a peer can provoke: a few per window, the rest counted, and
// the count written once the window is over. The limit is off until the client turns it on at
// launch; a process that never does (the server, the tests of one module) writes every line.

#include <chrono>
#include <functional>
#include <optional>

#include "engine/base/log_throttle.h"

namespace dropped_message_log {

using TimeSource = std::function<std::chrono::steady_clock::time_point()>;

// What the client allows: enough lines to see what a faulty server sends, too few to fill the
// log.
inline constexpr engine::LogLimit kClientLimit{5, std::chrono::seconds(10)};

// Turns the limit on (or off, with nullopt) and forgets what was counted; tests pass their own
// clock.
void setLimit(std::optional<engine::LogLimit> limit, TimeSource now = {});

// True when a line about a dropped message may be written now; otherwise it is counted.
bool admit();

// Writes how many lines were held back, once their window is over. The client calls it every
// frame, so the count comes out even when the flood has stopped.
void reportSuppressed();

}  // namespace dropped_message_log
