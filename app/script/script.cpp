/*
 * Turns the text of an automation script into a list of commands, or into the first error found.
 * parseScript cuts the text into lines and gives each to parseLine, which splits it into words,
 * finds the first word in kShapes, expands variables, checks the argument count and lets
 * readArguments fill the Command. Nothing is run here. Problems come up from the inner steps as
 * bare messages, and parseLine puts the line number in front of them through at().
 */
#include "app/script/script.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "app/scene_ids.h"
#include "net/opcodes.h"

namespace script {
namespace {

struct CommandShape {
    CommandKind kind;
    std::string_view word;
    size_t required;  // arguments that must be there
    size_t optional;  // arguments that may follow them
    std::string_view usage;
};

// shapeOf searches this table by word and commandWord by kind, so a kind without a row cannot be
// written in a script and prints as "?". The counts must cover every index readArguments uses.
constexpr std::array kShapes = {
    CommandShape{CommandKind::Tap, "tap", 1, 0, "tap PATH"},
    CommandShape{CommandKind::Type, "type", 2, 0, "type PATH TEXT"},
    CommandShape{CommandKind::Drag, "drag", 2, 0, "drag PATH PERCENT"},
    CommandShape{CommandKind::WaitScreen, "wait-screen", 1, 1, "wait-screen NAME [SECONDS]"},
    CommandShape{CommandKind::WaitWidget, "wait-widget", 1, 1, "wait-widget PATH [SECONDS]"},
    CommandShape{CommandKind::WaitLog, "wait-log", 1, 1, "wait-log TEXT [SECONDS]"},
    CommandShape{CommandKind::WaitMessage, "wait-message", 1, 1, "wait-message OPCODE [SECONDS]"},
    CommandShape{CommandKind::AssertText, "assert-text", 2, 0, "assert-text PATH TEXT"},
    CommandShape{CommandKind::AssertVisible, "assert-visible", 1, 0, "assert-visible PATH"},
    CommandShape{CommandKind::AssertHidden, "assert-hidden", 1, 0, "assert-hidden PATH"},
    CommandShape{CommandKind::Dump, "dump", 0, 1, "dump [FILE]"},
    CommandShape{CommandKind::Screenshot, "screenshot", 1, 0, "screenshot FILE"},
    CommandShape{CommandKind::TapAny, "tap-any", 1, 1, "tap-any PATH|PATH... [SECONDS]"},
    CommandShape{CommandKind::TapUntil, "tap-until", 2, 1,
                 "tap-until SCREEN PATH|PATH... [SECONDS]"},
};

// Read by name in screenIdForName and by id in screenName. The error text in readArguments spells
// the names out by hand and has to change along with them.
constexpr std::array<std::pair<std::string_view, int>, 8> kScreenNames = {{
    {"loading", kSceneLoading},
    {"login", kSceneLogin},
    {"channel", kSceneChannel},
    {"lobby", kSceneLobby},
    {"holdem", kSceneHoldem},
    {"bigtwo", kSceneBigTwo},
    {"baccarat", kSceneBaccarat},
    {"blackjack", kSceneBlackjack},
}};

// A day of frames is more than any wait needs; longer is a typing mistake.
constexpr double kLongestWaitSeconds = 24 * 60 * 60;

const CommandShape* shapeOf(std::string_view word) {
    for (const CommandShape& shape : kShapes) {
        if (shape.word == word) {
            return &shape;
        }
    }
    return nullptr;
}

std::string at(int line, std::string_view message) {
    return "script:" + std::to_string(line) + ": " + std::string(message);
}

// Splits a line into its words; a message when a quote is left open or an escape is unknown.
std::variant<std::vector<std::string>, std::string> splitWords(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // A hash counts only where a word would start: a#b is one word, and a quoted "#1" is an
        // argument.
        if (c == '#') {
            break;  // the rest of the line is a comment
        }
        std::string word;
        // A quote is special only as the first character of a word; inside one, as in a"b, it is
        // kept as it is.
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                const char q = text[i++];
                if (q == '"') {
                    closed = true;
                    break;
                }
                if (q == '\\') {
                    if (i >= text.size() || (text[i] != '"' && text[i] != '\\')) {
                        return std::string("only \\\" and \\\\ may follow a backslash in quotes");
                    }
                    word += text[i++];
                    continue;
                }
                word += q;
            }
            if (!closed) {
                return std::string("a quote is not closed");
            }
            if (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') {
                return std::string("a closing quote must end its argument");
            }
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') {
                word += text[i++];
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

// Replaces every ${NAME} in `word`; a message naming the first variable that is not set.
std::optional<std::string> expandVariables(std::string& word, const Environment& environment) {
    std::string expanded;
    size_t i = 0;
    while (i < word.size()) {
        // A dollar sign without a brace behind it is plain text. For a${X}b with X set to 1, open
        // is 1 and close is 4, so the name is the one character between, and the result is a1b.
        const size_t open = word.find("${", i);
        if (open == std::string::npos) {
            expanded.append(word, i, std::string::npos);
            break;
        }
        const size_t close = word.find('}', open + 2);
        if (close == std::string::npos) {
            return std::string("\"${\" without its \"}\"");
        }
        const std::string name = word.substr(open + 2, close - open - 2);
        const std::optional<std::string> value = name.empty() ? std::nullopt : environment(name);
        if (!value) {
            return "${" + name + "} is not set";
        }
        expanded.append(word, i, open - i);
        expanded += *value;
        // Reading goes on behind the closing brace, so a ${...} inside an inserted value is not
        // expanded again.
        i = close + 1;
    }
    word = std::move(expanded);
    return std::nullopt;
}

std::optional<double> parseSeconds(const std::string& text) {
    // Letting only digits and dots through keeps out signs, exponents, "inf" and "nan", which
    // std::stod would accept.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) {
        return std::nullopt;
    }
    try {
        size_t used = 0;
        const double seconds = std::stod(text, &used);
        // For 1.2.3 std::stod stops at the second dot and reports 3 characters used out of 5,
        // which is refused here. A lone dot, or a number too large for a double, makes it throw
        // and ends in the catch.
        if (used != text.size() || !(seconds > 0) || seconds > kLongestWaitSeconds) {
            return std::nullopt;
        }
        return seconds;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<int> parseWholeNumber(std::string_view text, int lowest, int highest) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // std::from_chars stops at the first character that does not fit, so 12x leaves end short of
    // the text and is refused. A number too large for int is reported as an error, not wrapped.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value < lowest || value > highest) {
        return std::nullopt;
    }
    return value;
}

// Paths separated by '|', none of them empty; a message when one is.
std::optional<std::string> checkPaths(const Command& command, const std::string& paths) {
    // A bar at either end or two in a row would leave an empty path between cuts: a|b passes,
    // while |a, a| and a||b do not.
    if (paths.empty() || paths.front() == '|' || paths.back() == '|' ||
        paths.find("||") != std::string::npos) {
        return std::string(commandWord(command.kind)) + ": \"" + paths + "\" has an empty path";
    }
    return std::nullopt;
}

// Fills the command's fields from its arguments; a message when one is not usable.
std::optional<std::string> readArguments(Command& command, const std::vector<std::string>& args) {
    double seconds = kDefaultWaitSeconds;
    // The indexing below relies on parseLine having checked the count against kShapes. Only dump
    // can arrive without arguments, and the default case handles that.
    switch (command.kind) {
        case CommandKind::Type:
        case CommandKind::AssertText:
            command.target = args[0];
            command.text = args[1];
            break;
        case CommandKind::Drag: {
            command.target = args[0];
            const std::optional<int> percent = parseWholeNumber(args[1], 0, 100);
            if (!percent) {
                return "drag: \"" + args[1] + "\" is not a percent from 0 to 100";
            }
            command.percent = *percent;
            break;
        }
        case CommandKind::WaitScreen:
        case CommandKind::TapUntil: {
            const std::optional<int> id = screenIdForName(args[0]);
            if (!id) {
                return std::string(commandWord(command.kind)) + ": no screen \"" + args[0] +
                       "\" (loading, login, channel, lobby, holdem, bigtwo, baccarat, "
                       "blackjack)";
            }
            command.target = args[0];
            command.screenId = *id;
            // tap-until has its screen in target and its paths in text, whereas tap-any has its
            // paths in target.
            if (command.kind == CommandKind::TapUntil) {
                if (std::optional<std::string> problem = checkPaths(command, args[1])) {
                    return problem;
                }
                command.text = args[1];
            }
            break;
        }
        case CommandKind::WaitMessage: {
            const std::optional<uint16_t> opcode = opcodeForName(args[0]);
            if (!opcode) {
                return "wait-message: no opcode \"" + args[0] + "\"";
            }
            command.target = args[0];
            command.opcode = *opcode;
            break;
        }
        case CommandKind::TapAny:
            if (std::optional<std::string> problem = checkPaths(command, args[0])) {
                return problem;
            }
            command.target = args[0];
            break;
        default:
            command.target = args.empty() ? std::string() : args[0];
            break;
    }
    // A command that takes [SECONDS] must be listed here as well as in kShapes, or its seconds
    // would pass the count check and be ignored.
    const bool isWait =
        command.kind == CommandKind::WaitScreen || command.kind == CommandKind::WaitWidget ||
        command.kind == CommandKind::WaitLog || command.kind == CommandKind::WaitMessage ||
        command.kind == CommandKind::TapAny || command.kind == CommandKind::TapUntil;
    // Index of the optional seconds, behind two arguments for tap-until and one for the others. In
    // "wait-screen lobby 5" it is 1 and the size is 2, so the 5 is read.
    const size_t secondsAt = command.kind == CommandKind::TapUntil ? 2 : 1;
    if (isWait && args.size() == secondsAt + 1) {
        const std::optional<double> given = parseSeconds(args[secondsAt]);
        if (!given) {
            return std::string(commandWord(command.kind)) + ": \"" + args[secondsAt] +
                   "\" is not a number of seconds";
        }
        seconds = *given;
    }
    // 2.5 seconds give 150 frames, and 0.001 seconds round to 0 and are raised to 1. The longest
    // wait allowed comes to 5184000 frames, which fits an int.
    command.timeoutFrames = std::max(1, static_cast<int>(std::lround(seconds * kFramesPerSecond)));
    return std::nullopt;
}

}  // namespace

std::string_view commandWord(CommandKind kind) {
    for (const CommandShape& shape : kShapes) {
        if (shape.kind == kind) {
            return shape.word;
        }
    }
    return "?";
}

std::optional<int> screenIdForName(std::string_view name) {
    for (const auto& [screen, id] : kScreenNames) {
        if (screen == name) {
            return id;
        }
    }
    // A number has to pass isKnownSceneId but needs no entry in kScreenNames, so screenName may
    // have no name for the id returned here.
    if (const std::optional<int> id = parseWholeNumber(name, 1, 1000); id && isKnownSceneId(*id)) {
        return id;
    }
    return std::nullopt;
}

std::string_view screenName(int screenId) {
    for (const auto& [screen, id] : kScreenNames) {
        if (id == screenId) {
            return screen;
        }
    }
    return {};
}

std::optional<uint16_t> opcodeForName(std::string_view name) {
// PELORA_OPCODES applies this macro to its opcodes, which makes a chain of comparisons with each
// constant's name as spelled in that list. The name must match exactly, including case.
#define PELORA_SCRIPT_OPCODE(constant, number) \
    if (name == #constant) {                   \
        return static_cast<uint16_t>(number);  \
    }
    PELORA_OPCODES(PELORA_SCRIPT_OPCODE)
#undef PELORA_SCRIPT_OPCODE
    if (const std::optional<int> number = parseWholeNumber(name, 0, 0xFFFF);
        number && opcodeName(static_cast<uint16_t>(*number)) != nullptr) {
        return static_cast<uint16_t>(*number);
    }
    return std::nullopt;
}

std::optional<std::string> processEnvironment(const std::string& name) {
    // Null means the variable is not set. One that is set to an empty value still counts as set
    // and expands to nothing.
    const char* value = std::getenv(name.c_str());
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

std::variant<std::optional<Command>, ParseError> parseLine(std::string_view line, int lineNumber,
                                                           const Environment& environment) {
    auto split = splitWords(line);
    if (auto* problem = std::get_if<std::string>(&split)) {
        return ParseError{at(lineNumber, *problem)};
    }
    std::vector<std::string> words = std::move(std::get<std::vector<std::string>>(split));
    if (words.empty()) {
        return std::optional<Command>();
    }
    const CommandShape* shape = shapeOf(words[0]);
    if (shape == nullptr) {
        return ParseError{at(lineNumber, "unknown command \"" + words[0] + "\"")};
    }
    std::vector<std::string> args(words.begin() + 1, words.end());
    // Expansion comes after splitting, so a value with blanks, quotes or a hash in it stays one
    // argument. The command word itself is not expanded.
    for (std::string& arg : args) {
        if (std::optional<std::string> problem = expandVariables(arg, environment)) {
            return ParseError{at(lineNumber, *problem)};
        }
    }
    if (args.size() < shape->required || args.size() > shape->required + shape->optional) {
        return ParseError{at(lineNumber, "usage: " + std::string(shape->usage))};
    }
    Command command;
    command.kind = shape->kind;
    command.line = lineNumber;
    if (std::optional<std::string> problem = readArguments(command, args)) {
        return ParseError{at(lineNumber, *problem)};
    }
    return std::optional<Command>(std::move(command));
}

std::variant<Script, ParseError> parseScript(std::string_view source,
                                             const Environment& environment) {
    Script script;
    int lineNumber = 0;
    size_t start = 0;
    // With <= the text behind the last newline gets its turn even when it is empty. For 6
    // characters ending in a newline, start becomes 6, a blank second line is read, start becomes
    // 7 and the loop ends.
    while (start <= source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string_view::npos) {
            end = source.size();
        }
        const std::string_view line = source.substr(start, end - start);
        start = end + 1;
        ++lineNumber;

        auto parsed = parseLine(line, lineNumber, environment);
        if (auto* error = std::get_if<ParseError>(&parsed)) {
            // The commands read so far are dropped, so a caller gets the whole script or only the
            // error.
            return std::move(*error);
        }
        if (auto& command = std::get<std::optional<Command>>(parsed)) {
            script.commands.push_back(std::move(*command));
        }
    }
    return script;
}

}  // namespace script
