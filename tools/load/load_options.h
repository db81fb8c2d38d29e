#pragma once
// pelora-load's command line. The load goes to the local server on loopback only, with bounded
// counts and times, so a typo cannot turn it on another machine or keep it running.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pelora::load {

struct LoadOptions {
    std::uint16_t port = 0;
    int clients = 100;
    int threads = 4;
    double rampSeconds = 5;
    double durationSeconds = 30;
    // Accounts "<prefix><n>" for n = 1..clients, all with the password in `passwordFile`;
    // with `databasePath` the ones missing are made before the run.
    std::string idPrefix = "load";
    std::string passwordFile;
    std::string databasePath;
    int edition = PELORA_EDITION;
    std::string settingsPath = PELORA_RESOURCE_DIR "/editions.json";
    // Percent of the clients that play Big Two; the rest play Hold'em.
    int bigTwoPercent = 0;
    // Stop each client after its logon (it stays connected and pings): the logon storm alone.
    bool logonOnly = false;
    // The server's process, for its memory and CPU in the report.
    std::optional<int> serverPid;
};

struct LoadHelp {};
struct LoadUsageError {
    std::string message;
};
using LoadCommand = std::variant<LoadOptions, LoadHelp, LoadUsageError>;

inline constexpr int kMaxClients = 20'000;
inline constexpr int kMaxThreads = 64;
inline constexpr double kMaxSeconds = 3'600;

// `args` excludes the program name.
LoadCommand parseLoadCommandLine(const std::vector<std::string>& args);

extern const char* const kLoadUsage;

}  // namespace pelora::load
