// pelora-server: the local game server. See `pelora-server --help`.

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "engine/base/log.h"
#include "net/wire_trace.h"
#include "server/account_admin.h"
#include "server/command_line.h"
#include "server/deposit_admin.h"
#include "server/game_server.h"
#include "server/security/store_signature.h"

namespace server = pelora::server;

namespace {

// Scripts can tell the outcomes apart: 2 is for a command line the parser rejects or a --store-key
// that does not parse, 1 for work that was understood but failed, such as a StoreError.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Reads the password from standard input; when that is a terminal, without echo.
std::optional<std::string> readPasswordFromStdin() {
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    termios saved{};
    // Piped input skips this branch, so it gets no prompt and no terminal calls. A terminal whose
    // settings cannot be read also falls through to the plain read below, because there would be
    // nothing to restore afterwards.
    if (terminal && ::tcgetattr(STDIN_FILENO, &saved) == 0) {
        termios quiet = saved;
        // Only the echo bit is cleared, and only in the copy. Line editing works as before, and
        // `saved` stays untouched for the restore after the read.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        // The prompt goes to stderr, which keeps stdout free of anything but a command's results.
        std::fputs("Password: ", stderr);
        auto password = server::readPasswordLine(std::cin);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The Enter that ended the password was not echoed, so the cursor is moved to a new line
        // by hand.
        std::fputs("\n", stderr);
        return password;
    }
    return server::readPasswordLine(std::cin);
}

// The password is fetched in full before the store is opened, so the database is not held open
// while someone types. The command carries only the path of a password file, and an empty path
// means standard input.
int runAccountAdd(const server::AccountAddCommand& command) {
    std::optional<std::string> password;
    if (command.passwordFile.empty()) {
        password = readPasswordFromStdin();
    } else {
        std::ifstream file(command.passwordFile);
        if (!file) {
            std::fprintf(stderr, "pelora-server: cannot read the password file %s\n",
                         command.passwordFile.c_str());
            return kExitFailure;
        }
        password = server::readPasswordLine(file);
    }
    if (!password) {
        std::fputs("pelora-server: no password given\n", stderr);
        return kExitFailure;
    }
    try {
        auto store = server::AccountStore::open(command.databasePath);
        // There are two failure channels: a refusal comes back as text, with an empty string for
        // success, while trouble with the store arrives as a StoreError. Both end in exit status
        // 1.
        const std::string problem =
            server::addOperatorAccount(*store, command.loginId, command.nickname, *password,
                                       {.money = command.money, .silver = command.silver});
        if (!problem.empty()) {
            std::fprintf(stderr, "pelora-server: account not added: %s\n", problem.c_str());
            return kExitFailure;
        }
    } catch (const server::StoreError& e) {
        std::fprintf(stderr, "pelora-server: %s\n", e.what());
        return kExitFailure;
    }
    std::fprintf(stderr, "pelora-server: account added\n");
    return kExitOk;
}

// Opens the database itself rather than asking a running server, so it needs only the path and the
// login ID.
int runAccountUnlock(const server::AccountUnlockCommand& command) {
    try {
        auto store = server::AccountStore::open(command.databasePath);
        const std::string problem = server::unlockOperatorAccount(*store, command.loginId);
        if (!problem.empty()) {
            std::fprintf(stderr, "pelora-server: account not unlocked: %s\n", problem.c_str());
            return kExitFailure;
        }
    } catch (const server::StoreError& e) {
        std::fprintf(stderr, "pelora-server: %s\n", e.what());
        return kExitFailure;
    }
    std::fprintf(stderr, "pelora-server: account unlocked\n");
    return kExitOk;
}

int runDepositList(const server::DepositListCommand& command) {
    try {
        auto store = server::AccountStore::open(command.databasePath);
        // The list is the command's result and goes to stdout; errors go to stderr, so the output
        // can be piped or saved without them mixed in.
        server::writeDepositList(*store, command.all, std::cout);
    } catch (const server::StoreError& e) {
        std::fprintf(stderr, "pelora-server: %s\n", e.what());
        return kExitFailure;
    }
    return kExitOk;
}

int runDepositSettle(const server::DepositSettleCommand& command) {
    try {
        auto store = server::AccountStore::open(command.databasePath);
        // Filled in by the settle call through a reference. It is printed only after `problem`
        // proves empty, so the starting 0 is not shown as a balance when a request is refused.
        std::int64_t cash = 0;
        const std::string problem = server::settleDepositRequest(*store, command.requestId, cash);
        if (!problem.empty()) {
            std::fprintf(stderr, "pelora-server: request not settled: %s\n", problem.c_str());
            return kExitFailure;
        }
        std::fprintf(stderr, "pelora-server: request %lld settled, the player's cash is now %lld\n",
                     static_cast<long long>(command.requestId), static_cast<long long>(cash));
    } catch (const server::StoreError& e) {
        std::fprintf(stderr, "pelora-server: %s\n", e.what());
        return kExitFailure;
    }
    return kExitOk;
}

// The private key goes into a file only this user can read, created new (an existing file is
// never overwritten); it is never printed.
int runStoreKeygen(const server::StoreKeygenCommand& command) {
    // The pair is made before the file is created, so a failed generation leaves no empty key file
    // behind to block the next attempt.
    const auto pair = server::generateStoreKeyPair();
    if (!pair) {
        std::fputs("pelora-server: no key pair could be made\n", stderr);
        return kExitFailure;
    }
    // Mode 0600 is given at creation instead of by a later chmod, so there is no moment when
    // others could open the file. O_EXCL makes the existence check and the creation one step.
    const int fd = ::open(command.privateKeyFile.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "pelora-server: cannot create %s (it must not exist yet)\n",
                     command.privateKeyFile.c_str());
        return kExitFailure;
    }
    const std::string line = pair->privateKeyHex + "\n";
    // A short write counts as a failure just like -1: a key cut off partway is useless. The cast
    // makes the comparison signed, so -1 cannot pass for a large size.
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    if (!written) {
        std::fprintf(stderr, "pelora-server: cannot write %s\n", command.privateKeyFile.c_str());
        return kExitFailure;
    }
    // Printed last, so whoever captures stdout gets a public key only after the write of its
    // private half has succeeded.
    std::printf("%s\n", pair->publicKeyHex.c_str());
    return kExitOk;
}

// Written whole under a temporary name and renamed, so a reader never sees half a number.
bool writePortFile(const std::string& path, std::uint16_t port) {
    // The temporary name sits in the same directory as the target, for example run/port.tmp for
    // run/port, because rename replaces a file in one step only within one filesystem.
    const std::string temporary = path + ".tmp";
    {
        // The inner block ends the stream's life before the rename. Its destructor flushes and
        // closes the file; without that, the number could still be in the buffer when the final
        // name appears.
        std::ofstream out(temporary, std::ios::trunc);
        out << port << '\n';
        if (!out) {
            return false;
        }
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

int runServe(const server::ServeCommand& command) {
    // A process-wide switch, set before the server exists so that tracing covers its traffic from
    // the start.
    setWireTraceEnabled(command.traceWire);
    std::string error;
    const auto edition =
        server::loadEditionServerSettings(command.settingsPath, command.edition, error);
    if (!edition) {
        std::fprintf(stderr, "pelora-server: %s\n", error.c_str());
        return kExitFailure;
    }
    // Settings are layered: the ServerConfig defaults, then the edition's values, then the command
    // line. It is declared outside the try block because the last handler reads the address and
    // port from it.
    server::ServerConfig config;
    config.bindAddress = command.bindAddress;
    // value_or asks whether the option was given, not what it holds. With 7000 in the edition, no
    // option gives 7000 and an option of 8000 gives 8000.
    config.port = command.port.value_or(edition->port);
    config.databasePath = command.databasePath;
    config.edition = command.edition;
    config.settingsPath = command.settingsPath;
    config.requiredClientVersion = edition->requiredClientVersion;
    config.scrambler = edition->scrambler;
    config.lobby.chatOperators = command.chatOperators;
    config.logonThrottle.trustedAddresses = command.trustedAddresses;
    // Passing the field's own value as the fallback keeps the ServerConfig default when the option
    // is absent.
    config.maxConnections = command.maxConnections.value_or(config.maxConnections);
    config.sendThreads = command.sendThreads.value_or(config.sendThreads);
    config.maxConnectionsPerAddress =
        command.maxConnectionsPerAddress.value_or(config.maxConnectionsPerAddress);
    // The demo schedule: a multi-table tournament every few minutes.
    config.tournaments.demoEvery = std::chrono::minutes(4);
    // ... with a short break soon enough to be seen.
    config.tournaments.breakEvery = std::chrono::minutes(2);
    config.tournaments.breakSeconds = std::chrono::seconds(20);
    config.inAppPublicKey = command.storePublicKey;
    // An empty key skips the check. The parsed verifier is dropped, since this only tests the text
    // early, before the database is opened or a port is taken.
    if (!command.storePublicKey.empty() &&
        !server::StoreSignatureVerifier::fromHex(command.storePublicKey)) {
        std::fputs("pelora-server: --store-key is not a sandbox store public key\n", stderr);
        return kExitUsage;
    }
    // Must stay below the schedule above, because it overwrites demoEvery. The break settings keep
    // their values.
    if (command.noDemo) {
        config.tournaments.demoEvery = std::chrono::milliseconds(0);
        config.lobby.demoTablesPerLobby = 0;
        config.economy.jackpotDripInterval = std::chrono::milliseconds(0);
    }
    try {
        // The running server's time and randomness: the system clocks and the CSPRNG.
        const server::Clock& clock = server::systemClock();
        // The store and the server share one clock, so times the store saves, such as the end of a
        // lock-out, are compared against the same source.
        auto store = server::AccountStore::open(config.databasePath, clock);
        // Ownership of the store moves into the server here; `store` is null afterwards and must
        // not be used.
        server::GameServer gameServer(config, std::move(store), clock,
                                      server::cryptoRandomSource());
        // The port is asked of the server, not taken from the config, so the file holds the one in
        // use. A failed write ends the program before run() starts.
        if (!command.portFile.empty() && !writePortFile(command.portFile, gameServer.port())) {
            std::fprintf(stderr, "pelora-server: cannot write %s\n", command.portFile.c_str());
            return kExitFailure;
        }
        gameServer.stopOnTerminationSignals();
        gameServer.run();
        // A return from run() is not success by itself: a store failure during the run turns the
        // exit status into 1.
        if (gameServer.storeFailed()) {
            return kExitFailure;
        }
    } catch (const server::StoreError& e) {
        std::fprintf(stderr, "pelora-server: %s\n", e.what());
        return kExitFailure;
    } catch (const boost::system::system_error& e) {
        std::fprintf(stderr, "pelora-server: cannot serve on %s:%u: %s\n",
                     config.bindAddress.c_str(), config.port, e.what());
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const server::Command command = server::parseCommandLine(args);
    if (std::holds_alternative<server::HelpCommand>(command)) {
        std::fputs(server::kUsageText, stdout);
        return kExitOk;
    }
    if (const auto* usage = std::get_if<server::UsageError>(&command)) {
        // Asked-for help goes to stdout with status 0; the same text after a mistake goes to
        // stderr with status 2.
        std::fprintf(stderr, "pelora-server: %s\n\n%s", usage->message.c_str(), server::kUsageText);
        return kExitUsage;
    }
    if (const auto* add = std::get_if<server::AccountAddCommand>(&command)) {
        return runAccountAdd(*add);
    }
    if (const auto* unlock = std::get_if<server::AccountUnlockCommand>(&command)) {
        return runAccountUnlock(*unlock);
    }
    if (const auto* list = std::get_if<server::DepositListCommand>(&command)) {
        return runDepositList(*list);
    }
    if (const auto* settle = std::get_if<server::DepositSettleCommand>(&command)) {
        return runDepositSettle(*settle);
    }
    if (const auto* keygen = std::get_if<server::StoreKeygenCommand>(&command)) {
        return runStoreKeygen(*keygen);
    }
    // Whatever is left must be the serve command. A new Command alternative needs its own branch
    // above, or std::get throws std::bad_variant_access here.
    return runServe(std::get<server::ServeCommand>(command));
}
