/*
 * Checks the command line at two levels. The CommandLine tests call parseCommandLine directly and
 * look at which variant alternative comes back, while the CommandLineBinary tests start the built
 * server through runServer and judge it by its exit code and printed text. Test and child process
 * share state through files in a TempDir, so a test prepares the database with AccountStore before
 * the child runs, or opens it afterwards to see what was stored. In these tests exit code 0 means
 * the command was carried out, 1 that it was understood but failed, and 2 that the command line
 * was refused.
 */
#include "server/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "server/security/store_signature.h"
#include "server/store/account_store.h"
#include "server/testing/server_fixture.h"

namespace pelora::server {
namespace {

using testing::TempDir;

// With --no-demo standing between the two --chat-operator options, this also shows that a flag
// does not swallow the next word and that a repeated option appends instead of replacing.
TEST(CommandLine, ParsesServeOptions) {
    const std::vector<std::string> args = {"--db",
                                           "/tmp/x.db",
                                           "--port",
                                           "0",
                                           "--trace-wire",
                                           "--bind",
                                           "127.0.0.2",
                                           "--edition",
                                           "0",
                                           "--port-file",
                                           "p",
                                           "--chat-operator",
                                           "op01",
                                           "--no-demo",
                                           "--chat-operator",
                                           "op02",
                                           "--max-connections",
                                           "20000",
                                           "--max-per-address",
                                           "15000",
                                           "--trust-address",
                                           "127.0.0.1",
                                           "--send-threads",
                                           "3"};
    const auto command = parseCommandLine(args);
    const auto* serve = std::get_if<ServeCommand>(&command);
    // get_if yields null when another alternative is held, a UsageError for instance. The ASSERT
    // ends the test there, before the pointer is used.
    ASSERT_NE(serve, nullptr);
    EXPECT_EQ(serve->databasePath, "/tmp/x.db");
    // The port is an optional, and an empty one does not equal 0, so this tells an explicit --port
    // 0 from no --port.
    EXPECT_EQ(serve->port, 0);
    EXPECT_EQ(serve->bindAddress, "127.0.0.2");
    EXPECT_EQ(serve->edition, 0);
    EXPECT_EQ(serve->portFile, "p");
    EXPECT_TRUE(serve->traceWire);
    EXPECT_EQ(serve->chatOperators, (std::vector<std::string>{"op01", "op02"}));
    EXPECT_TRUE(serve->noDemo);
    EXPECT_EQ(serve->maxConnections, 20000u);
    EXPECT_EQ(serve->maxConnectionsPerAddress, 15000u);
    EXPECT_EQ(serve->trustedAddresses, (std::vector<std::string>{"127.0.0.1"}));
    EXPECT_EQ(serve->sendThreads, 3u);

    // No arguments at all means serve. std::get throws if the variant holds anything else, which
    // fails the test, and defaults is a value of its own, so it outlives the temporary variant.
    const auto defaults = std::get<ServeCommand>(parseCommandLine({}));
    EXPECT_EQ(defaults.bindAddress, "127.0.0.1");  // loopback unless told otherwise
    EXPECT_FALSE(defaults.port.has_value());
    EXPECT_FALSE(defaults.traceWire);
    EXPECT_FALSE(defaults.noDemo);
    EXPECT_TRUE(defaults.chatOperators.empty());
    // An optional is true when it holds any number, even 0, so this proves that both caps are
    // unset.
    EXPECT_FALSE(defaults.maxConnections || defaults.maxConnectionsPerAddress);
}

TEST(CommandLine, ParsesAccountAdd) {
    const auto command = parseCommandLine({"account", "add", "--db", "a.db", "--id", "demo01",
                                           "--nick", "demo", "--password-file", "pw"});
    const auto* add = std::get_if<AccountAddCommand>(&command);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->databasePath, "a.db");
    EXPECT_EQ(add->loginId, "demo01");
    EXPECT_EQ(add->nickname, "demo");
    EXPECT_EQ(add->passwordFile, "pw");

    // Here --id comes before --db, the other way round from the add command above: the order of
    // options does not matter.
    const auto unlockCommand =
        parseCommandLine({"account", "unlock", "--id", "demo01", "--db", "a.db"});
    const auto* unlock = std::get_if<AccountUnlockCommand>(&unlockCommand);
    ASSERT_NE(unlock, nullptr);
    EXPECT_EQ(unlock->databasePath, "a.db");
    EXPECT_EQ(unlock->loginId, "demo01");
}

TEST(CommandLine, ParsesTheDepositCommands) {
    // Since --all takes no value, --db right after it must still be read as an option.
    const auto listCommand = parseCommandLine({"deposit", "list", "--all", "--db", "a.db"});
    const auto* list = std::get_if<DepositListCommand>(&listCommand);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->databasePath, "a.db");
    EXPECT_TRUE(list->all);
    const auto settleCommand =
        parseCommandLine({"deposit", "settle", "--db", "a.db", "--request", "7"});
    const auto* settle = std::get_if<DepositSettleCommand>(&settleCommand);
    ASSERT_NE(settle, nullptr);
    EXPECT_EQ(settle->requestId, 7);
}

TEST(CommandLine, RefusesBadInvocations) {
    // Several cases sit on an edge. 65536 is one more than a 16-bit port can hold and would turn
    // into the valid port 0 if simply narrowed; 12ab and 2x begin with good digits, so the whole
    // word has to be a number. A cap of 0 is refused although port 0 is accepted. --password is
    // refused both for serving and for account add, which keeps passwords out of the process's
    // argument list. Other cases leave out a required option or use one that belongs to a
    // different command.
    const std::vector<std::vector<std::string>> cases = {
        {"--port", "65536"},
        {"--port", "-1"},
        {"--port", "12ab"},
        {"--port"},
        {"--edition", "four"},
        {"--chat-operator"},
        {"--max-connections", "0"},
        {"--max-per-address", "-5"},
        {"--max-connections", "99999999999"},
        {"--send-threads", "17"},
        {"--send-threads", "two"},
        {"--frobnicate", "1"},
        {"--password", "hunter2"},
        {"account"},
        {"account", "remove"},
        {"account", "add", "--db", "a.db", "--id", "x"},
        {"account", "add", "--db", "a.db", "--id", "x", "--nick", "y", "--password", "hunter2"},
        {"account", "unlock", "--db", "a.db"},
        {"account", "unlock", "--id", "x"},
        {"account", "unlock", "--db", "a.db", "--id", "x", "--nick", "y"},
        {"deposit"},
        {"deposit", "list"},
        {"deposit", "list", "--db", "a.db", "--id", "x"},
        {"deposit", "settle", "--db", "a.db"},
        {"deposit", "settle", "--db", "a.db", "--request", "0"},
        {"deposit", "settle", "--db", "a.db", "--request", "-3"},
        {"deposit", "settle", "--db", "a.db", "--request", "2x"},
        {"store"},
        {"store", "keygen"},
        {"store", "keygen", "--private-key"},
        {"--store-key"},
    };
    for (const auto& args : cases) {
        // The words are joined for the failure message, as the assertion's own text is the same
        // for each case.
        std::string joined;
        for (const auto& a : args) {
            joined += a + " ";
        }
        EXPECT_TRUE(std::holds_alternative<UsageError>(parseCommandLine(args))) << joined;
    }
    // Asking for help is a command of its own, not a usage error.
    EXPECT_TRUE(std::holds_alternative<HelpCommand>(parseCommandLine({"--help"})));
}

// Runs the real binary with a shell command line; returns its exit code and what it printed.
struct ProcessRun {
    // Stays -1 when the pipe cannot be opened or the shell does not exit normally, a value that
    // matches none of the codes the tests expect.
    int exitCode = -1;
    // Standard output and standard error together, in the order they reached the pipe.
    std::string output;
};

// The string goes to the shell, so callers may redirect standard input, and must quote paths
// themselves. The call returns once the child has ended, so it suits commands that finish on their
// own, including a serve command that is expected to be refused.
ProcessRun runServer(const std::string& arguments) {
    const std::string command = std::string(PELORA_SERVER_BINARY) + " " + arguments + " 2>&1";
    ProcessRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[512];
    // A line longer than 511 characters arrives in several pieces, which the appending joins
    // again. Reading to the end before pclose matters: closing the pipe early could kill a child
    // that is still writing.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        run.output += buffer;
    }
    // pclose returns a wait status, not an exit code, so the macros have to unpack it. The status
    // is the shell's, which passes on the exit code of the server.
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(CommandLineBinary, HelpAndUsageErrors) {
    const ProcessRun help = runServer("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("account add"), std::string::npos);
    const ProcessRun bad = runServer("--port nope");
    // The message must name the offending option as well, so that the operator knows which one to
    // correct.
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.output.find("--port"), std::string::npos);
}

// A word the server does not know is named as unknown, not taken for an option missing its
// value, wherever it stands.
TEST(CommandLineBinary, AnUnknownWordIsNamed) {
    struct Case {
        const char* arguments;
        const char* message;
    };
    // The unknown word is tried alone, after a complete option, with a word following it, and at
    // the end of a subcommand. The amounts lie just outside the range on either side, -1 and
    // 1000000000001, and 5k has a trailing letter.
    const Case cases[] = {
        {"bogus", "pelora-server: unknown option 'bogus'"},
        {"--port 0 bogus", "pelora-server: unknown option 'bogus'"},
        {"--frobnicate 1", "pelora-server: unknown option '--frobnicate'"},
        {"account add --db a.db --id x --nick y bogus", "pelora-server: unknown option 'bogus'"},
        {"account add --db a.db --id x --nick y --silver -1",
         "--silver needs an amount from 0 to 1000000000000"},
        {"account add --db a.db --id x --nick y --money 1000000000001",
         "--money needs an amount from 0 to 1000000000000"},
        {"account add --db a.db --id x --nick y --money 5k",
         "--money needs an amount from 0 to 1000000000000"},
    };
    for (const auto& c : cases) {
        const ProcessRun run = runServer(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        // Here npos is the wanted result: the misleading message must be absent.
        EXPECT_EQ(run.output.find("needs a value"), std::string::npos) << run.output;
    }
    // A known option at the end still asks for its value.
    EXPECT_NE(runServer("--db").output.find("--db needs a value"), std::string::npos);
}

TEST(CommandLineBinary, AccountAddTakesThePasswordFromStdinOrAFile) {
    TempDir dir;
    const std::string db = (dir.path() / "accounts.db").string();
    const auto stdinFile = dir.path() / "stdin";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the child reads it.
    std::ofstream(stdinFile) << "Tiger-lily9\n";
    const ProcessRun fromStdin = runServer(
        "account add --db '" + db + "' --id demo01 --nick demo < '" + stdinFile.string() + "'");
    EXPECT_EQ(fromStdin.exitCode, 0) << fromStdin.output;
    // The password must not be echoed, neither on standard output nor on standard error.
    EXPECT_EQ(fromStdin.output.find("Tiger-lily9"), std::string::npos);

    const auto passwordFile = dir.path() / "pw";
    std::ofstream(passwordFile) << "second-pw\n";
    const ProcessRun fromFile =
        runServer("account add --db '" + db + "' --id demo02 --nick demo2 --password-file '" +
                  passwordFile.string() + "'");
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.output;
    // Play money for a development account, paid by the house like a sign-up's.
    const ProcessRun funded =
        runServer("account add --db '" + db + "' --id demo04 --nick demo4 --silver 500000000 " +
                  "--money 0 --password-file '" + passwordFile.string() + "'");
    EXPECT_EQ(funded.exitCode, 0) << funded.output;

    // The nickname is new and the ID is taken, so the refusal comes from the ID. The command line
    // itself is well formed, hence exit code 1 and not 2.
    const ProcessRun duplicate =
        runServer("account add --db '" + db + "' --id demo01 --nick other --password-file '" +
                  passwordFile.string() + "'");
    EXPECT_EQ(duplicate.exitCode, 1);
    // /dev/null ends at once, so no password arrives; the lookup of demo03 below checks that no
    // account was left behind.
    const ProcessRun noPassword =
        runServer("account add --db '" + db + "' --id demo03 --nick demo3 < /dev/null");
    EXPECT_EQ(noPassword.exitCode, 1);

    auto store = AccountStore::open(db);
    // The stored secret is the ID and the password in upper case, joined by a colon, without the
    // line's newline: demo01 and Tiger-lily9 give DEMO01:TIGER-LILY9.
    EXPECT_EQ(store->findByLoginId("demo01")->logonSecret, "DEMO01:TIGER-LILY9");
    EXPECT_EQ(store->findByLoginId("demo02")->logonSecret, "DEMO02:SECOND-PW");
    EXPECT_FALSE(store->findByLoginId("demo03").has_value());
    EXPECT_EQ(store->findByLoginId("demo01")->silver, 1'000'000) << "a sign-up's";
    // --silver replaces the sign-up amount and is not added to it, which would give 501,000,000.
    EXPECT_EQ(store->findByLoginId("demo04")->silver, 500'000'000);
    EXPECT_EQ(store->findByLoginId("demo04")->money, 0);
}

TEST(CommandLineBinary, ServeFailsClearlyOnAnUnusableDatabase) {
    TempDir dir;
    const auto db = dir.path() / "open.db";
    // Opening creates the database file, and reset closes it again before its permissions change
    // and the server opens it.
    AccountStore::open(db).reset();
    // The add option keeps the bits already set; without it the call would replace the whole mode.
    // A mode of 0600 becomes 0604, and that one extra bit is enough for the refusal.
    std::filesystem::permissions(db, std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
    const ProcessRun run = runServer("--db '" + db.string() + "' --port 0");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("chmod 600"), std::string::npos) << run.output;

    // A private 0600 file behind a symbolic link is refused as well, with the reason.
    const auto real = dir.path() / "real.db";
    AccountStore::open(real).reset();
    const auto linked = dir.path() / "linked.db";
    std::filesystem::create_symlink(real, linked);
    const ProcessRun viaLink = runServer("--db '" + linked.string() + "' --port 0");
    EXPECT_EQ(viaLink.exitCode, 1);
    // The text is checked as well as the code, since exit code 1 alone would not tell this refusal
    // from the one for permissions.
    EXPECT_NE(viaLink.output.find("must not be a symbolic link"), std::string::npos)
        << viaLink.output;
}

TEST(CommandLineBinary, AccountUnlockLiftsALockOut) {
    TempDir dir;
    const auto db = dir.path() / "accounts.db";
    {
        // The inner block closes the store before the child process opens the same database.
        auto store = AccountStore::open(db);
        NewAccount account;
        account.loginId = "demo01";
        account.nickname = "demo";
        account.logonSecret = "DEMO01:PW";
        ASSERT_EQ(store->createAccount(account), CreateAccountResult::kCreated);
        // Read as Unix seconds this lies in the year 2096, so the lock cannot run out during the
        // test and a cleared value must come from the command.
        store->setLockedUntil(store->findByLoginId("demo01")->userId, 4'000'000'000LL);
    }
    const ProcessRun unlock = runServer("account unlock --db '" + db.string() + "' --id demo01");
    EXPECT_EQ(unlock.exitCode, 0) << unlock.output;
    EXPECT_NE(unlock.output.find("account unlocked"), std::string::npos) << unlock.output;
    // The database is opened afresh to read what the child process wrote; 0 stands for no lock.
    EXPECT_EQ(AccountStore::open(db)->findByLoginId("demo01")->lockedUntil, 0);

    const ProcessRun unknown = runServer("account unlock --db '" + db.string() + "' --id nobody");
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.output.find("no account has that ID"), std::string::npos) << unknown.output;
}

// The operator lists the waiting requests and settles one: the cash is credited once.
TEST(CommandLineBinary, DepositListAndSettle) {
    TempDir dir;
    const auto db = dir.path() / "accounts.db";
    std::uint32_t userId = 0;
    {
        auto store = AccountStore::open(db);
        NewAccount account;
        account.loginId = "demo01";
        account.nickname = "demo";
        account.logonSecret = "DEMO01:PW";
        ASSERT_EQ(store->createAccount(account), CreateAccountResult::kCreated);
        // Kept outside the block, because the expected listing and the final balance check need
        // the ID after the store is closed.
        userId = store->findByLoginId("demo01")->userId;
        // The name holds a real newline. The listing must show it as the four characters \x0A, so
        // that a name cannot break a request's line in two or imitate another entry.
        store->deposits().record(userId, "Demo\nBank", 20'000);
    }
    const std::string dbArg = "--db '" + db.string() + "'";
    const ProcessRun list = runServer("deposit list " + dbArg);
    EXPECT_EQ(list.exitCode, 0) << list.output;
    EXPECT_NE(list.output.find("request 1  account demo01 (user " + std::to_string(userId) +
                               ")  amount 20000  name Demo\\x0ABank"),
              std::string::npos)
        << list.output;
    EXPECT_NE(list.output.find("waiting"), std::string::npos);

    const ProcessRun settle = runServer("deposit settle " + dbArg + " --request 1");
    EXPECT_EQ(settle.exitCode, 0) << settle.output;
    EXPECT_NE(settle.output.find("cash is now 20000"), std::string::npos) << settle.output;
    const ProcessRun twice = runServer("deposit settle " + dbArg + " --request 1");
    EXPECT_EQ(twice.exitCode, 1);
    EXPECT_NE(twice.output.find("settled already"), std::string::npos) << twice.output;
    // The failed second settlement must leave the balance alone: 20,000 and not 40,000.
    EXPECT_EQ(AccountStore::open(db)->findByUserId(userId)->cash, 20'000);

    // A settled request leaves the plain list but stays visible with --all, so settling does not
    // delete the record.
    EXPECT_NE(runServer("deposit list " + dbArg).output.find("no deposit requests waiting"),
              std::string::npos);
    EXPECT_NE(runServer("deposit list --all " + dbArg).output.find("settled "), std::string::npos);
}

// The key pair: the private key into a new private file, never printed; the public key on
// standard output, which the server takes (and a malformed key it refuses).
TEST(CommandLineBinary, StoreKeygenAndTheServersStoreKey) {
    TempDir dir;
    const auto keyFile = dir.path() / "store.key";
    const ProcessRun keygen = runServer("store keygen --private-key '" + keyFile.string() + "'");
    ASSERT_EQ(keygen.exitCode, 0) << keygen.output;
    std::string privateKey;
    std::getline(std::ifstream(keyFile), privateKey);
    EXPECT_EQ(privateKey.size(), 64u);
    EXPECT_EQ(keygen.output.find(privateKey), std::string::npos);
    // 64 hex digits and a newline make 65 characters. As the output includes standard error, this
    // also proves that nothing else was printed.
    EXPECT_EQ(keygen.output.size(), 65u) << keygen.output;
    // The mask keeps the nine permission bits, and the comparison is exact: owner read and write,
    // mode 0600, with no bit for group or others.
    EXPECT_EQ(std::filesystem::status(keyFile).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // substr drops the newline, leaving the 64 digits in the form that --store-key takes.
    EXPECT_TRUE(StoreSignatureVerifier::fromHex(keygen.output.substr(0, 64)));

    // Refusing an existing file protects a key in use: overwriting it would lose the private half
    // of a public key that a server may already hold.
    const ProcessRun again = runServer("store keygen --private-key '" + keyFile.string() + "'");
    EXPECT_EQ(again.exitCode, 1) << "an existing key file was overwritten";
    // The key has the right length but no hex digits, so the refusal rests on its content. It
    // counts as a bad command line, exit code 2.
    const ProcessRun badKey = runServer("--port 0 --db '" + (dir.path() / "a.db").string() +
                                        "' --store-key " + std::string(64, 'x'));
    EXPECT_EQ(badKey.exitCode, 2);
    EXPECT_NE(badKey.output.find("--store-key"), std::string::npos) << badKey.output;
}

}  // namespace
}  // namespace pelora::server
