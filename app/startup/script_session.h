#pragma once
// `pelora --script FILE`: the script is read and checked before the client starts, then run
// by the client's own frame loop (the window's when one is open, the paced headless loop
// otherwise) until it ends; the client then exits.

#include <optional>
#include <string>
#include <variant>

#include "app/script/script.h"

namespace engine {
struct WindowOptions;
}

namespace script {

// Exit status of a script that failed (its line is told on standard error).
inline constexpr int kScriptFailedStatus = 3;

// The script at `path` ("-": standard input), parsed; the message ("script:LINE: ..." or why
// the file cannot be read) when it cannot run.
std::variant<Script, std::string> loadScript(const std::string& path);

// Runs the script against the launched client; the exit status (0 or kScriptFailedStatus).
// `window`: the window to run it in, or nothing for the headless loop.
int runScriptSession(Script script, const std::optional<engine::WindowOptions>& window);

class ControlSocket;

// Runs the client until it ends (the window closed, or the end of the application), taking
// commands from the control socket each frame; the exit status (0).
int runControlSession(ControlSocket& control, const std::optional<engine::WindowOptions>& window);

}  // namespace script
