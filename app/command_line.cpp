/*
 * Turns the argument list into launch options, a help request or a usage error, without printing
 * or exiting itself. One pass from left to right fills the options and returns at the first bad
 * argument; the checks between options and the server check follow once all are read. The
 * environment's server comes in as a parameter: it is checked here but not stored in the options.
 */
#include "app/command_line.h"

#include <cerrno>
#include <cstdlib>

#include "net/edition_settings.h"

namespace launch {
namespace {

std::optional<long> parseFrameCount(const std::string& text) {
    // strtol would also take leading blanks and a sign, and would read empty text as 0, so
    // anything but digits is refused first. A plain "0" passes.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    // strtol reports overflow through errno and does not clear it on success, so an old value
    // would look like a failure. Twenty nines do not fit a long and are refused this way.
    errno = 0;
    char* end = nullptr;
    const long frames = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') {
        return std::nullopt;
    }
    return frames;
}

// `source` names where the text came from, so the message points at the option or the variable the
// user has to correct.
std::optional<UsageError> checkServer(const char* source, const std::string& text) {
    if (const auto problem = endpointProblem(text)) {
        return UsageError{std::string(source) + " \"" + text + "\": " + *problem};
    }
    return std::nullopt;
}

}  // namespace

// The connection reads the endpoint with the same rules, so the two cannot drift apart.
std::optional<std::string> endpointProblem(const std::string& text) {
    // Only the problem is kept; the host and port read on the way are dropped, and no value means
    // the text is a valid endpoint.
    std::variant<HostPort, std::string> read = readHostPort(text);
    if (std::string* problem = std::get_if<std::string>(&read)) {
        return std::move(*problem);
    }
    return std::nullopt;
}

CommandLine parseCommandLine(const std::vector<std::string>& args, const char* environmentServer) {
    LaunchOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only says that another argument follows, not that it suits: "--frames --headless" takes
        // "--headless" as the value and reports that it is not a number of frames.
        const bool hasValue = i + 1 < args.size();
        if (arg == "--help" || arg == "-h") {
            // Returns at once, so nothing after it is looked at: "--help --bogus" shows the help,
            // while "--bogus --help" is an error.
            return HelpRequest{};
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--trace-wire") {
            options.traceWire = true;
        } else if (arg == "--frames") {
            if (!hasValue) {
                return UsageError{"--frames needs a number of frames"};
            }
            const std::string& value = args[++i];
            const std::optional<long> frames = parseFrameCount(value);
            if (!frames) {
                return UsageError{"--frames \"" + value + "\" is not a number of frames"};
            }
            options.frames = frames;
        } else if (arg == "--script") {
            // The order matters: args[i + 1] may only be read once hasValue has shown that it
            // exists.
            if (!hasValue || args[i + 1].empty()) {
                return UsageError{"--script needs a file (or - for standard input)"};
            }
            options.script = args[++i];
        } else if (arg == "--control") {
            if (!hasValue || args[i + 1].empty()) {
                return UsageError{"--control needs a socket path"};
            }
            options.control = args[++i];
        } else if (arg == "--record" || arg == "--replay") {
            if (!hasValue || args[i + 1].empty()) {
                return UsageError{arg + " needs a session file"};
            }
            (arg == "--record" ? options.record : options.replay) = args[++i];
        } else if (arg == "--autoplay") {
            const std::optional<long> hands =
                hasValue ? parseFrameCount(args[i + 1]) : std::optional<long>();
            // No value covers both a missing argument and one that is not a number. Unlike
            // --frames, 0 is refused here.
            if (!hands || *hands < 1) {
                return UsageError{"--autoplay needs a number of hands (1 or more)"};
            }
            options.autoplay = hands;
            ++i;
        } else if (arg == "--server") {
            if (!hasValue) {
                return UsageError{"--server needs host:port"};
            }
            options.server = args[++i];  // the last one given wins
        } else if (arg.rfind("--server=", 0) == 0) {
            // The only option with a form using "="; "--frames=10" ends up as an unknown option.
            options.server = arg.substr(std::string("--server=").size());
        } else {
            return UsageError{"unknown option \"" + arg + "\""};
        }
    }
    if (options.script && options.control) {
        return UsageError{"--script and --control do not go together"};
    }
    // Each of these four decides what drives the session, so at most one may be given: --script
    // with --replay counts 2 and is refused. --record is not counted, as it can accompany a script
    // or the autoplay.
    const int drivers = (options.script ? 1 : 0) + (options.control ? 1 : 0) +
                        (options.replay ? 1 : 0) + (options.autoplay ? 1 : 0);
    if (drivers > 1) {
        return UsageError{"--script, --control, --replay and --autoplay do not go together"};
    }
    if (options.record && options.replay) {
        return UsageError{"--record and --replay do not go together"};
    }
    // Checked after the loop, so an earlier --server that a later one replaced is not judged. The
    // environment's value is looked at only without the option, and an empty one counts as not
    // set.
    if (options.server) {
        if (auto error = checkServer("--server", *options.server)) {
            return *error;
        }
    } else if (environmentServer != nullptr && *environmentServer != '\0') {
        if (auto error = checkServer("PELORA_SERVER", environmentServer)) {
            return *error;
        }
    }
    return options;
}

// Nothing ties this text to parseCommandLine(), so an option added or changed there has to be
// changed here by hand.
std::string usageText() {
    return "usage: pelora [--server host:port] [--frames N] [--headless] [--trace-wire]\n"
           "              [--script FILE] [--control PATH] [--record FILE] [--replay FILE]\n"
           "              [--autoplay N] [--help]\n"
           "\n"
           "  --server host:port  reach this server instead of the edition's\n"
           "                      (also PELORA_SERVER=host:port; the command line wins;\n"
           "                      an IPv6 address goes in brackets: [::1]:9617)\n"
           "  --frames N          run N frames (60 a second), then exit\n"
           "  --headless          no window, even when a display is there\n"
           "  --trace-wire        log every message sent and received, field by field\n"
           "                      (passwords, proofs and store payloads masked)\n"
           "  --script FILE       run the automation script FILE (- reads standard input),\n"
           "                      then exit (see README.md, \"Automation scripts\")\n"
           "  --control PATH      take the same commands over a Unix socket (0600; a bare\n"
           "                      name goes in $XDG_RUNTIME_DIR), one connection at a time\n"
           "  --record FILE       keep the session in FILE: what the server sent, taps and\n"
           "                      typing, frame by frame (passwords masked, nothing sent kept)\n"
           "  --replay FILE       play a recorded session back without a server, then exit\n"
           "  --autoplay N        log in, play N Hold'em hands and N Big Two games against the\n"
           "                      server's bots, printing the progress, then exit\n"
           "  --help              print this and exit\n"
           "\n"
           "Environment: PELORA_SERVER, PELORA_USER_DIR, PELORA_RESOURCES, PELORA_FONTS,\n"
           "PELORA_SECRET_FILE=1 (see README.md).\n"
           "Exit status: 0 done, 1 the edition's settings cannot be read, 2 bad command line,\n"
           "3 the script failed (its line is named on standard error), 4 the session file\n"
           "cannot be read or its replay went astray, 5 the autoplay failed.\n";
}

}  // namespace launch
