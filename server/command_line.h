#pragma once
// pelora-server's command line, parsed into what to do. Parsing does no I/O, so the rules are
// tested on their own; main.cpp carries them out.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pelora::server {

struct ServeCommand {
    std::string databasePath = "pelora-server.db";
    std::optional<std::uint16_t> port;  // default: the edition's port
    std::string bindAddress = "127.0.0.1";
    int edition = PELORA_EDITION;
    std::string settingsPath = PELORA_RESOURCE_DIR "/editions.json";
    std::string portFile;    // where to write the bound port, for scripts that ask for port 0
    bool traceWire = false;  // log every message, decoded field by field
    // Login IDs whose chat may carry notices (--chat-operator, once per ID).
    std::vector<std::string> chatOperators;
    // No demo tables and no jackpot drip (--no-demo).
    bool noDemo = false;
    // Connection caps in total and per address (--max-connections, --max-per-address): a
    // load test from one address raises them; unset keeps the defaults.
    std::optional<std::size_t> maxConnections;
    std::optional<std::size_t> maxConnectionsPerAddress;
    // Threads that carry the sessions' bytes to the kernel (--send-threads); 0: none.
    std::optional<std::size_t> sendThreads;
    // Addresses whose logons are not throttled per address (--trust-address, once per
    // address): the load generator's. Each account keeps its own throttle.
    std::vector<std::string> trustedAddresses;
    // The sandbox store's public key (64 hex digits, --store-key): store purchases are
    // offered and credited only with it.
    std::string storePublicKey;
};

struct AccountAddCommand {
    std::string databasePath;
    std::string loginId;
    std::string nickname;
    std::string passwordFile;  // empty: read the password from standard input
    // Starting balances other than a sign-up's (a development account's play money).
    std::optional<std::int64_t> money;
    std::optional<std::int64_t> silver;
};

struct AccountUnlockCommand {
    std::string databasePath;
    std::string loginId;
};

// The operator's list of deposit requests: the waiting ones, or all with --all.
struct DepositListCommand {
    std::string databasePath;
    bool all = false;
};

// Settles one deposit request, crediting its amount as the player's cash.
struct DepositSettleCommand {
    std::string databasePath;
    std::int64_t requestId = 0;
};

// Makes the sandbox store's key pair: the private key into a new file (mode 0600), the public
// key on standard output, for the server's --store-key.
struct StoreKeygenCommand {
    std::string privateKeyFile;
};

struct HelpCommand {};

struct UsageError {
    std::string message;
};

using Command =
    std::variant<ServeCommand, AccountAddCommand, AccountUnlockCommand, HelpCommand, UsageError,
                 DepositListCommand, DepositSettleCommand, StoreKeygenCommand>;

// `args` excludes the program name.
Command parseCommandLine(const std::vector<std::string>& args);

extern const char* const kUsageText;

}  // namespace pelora::server
