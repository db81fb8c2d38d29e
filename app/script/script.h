#pragma once
// The automation script: one command a line, `#` starts a comment, arguments are separated
// by blanks and may be double-quoted ("a b", with \" and \\ inside quotes).
//
//   tap PATH                     wait-screen NAME [SECONDS]     assert-text PATH TEXT
//   type PATH TEXT               wait-widget PATH [SECONDS]     assert-visible PATH
//   drag PATH PERCENT            wait-log TEXT [SECONDS]        assert-hidden PATH
//   dump [FILE]                  wait-message OPCODE [SECONDS]  screenshot FILE
//   tap-any PATH|PATH... [SECONDS]                    tap-until SCREEN PATH|PATH... [SECONDS]
//
// tap-any taps the first of its widgets (separated by '|') that takes the tap, waiting until
// one does: a table's turn offers check or call, and the script takes what is offered.
// tap-until does the same whenever one of them takes a tap, until the screen is shown: a
// player who booked the exit answers the turns left in the hand until the lobby is back.
//
// ${NAME} in an argument is the environment variable NAME (a script names the account it logs
// in with this way, and keeps the password out of the file); one that is not set is an error.
//
// A whole script is read before anything runs, so a mistake on line 40 stops it before line
// 1 has tapped anything. Errors read "script:LINE: ...".

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace script {

enum class CommandKind {
    Tap,
    Type,
    Drag,
    WaitScreen,
    WaitWidget,
    WaitLog,
    WaitMessage,
    AssertText,
    AssertVisible,
    AssertHidden,
    Dump,
    Screenshot,
    TapAny,
    TapUntil,
};

// Waits and actions give up after this long unless the line says otherwise.
inline constexpr double kDefaultWaitSeconds = 10.0;
inline constexpr int kFramesPerSecond = 60;

struct Command {
    CommandKind kind = CommandKind::Tap;
    int line = 0;           // 1-based line in the script
    std::string target;     // a widget path (tap-any: paths separated by '|'), a screen
                            // name, a log text, a file
    std::string text;       // type and assert-text
    int percent = 0;        // drag
    int screenId = 0;       // wait-screen, tap-until
    uint16_t opcode = 0;    // wait-message
    int timeoutFrames = 0;  // waits and actions
};

struct Script {
    std::vector<Command> commands;
};

struct ParseError {
    std::string message;  // "script:LINE: ..."
};

// The value of an environment variable; nothing when it is not set.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;
// The process's own environment.
std::optional<std::string> processEnvironment(const std::string& name);

std::variant<Script, ParseError> parseScript(std::string_view source,
                                             const Environment& environment = processEnvironment);

// One line of a script, numbered `lineNumber` in its messages; nothing for a blank or comment
// line.
std::variant<std::optional<Command>, ParseError> parseLine(
    std::string_view line, int lineNumber, const Environment& environment = processEnvironment);

// The command's word as written in scripts ("wait-screen").
std::string_view commandWord(CommandKind kind);

// The screen a wait-screen name stands for ("login", "channel", ...); nothing for an unknown
// name. Numbers are accepted too.
std::optional<int> screenIdForName(std::string_view name);
// "login" for the login screen; "" for an id without a name.
std::string_view screenName(int screenId);

// An opcode by constant name ("OP_SC_LOGON_PROOF") or number.
std::optional<uint16_t> opcodeForName(std::string_view name);

}  // namespace script
