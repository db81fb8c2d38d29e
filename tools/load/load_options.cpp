/*
 * Turns the argument list into one of three results: filled options, a request for help, or the
 * first usage error met from left to right. The loop deals with flags and refused options itself
 * and passes every other option, with the argument after it, to a helper that parses, checks and
 * stores the value. Required options are checked only after the loop, so they may come in any
 * order.
 */
#include "tools/load/load_options.h"

#include <charconv>
#include <cmath>

namespace pelora::load {

const char* const kLoadUsage =
    "usage: pelora-load --port N --password-file FILE [--clients N] [--threads N]\n"
    "                   [--ramp SECONDS] [--duration SECONDS] [--id-prefix TEXT]\n"
    "                   [--db PATH] [--server-pid PID] [--bigtwo PERCENT]\n"
    "                   [--edition N] [--settings FILE] [--logon-only]\n"
    "\n"
    "Logs N protocol clients on to the local server at 127.0.0.1:N (accounts <prefix>1 ..\n"
    "<prefix>N, one password read from FILE), starting them evenly over the ramp, seats them at\n"
    "tables and plays until the duration after the ramp is over, then prints the report.\n"
    "--db makes the accounts that are missing in the server's database first.\n"
    "--bigtwo sends that percent of the clients to Big Two tables, the rest to Hold'em.\n"
    "--server-pid adds the server's memory and CPU to the report.\n"
    "--logon-only stops each client after its logon (it stays connected): the logon storm.\n";

namespace {

// The whole text must be the number: "12x", " 12" and "+12" all fail, and so does a value too
// large for T, which from_chars reports through ec.
template <class T>
bool parseNumber(const std::string& text, T& out) {
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// stod stops at the first character it cannot use, so comparing `used` with the size refuses "5s"
// (1 of 2 characters read). It throws on empty text or a value out of range, and it accepts "nan"
// and "inf", hence isfinite.
bool parseSeconds(const std::string& text, double& out) {
    std::size_t used = 0;
    try {
        out = std::stod(text, &used);
    } catch (const std::exception&) {
        return false;
    }
    return used == text.size() && std::isfinite(out) && out >= 0 && out <= kMaxSeconds;
}

// Both bounds are inclusive. `out` may already hold the number when the range check fails, so the
// caller must drop its options on an error.
template <class T>
std::optional<LoadUsageError> intIn(const std::string& option, const std::string& text, T lo, T hi,
                                    T& out) {
    if (!parseNumber(text, out) || out < lo || out > hi) {
        return LoadUsageError{option + " must be a number from " + std::to_string(lo) + " to " +
                              std::to_string(hi)};
    }
    return std::nullopt;
}

std::optional<LoadUsageError> take(LoadOptions& o, const std::string& option,
                                   const std::string& value) {
    if (option == "--port") {
        // T is named here because the int bounds and the 16-bit field would deduce different
        // types. 65536 already fails in the parse, as it does not fit.
        return intIn<std::uint16_t>(option, value, 1, 65535, o.port);
    }
    if (option == "--clients") {
        return intIn(option, value, 1, kMaxClients, o.clients);
    }
    if (option == "--threads") {
        return intIn(option, value, 1, kMaxThreads, o.threads);
    }
    if (option == "--bigtwo") {
        return intIn(option, value, 0, 100, o.bigTwoPercent);
    }
    if (option == "--edition") {
        return intIn(option, value, 0, 100, o.edition);
    }
    if (option == "--server-pid") {
        // Parsed into a plain int because the field is an optional, which stays empty unless the
        // option is given.
        int pid = 0;
        auto error = intIn(option, value, 1, 1 << 30, pid);
        o.serverPid = pid;
        return error;
    }
    if (option == "--ramp" || option == "--duration") {
        double& seconds = option == "--ramp" ? o.rampSeconds : o.durationSeconds;
        if (!parseSeconds(value, seconds)) {
            return LoadUsageError{option + " must be seconds from 0 to 3600"};
        }
        return std::nullopt;
    }
    if (option == "--id-prefix") {
        o.idPrefix = value;
    } else if (option == "--password-file") {
        o.passwordFile = value;
    } else if (option == "--db") {
        o.databasePath = value;
    } else if (option == "--settings") {
        o.settingsPath = value;
    } else {
        return LoadUsageError{"unknown option '" + option + "'"};
    }
    return std::nullopt;
}

}  // namespace

LoadCommand parseLoadCommandLine(const std::vector<std::string>& args) {
    LoadOptions options;
    for (std::size_t i = 0; i < args.size();) {
        const std::string& option = args[i];
        if (option == "--help" || option == "-h") {
            return LoadHelp{};
        }
        if (option == "--logon-only") {
            options.logonOnly = true;
            ++i;
            continue;
        }
        if (option == "--password") {
            return LoadUsageError{"passwords are never taken on the command line"};
        }
        if (option == "--host" || option == "--bind") {
            return LoadUsageError{"the load goes to 127.0.0.1 only"};
        }
        // The next argument is the value whatever it looks like, so "--port --clients" fails as a
        // bad number, not as a missing value.
        if (i + 1 >= args.size()) {
            return LoadUsageError{option + " needs a value"};
        }
        if (auto error = take(options, option, args[i + 1])) {
            return *error;
        }
        i += 2;
    }
    // Port 0 can only mean that none was given, since the option itself accepts 1 and up.
    if (options.port == 0 || options.passwordFile.empty()) {
        return LoadUsageError{"--port and --password-file are required"};
    }
    if (options.idPrefix.empty() || options.idPrefix.size() > 32) {
        return LoadUsageError{"--id-prefix must be 1 to 32 bytes"};
    }
    return options;
}

}  // namespace pelora::load
