/*
 * Turns the argument list into one command value, or into a usage error that says what is wrong;
 * nothing is opened or run here. parseCommandLine picks a parser by the first two words and treats
 * whatever is not an account, deposit or store command as a request to serve. The parsers share
 * one loop over OptionReader: help, then flags and refused names, then the check for known names,
 * and only then the value. Arguments are handled left to right and the first error or help request
 * ends the parse. A repeated option overwrites its earlier value, except for the serve options
 * that collect a list.
 */
#include "server/command_line.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <string_view>

namespace pelora::server {

// The limits and defaults quoted here are plain text, not built from the constants below, so a
// changed limit has to be changed here as well.
const char* const kUsageText =
    "usage: pelora-server [--db PATH] [--port N] [--bind ADDR] [--edition N]\n"
    "                     [--settings FILE] [--port-file FILE] [--trace-wire]\n"
    "                     [--chat-operator ID]... [--no-demo] [--store-key HEX]\n"
    "                     [--max-connections N] [--max-per-address N]\n"
    "                     [--trust-address ADDR]... [--send-threads N]\n"
    "       pelora-server account add --db PATH --id ID --nick NICK [--password-file FILE]\n"
    "                     [--money N] [--silver N]\n"
    "       pelora-server account unlock --db PATH --id ID\n"
    "       pelora-server deposit list --db PATH [--all]\n"
    "       pelora-server deposit settle --db PATH --request N\n"
    "       pelora-server store keygen --private-key FILE\n"
    "       pelora-server --help\n"
    "\n"
    "Serves the game on ADDR:N (default 127.0.0.1 and the edition's port; --port 0 takes any\n"
    "free port, written to --port-file when given). Accounts live in the SQLite file PATH\n"
    "(default pelora-server.db), created with mode 0600: it holds password equivalents.\n"
    "--settings is the editions file (required client version, port, scrambler constants).\n"
    "--trace-wire logs every message sent and received, field by field (secrets masked).\n"
    "--chat-operator lets the account ID post chat notices (give it once per ID).\n"
    "--no-demo starts without the demo tables and without the jackpot pools' drip.\n"
    "--max-connections and --max-per-address raise the connection caps (1024 in total, 64\n"
    "from one address), as a load test from one machine needs; --trust-address lets ADDR log\n"
    "on many accounts at once (each account is still throttled on its own).\n"
    "--send-threads N (0 to 16, default 0) hands the sessions' writes to N threads; the game\n"
    "itself stays on one.\n"
    "\n"
    "account add creates an account. The password is read from FILE, or from standard input\n"
    "when no file is given (one line); it is never taken on the command line. --money and\n"
    "--silver give its starting balances (paid by the house; a sign-up's by default).\n"
    "account unlock lifts the lock-out that repeated failed logons put on the account ID.\n"
    "deposit list shows the deposit requests that wait for an operator (--all: settled ones\n"
    "too); deposit settle credits request N's amount as the player's cash, once.\n"
    "--store-key is the sandbox store's public key: store purchases of cash are offered and\n"
    "credited only with it. store keygen makes a key pair: the private key into the new FILE\n"
    "(mode 0600; the desktop client's PELORA_SANDBOX_STORE_KEY), the public key on stdout.\n";

namespace {

// Accepts a text only when all of it is a number that fits T. "80x" fails because parsing stops
// before the end, "70000" fails for a 16-bit port as out of range, and a leading space or plus
// sign fails too. With trailing characters `out` may already be written when false comes back, so
// callers must not use it then.
template <class T>
bool parseNumber(const std::string& text, T& out) {
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// Walks "--name value" pairs; each known option stores its value through `take`.
class OptionReader {
public:
    // Keeps a reference to the list, which must outlive the reader. `first` is 0 for serving and 2
    // for the commands that begin with two words.
    OptionReader(const std::vector<std::string>& args, std::size_t first)
        : args_(args), next_(first) {}

    bool done() const { return next_ >= args_.size(); }
    // Valid only while done() is false, as the index is not checked.
    const std::string& name() const { return args_[next_]; }
    // Steps over an option that takes no value.
    void skipFlag() { ++next_; }

    // Returns the argument after the current name and steps over both. With no argument left it
    // returns nothing and stays put. The value is taken as it stands, even if it looks like an
    // option: "--db --port" gives the path "--port".
    std::optional<std::string> value() {
        if (next_ + 1 >= args_.size()) {
            return std::nullopt;
        }
        const std::string& v = args_[next_ + 1];
        next_ += 2;
        return v;
    }

private:
    const std::vector<std::string>& args_;
    std::size_t next_;
};

// More connections than this would need more descriptors than a process is given anyway.
constexpr std::size_t kMaxConnectionCap = 1'000'000;

UsageError missingValue(const std::string& option) {
    return UsageError{option + " needs a value"};
}

UsageError unknownOption(const std::string& option) {
    return UsageError{"unknown option '" + option + "'"};
}

// The refusal of a larger number prints this constant, so that message follows a change here.
constexpr std::size_t kMaxSendThreads = 16;

bool isOneOf(const std::string& option, std::span<const std::string_view> names) {
    return std::find(names.begin(), names.end(), option) != names.end();
}

// Options that take a value; anything else is unknown before any value is looked for, so a
// stray word is named as what it is.
constexpr std::string_view kServeOptions[] = {
    "--db",        "--bind",          "--settings",        "--port-file",       "--port",
    "--edition",   "--chat-operator", "--max-connections", "--max-per-address", "--trust-address",
    "--store-key", "--send-threads"};
// Names without a branch of their own in parseAccountAdd end in its last else, which reads an
// amount. A new option that is not a balance therefore needs its own branch there, or its value
// would be stored as silver.
constexpr std::string_view kAccountAddOptions[] = {
    "--db", "--id", "--nick", "--password-file", "--money", "--silver"};
// The largest starting balance account add gives (far below the 64-bit range that sums of
// balances must stay in).
constexpr std::int64_t kMaxStartingBalance = 1'000'000'000'000;
constexpr std::string_view kAccountUnlockOptions[] = {"--db", "--id"};

// No option is required here: an empty list gives a ServeCommand with its default fields.
Command parseServe(const std::vector<std::string>& args) {
    ServeCommand serve;
    OptionReader options(args, 0);
    while (!options.done()) {
        const std::string option = options.name();
        if (option == "--help" || option == "-h") {
            return HelpCommand{};
        }
        // Tested before the known names so that the user learns why it is refused instead of
        // reading "unknown option". The argument after it is not repeated in the message.
        if (option == "--password") {
            return UsageError{"passwords are never taken on the command line"};
        }
        // Flags are not in kServeOptions and must be handled before that check. They step by one
        // argument, so the next one is still read as an option name.
        if (option == "--trace-wire" || option == "--no-demo") {
            (option == "--trace-wire" ? serve.traceWire : serve.noDemo) = true;
            options.skipFlag();
            continue;
        }
        if (!isOneOf(option, kServeOptions)) {
            return unknownOption(option);
        }
        const auto value = options.value();
        if (!value) {
            return missingValue(option);
        }
        // Each name in kServeOptions needs a branch in this chain. There is no closing else, so a
        // listed name without one would have its value read and silently dropped.
        if (option == "--db") {
            serve.databasePath = *value;
        } else if (option == "--bind") {
            serve.bindAddress = *value;
        } else if (option == "--settings") {
            serve.settingsPath = *value;
        } else if (option == "--port-file") {
            serve.portFile = *value;
        } else if (option == "--trust-address") {
            // Collected rather than overwritten, so the option can be given once for each address.
            serve.trustedAddresses.push_back(*value);
        } else if (option == "--chat-operator") {
            serve.chatOperators.push_back(*value);
        } else if (option == "--store-key") {
            serve.storePublicKey = *value;
        } else if (option == "--port") {
            // The 16-bit type sets the range: 65536 overflows and -1 is not an unsigned number, so
            // both fail in parseNumber. Zero passes.
            std::uint16_t port = 0;
            if (!parseNumber(*value, port)) {
                return UsageError{"--port must be a number from 0 to 65535"};
            }
            serve.port = port;
        } else if (option == "--max-connections" || option == "--max-per-address") {
            std::size_t cap = 0;
            // Zero is refused along with anything above the cap, so 1 and 1000000 are the
            // outermost values accepted.
            if (!parseNumber(*value, cap) || cap == 0 || cap > kMaxConnectionCap) {
                return UsageError{option + " must be a number from 1 to " +
                                  std::to_string(kMaxConnectionCap)};
            }
            (option == "--max-connections" ? serve.maxConnections
                                           : serve.maxConnectionsPerAddress) = cap;
        } else if (option == "--send-threads") {
            std::size_t threads = 0;
            // Unlike the connection caps, zero is a valid choice here.
            if (!parseNumber(*value, threads) || threads > kMaxSendThreads) {
                return UsageError{"--send-threads must be a number from 0 to " +
                                  std::to_string(kMaxSendThreads)};
            }
            serve.sendThreads = threads;
        } else if (option == "--edition") {
            int edition = 0;
            // Only the form and the sign are checked; whether such an edition exists is not
            // decided here.
            if (!parseNumber(*value, edition) || edition < 0) {
                return UsageError{"--edition must be a number"};
            }
            serve.edition = edition;
        }
    }
    return serve;
}

Command parseAccountAdd(const std::vector<std::string>& args) {
    AccountAddCommand add;
    OptionReader options(args, 2);
    while (!options.done()) {
        const std::string option = options.name();
        if (option == "--help" || option == "-h") {
            return HelpCommand{};
        }
        // Kept apart from the unknown names so that the message can point to the two ways a
        // password may be given.
        if (option == "--password") {
            return UsageError{
                "passwords are never taken on the command line; use "
                "--password-file or standard input"};
        }
        if (!isOneOf(option, kAccountAddOptions)) {
            return unknownOption(option);
        }
        const auto value = options.value();
        if (!value) {
            return missingValue(option);
        }
        if (option == "--db") {
            add.databasePath = *value;
        } else if (option == "--id") {
            add.loginId = *value;
        } else if (option == "--nick") {
            add.nickname = *value;
        } else if (option == "--password-file") {
            add.passwordFile = *value;
        } else {
            // Only --money and --silver get this far, since the other listed names have branches
            // above. They share one range check, and the option's name then picks the balance to
            // set.
            std::int64_t amount = 0;
            if (!parseNumber(*value, amount) || amount < 0 || amount > kMaxStartingBalance) {
                // The upper limit is written out in digits and has to be kept equal to
                // kMaxStartingBalance.
                return UsageError{option + " needs an amount from 0 to 1000000000000"};
            }
            (option == "--money" ? add.money : add.silver) = amount;
        }
    }
    // An empty value counts as missing, so --id "" is refused just like no --id at all. The
    // password file is not required, because the password can come from standard input.
    if (add.databasePath.empty() || add.loginId.empty() || add.nickname.empty()) {
        return UsageError{"account add needs --db, --id and --nick"};
    }
    return add;
}

Command parseAccountUnlock(const std::vector<std::string>& args) {
    AccountUnlockCommand unlock;
    // Starts at 2 to pass over "account" and "unlock"; parseCommandLine has already checked that
    // both are there.
    OptionReader options(args, 2);
    while (!options.done()) {
        const std::string option = options.name();
        if (option == "--help" || option == "-h") {
            return HelpCommand{};
        }
        if (!isOneOf(option, kAccountUnlockOptions)) {
            return unknownOption(option);
        }
        const auto value = options.value();
        if (!value) {
            return missingValue(option);
        }
        if (option == "--db") {
            unlock.databasePath = *value;
        } else if (option == "--id") {
            unlock.loginId = *value;
        }
    }
    // Checked after the loop because the options may come in either order.
    if (unlock.databasePath.empty() || unlock.loginId.empty()) {
        return UsageError{"account unlock needs --db and --id"};
    }
    return unlock;
}

Command parseDepositList(const std::vector<std::string>& args) {
    DepositListCommand list;
    OptionReader options(args, 2);
    while (!options.done()) {
        const std::string option = options.name();
        if (option == "--help" || option == "-h") {
            return HelpCommand{};
        }
        // Has to come before the --db test, which would reject it as unknown, and must not ask for
        // a value.
        if (option == "--all") {
            list.all = true;
            options.skipFlag();
            continue;
        }
        if (option != "--db") {
            return unknownOption(option);
        }
        const auto value = options.value();
        if (!value) {
            return missingValue(option);
        }
        // Only --db can reach this line, so the value needs no further test of the name.
        list.databasePath = *value;
    }
    if (list.databasePath.empty()) {
        return UsageError{"deposit list needs --db"};
    }
    return list;
}

Command parseDepositSettle(const std::vector<std::string>& args) {
    DepositSettleCommand settle;
    // Records that a valid request number was read, so the final check does not depend on what
    // requestId holds by default.
    bool haveRequest = false;
    OptionReader options(args, 2);
    while (!options.done()) {
        const std::string option = options.name();
        if (option == "--help" || option == "-h") {
            return HelpCommand{};
        }
        if (option != "--db" && option != "--request") {
            return unknownOption(option);
        }
        const auto value = options.value();
        if (!value) {
            return missingValue(option);
        }
        if (option == "--db") {
            settle.databasePath = *value;
        } else if (!parseNumber(*value, settle.requestId) || settle.requestId <= 0) {
            return UsageError{"--request needs a request number (see deposit list)"};
        } else {
            haveRequest = true;
        }
    }
    if (settle.databasePath.empty() || !haveRequest) {
        return UsageError{"deposit settle needs --db and --request"};
    }
    return settle;
}

Command parseStoreKeygen(const std::vector<std::string>& args) {
    StoreKeygenCommand keygen;
    OptionReader options(args, 2);
    while (!options.done()) {
        const std::string option = options.name();
        if (option == "--help" || option == "-h") {
            return HelpCommand{};
        }
        if (option != "--private-key") {
            return unknownOption(option);
        }
        const auto value = options.value();
        if (!value) {
            return missingValue(option);
        }
        // Only the path is noted here; no key is made and no file is touched during parsing.
        keygen.privateKeyFile = *value;
    }
    if (keygen.privateKeyFile.empty()) {
        return UsageError{"store keygen needs --private-key"};
    }
    return keygen;
}

}  // namespace

// Expects the arguments without the program's name, as the first one is compared with the command
// words. The size is tested before each access, so an empty list or a lone "account" is handled.
Command parseCommandLine(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "account") {
        if (args.size() >= 2 && args[1] == "add") {
            return parseAccountAdd(args);
        }
        if (args.size() >= 2 && args[1] == "unlock") {
            return parseAccountUnlock(args);
        }
        // Reached both when the second word is missing and when it is not a known one, including
        // "account --help", because help is looked for only after the two command words.
        return UsageError{"the account commands are: account add, account unlock"};
    }
    if (!args.empty() && args[0] == "deposit") {
        if (args.size() >= 2 && args[1] == "list") {
            return parseDepositList(args);
        }
        if (args.size() >= 2 && args[1] == "settle") {
            return parseDepositSettle(args);
        }
        return UsageError{"the deposit commands are: deposit list, deposit settle"};
    }
    if (!args.empty() && args[0] == "store") {
        if (args.size() >= 2 && args[1] == "keygen") {
            return parseStoreKeygen(args);
        }
        return UsageError{"the store command is: store keygen"};
    }
    // A mistyped command such as "acount" ends up here too, and parseServe reports it as an
    // unknown option.
    return parseServe(args);
}

}  // namespace pelora::server
