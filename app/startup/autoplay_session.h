#pragma once
// `pelora --autoplay N`: the self-playing client (app/autoplay/) run by the client's own frame
// loop, the window's when one is open (`./dev run --autoplay 10` shows it), the paced headless
// loop otherwise; the client exits when it is done. Progress goes to standard output.

#include <optional>

namespace engine {
struct WindowOptions;
}

namespace autoplay {

// Exit status of an autoplay that could not finish (its reason is on standard output and
// standard error).
inline constexpr int kAutoplayFailedStatus = 5;

// Plays `hands` Hold'em hands, then `hands` Big Two games; the exit status (0 or
// kAutoplayFailedStatus).
int runAutoplaySession(long hands, const std::optional<engine::WindowOptions>& window);

}  // namespace autoplay
