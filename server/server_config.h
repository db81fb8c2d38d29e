#pragma once
// Everything the server is started with. The defaults are what `pelora-server` uses when no
// option says otherwise; the edition's settings file fills in the port, the required client
// version and the scrambler constants.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "net/scrambler.h"
#include "server/economy/economy_settings.h"
#include "server/lobby/lobby_settings.h"
#include "server/room/table_settings.h"
#include "server/security/attempt_counter.h"
#include "server/security/sign_up_limiter.h"
#include "server/session/session.h"
#include "server/tournament/tournament_settings.h"

namespace pelora::server {

struct ServerConfig {
    std::string bindAddress = "127.0.0.1";
    std::uint16_t port = 0;  // 0: any free port (the bound one is reported)
    std::filesystem::path databasePath = "pelora-server.db";
    int edition = PELORA_EDITION;
    std::filesystem::path settingsPath = PELORA_RESOURCE_DIR "/editions.json";

    // From the edition's settings.
    std::int32_t requiredClientVersion = 0;
    ScramblerKey scrambler{0, 0, 0};

    // Sent in the logon reply; the channel screen raises it for premium players.
    std::int64_t freeRefillLimit = 2000;
    // The store's public key for in-app purchases (not a secret); empty until a shop exists.
    std::string inAppPublicKey;
    // What a sign-up starts with.
    std::int64_t newAccountMoney = 1'000'000;
    std::int64_t newAccountSilver = 1'000'000;
    std::int64_t newAccountCash = 0;

    // Unproven logons (wrong proofs, replaced or refused challenges, unknown IDs) a connection
    // may make before it is closed.
    int maxFailedLogons = 5;
    SessionLimits sessionLimits;

    // Connections served at once from one address and in total; one over either is closed at
    // once, and the sessions already open go on being served.
    std::size_t maxConnectionsPerAddress = 64;
    std::size_t maxConnections = 1024;
    // Threads that hand the sessions' bytes to the kernel; 0 writes on the loop thread.
    std::size_t sendThreads = 0;
    // After a failed accept (out of descriptors, say) the server waits before accepting again:
    // the first delay, doubled after each further failure up to the longest.
    std::chrono::milliseconds acceptRetryFirst{10};
    std::chrono::milliseconds acceptRetryLongest{1000};
    // At most one line per interval about failed accepts, with their count.
    std::chrono::milliseconds acceptErrorLogInterval{std::chrono::seconds(5)};
    // How often the sessions' logon, idle and partial-frame deadlines are checked.
    std::chrono::milliseconds deadlineCheckInterval{std::chrono::seconds(1)};
    // Lines about connections refused for a cap.
    LogLimit refusedConnectionLogLimit{1, std::chrono::seconds(10)};
    // Unproven logons per account and per remote address: the delay, the lock-out.
    ThrottleSettings logonThrottle;
    // Accounts a connection, and an address in an hour, may create.
    SignUpLimits signUpLimits;
    // Demo tables, chat limits and the operators who may post notices.
    LobbySettings lobby;
    // The free refill and the jackpot pools' drip.
    EconomySettings economy;
    // The dealers of the tables players make, and the bots that fill their seats.
    TableSettings tables;
    // The sit-and-go tables and the scheduled tournaments.
    TournamentSettings tournaments;
};

struct EditionServerSettings {
    std::uint16_t port = 0;
    std::int32_t requiredClientVersion = 0;
    ScramblerKey scrambler{0, 0, 0};
};

// Reads the edition's entry of the settings file; nullopt (with the reason in `error`) when the
// file or the edition is missing or malformed.
std::optional<EditionServerSettings> loadEditionServerSettings(
    const std::filesystem::path& settingsPath, int edition, std::string& error);

}  // namespace pelora::server
