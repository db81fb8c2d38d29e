#pragma once
// `pelora --replay FILE`: the session file is read and checked whole before the client starts,
// then played back by the client's own frame loop (the window's when one is open, the paced
// headless loop otherwise) until its end record; the client then exits.

#include <optional>

#include "net/session_file.h"

namespace engine {
struct WindowOptions;
}

namespace session {

// Exit status of a session file that cannot be read or written, or a replay that went astray
// (told on standard error).
inline constexpr int kSessionFailedStatus = 4;

// Plays the session against the launched client; the exit status (0 or kSessionFailedStatus).
int runReplaySession(session_file::Session session,
                     const std::optional<engine::WindowOptions>& window);

}  // namespace session
