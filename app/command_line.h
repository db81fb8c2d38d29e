#pragma once
// The desktop client's command line:
//
//   pelora [--server host:port] [--frames N] [--headless] [--trace-wire] [--script FILE]
//          [--control PATH] [--record FILE] [--replay FILE] [--autoplay N] [--help]
//
// A server endpoint that is given but unusable (no port, a port that is not a number or not
// 1..65535, an empty host) is an error: the client must not quietly fall back to the
// edition's own server when the user asked for another one. PELORA_SERVER is held to the same
// rules when it is the endpoint in effect (the command line wins over it).

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace launch {

struct LaunchOptions {
    bool headless = false;
    bool traceWire = false;  // log every message, decoded field by field
    std::optional<long> frames;
    // The endpoint override, as given ("host:port" or "[v6]:port"); already checked.
    std::optional<std::string> server;
    // An automation script to run ("-": standard input); the client exits when it ends.
    std::optional<std::string> script;
    // A local socket to take the same commands from, one connection at a time.
    std::optional<std::string> control;
    // Keep the session (received frames, touches, typing) in this file.
    std::optional<std::string> record;
    // Play this session file back, without a server; the client exits when it ends.
    std::optional<std::string> replay;
    // Log in and play this many Hold'em hands against the server's bots, then exit.
    std::optional<long> autoplay;
};

struct HelpRequest {};

struct UsageError {
    std::string message;  // one line, naming the option or value at fault
};

using CommandLine = std::variant<LaunchOptions, HelpRequest, UsageError>;

// `args` are the arguments after the program name; `environmentServer` is PELORA_SERVER
// (null or empty when unset).
CommandLine parseCommandLine(const std::vector<std::string>& args, const char* environmentServer);

// Why `text` is not a usable "host:port" endpoint; nothing when it is one.
std::optional<std::string> endpointProblem(const std::string& text);

// The option list that --help prints.
std::string usageText();

}  // namespace launch
