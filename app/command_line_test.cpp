/*
 * Tests the launch options at two levels. The LaunchCommandLine cases call parseCommandLine and
 * endpointProblem directly and check which alternative of the returned variant comes back. The
 * LaunchBinary cases go through runClient, which starts the built client in a shell, sends both
 * output streams to files and hands them back with the exit code. Those cases pin the exit codes
 * the client must keep: 0 for help or a completed run, 2 for a refused command line or endpoint, 3
 * for a script that does not parse or fails on a line.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/test_temp_dir.h"

namespace launch {
namespace {

using Args = std::vector<std::string>;

TEST(LaunchCommandLine, ReadsEveryOption) {
    const CommandLine parsed = parseCommandLine(
        {"--headless", "--frames", "300", "--trace-wire", "--server", "127.0.0.1:9617"}, nullptr);
    const auto* options = std::get_if<LaunchOptions>(&parsed);
    // An ASSERT, because the lines below dereference the pointer, which is null when the parser
    // returned another alternative.
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->headless);
    EXPECT_TRUE(options->traceWire);
    // An empty optional is unequal to any value, so this also proves that the option was stored.
    EXPECT_EQ(options->frames, 300);
    EXPECT_EQ(options->server, "127.0.0.1:9617");

    // std::get throws when the variant holds another alternative, so an unexpected usage error
    // fails the test here.
    const auto defaults = std::get<LaunchOptions>(parseCommandLine({}, nullptr));
    EXPECT_FALSE(defaults.headless);
    EXPECT_FALSE(defaults.traceWire);
    EXPECT_FALSE(defaults.frames.has_value());
    EXPECT_FALSE(defaults.server.has_value());

    EXPECT_TRUE(std::holds_alternative<HelpRequest>(parseCommandLine({"--help"}, nullptr)));
    // The dash is stored as plain text; reading it as standard input happens after parsing.
    EXPECT_EQ(std::get<LaunchOptions>(parseCommandLine({"--script", "-"}, nullptr)).script, "-");
    EXPECT_EQ(std::get<LaunchOptions>(parseCommandLine({"--control", "c"}, nullptr)).control, "c");
    EXPECT_FALSE(defaults.script.has_value());
}

TEST(LaunchCommandLine, AcceptsUsableEndpoints) {
    // Ports 1 and 65535 are the two ends of the accepted range. The IPv6 address needs its
    // brackets, since they separate its own colons from the one before the port.
    const std::vector<std::string> good = {"127.0.0.1:9617", "localhost:1", "game.example:65535",
                                           "[::1]:9617"};
    for (const std::string& endpoint : good) {
        EXPECT_EQ(endpointProblem(endpoint), std::nullopt) << endpoint;
        // Uses the joined spelling "--server=value"; the refusal test below passes the value as a
        // separate argument.
        const auto parsed = parseCommandLine({"--server=" + endpoint}, nullptr);
        ASSERT_TRUE(std::holds_alternative<LaunchOptions>(parsed)) << endpoint;
        EXPECT_EQ(std::get<LaunchOptions>(parsed).server, endpoint);
    }
}

// Every way an endpoint can be unusable, on the command line and in the environment; the
// message must name where the value came from and the value itself.
TEST(LaunchCommandLine, RefusesMalformedEndpoints) {
    struct Case {
        std::string endpoint;
        // A fragment of the expected message, so the rest of the wording may change freely.
        std::string why;
    };
    // 0 and 65536 lie just outside the range. The port with leading zeros has the numeric value
    // 9617 and is still refused, with the range message. A sign or a blank before the digits is
    // "not a number", so a conversion that skips blanks and takes signs, as strtol does, would not
    // pass these rows by itself.
    const std::vector<Case> cases = {
        {"127.0.0.1:notaport", "not a number"},
        {"127.0.0.1", "not host:port"},
        {"127.0.0.1:", "no port"},
        {":9617", "no host"},
        {"127.0.0.1:0", "not between 1 and 65535"},
        {"127.0.0.1:65536", "not between 1 and 65535"},
        {"127.0.0.1:000000009617", "not between 1 and 65535"},
        {"127.0.0.1:-1", "not a number"},
        {"127.0.0.1:+80", "not a number"},
        {"127.0.0.1: 80", "not a number"},
        {"::1:9617", "not host:port"},
        {"[::1]9617", "not host:port"},
        {"[]:9617", "no host"},
        {"", "not host:port"},
    };
    for (const Case& c : cases) {
        // The two-argument form hands over the value untouched, which lets the last row pass an
        // empty endpoint.
        const auto fromLine = parseCommandLine({"--server", c.endpoint}, nullptr);
        const auto* lineError = std::get_if<UsageError>(&fromLine);
        ASSERT_NE(lineError, nullptr) << c.endpoint;
        EXPECT_NE(lineError->message.find("--server \"" + c.endpoint + "\""), std::string::npos)
            << lineError->message;
        EXPECT_NE(lineError->message.find(c.why), std::string::npos) << lineError->message;

        if (c.endpoint.empty()) {
            continue;  // an empty PELORA_SERVER means unset
        }
        // With no arguments the environment value is the endpoint in effect, so it goes through
        // the same checks and only the name in the message differs.
        const auto fromEnvironment = parseCommandLine({}, c.endpoint.c_str());
        const auto* envError = std::get_if<UsageError>(&fromEnvironment);
        ASSERT_NE(envError, nullptr) << c.endpoint;
        EXPECT_NE(envError->message.find("PELORA_SERVER \"" + c.endpoint + "\""), std::string::npos)
            << envError->message;
    }
}

TEST(LaunchCommandLine, CommandLineEndpointWinsOverTheEnvironment) {
    // The environment is not in effect, so its value does not stop the launch.
    const auto parsed = parseCommandLine({"--server", "127.0.0.1:9000"}, "broken");
    ASSERT_TRUE(std::holds_alternative<LaunchOptions>(parsed));
    EXPECT_EQ(std::get<LaunchOptions>(parsed).server, "127.0.0.1:9000");
    // The last --server given is the one in effect, and the one checked.
    EXPECT_TRUE(std::holds_alternative<UsageError>(
        parseCommandLine({"--server", "127.0.0.1:9000", "--server=127.0.0.1:x"}, nullptr)));
    EXPECT_TRUE(std::holds_alternative<LaunchOptions>(
        parseCommandLine({"--server", "127.0.0.1:x", "--server=127.0.0.1:9000"}, nullptr)));
    // An empty environment value must be skipped before the endpoint check, which would refuse it
    // as "not host:port".
    EXPECT_TRUE(std::holds_alternative<LaunchOptions>(parseCommandLine({}, "")));
}

TEST(LaunchCommandLine, RefusesBadOptionsNamingThem) {
    struct Case {
        Args args;
        std::string named;
    };
    // The row of nines is larger than a 64-bit long can hold, so overflow must be reported and not
    // clamped. An empty file name is treated like a missing one, and 0 hands is refused just like
    // "3x". The last rows pair options that exclude each other.
    const std::vector<Case> cases = {
        {{"--frobnicate"}, "unknown option \"--frobnicate\""},
        {{"--headless", "extra"}, "unknown option \"extra\""},
        {{"--frames"}, "--frames needs"},
        {{"--frames", "-5"}, "--frames \"-5\""},
        {{"--frames", "12x"}, "--frames \"12x\""},
        {{"--frames", "99999999999999999999999"}, "--frames \"99999999999999999999999\""},
        {{"--server"}, "--server needs"},
        {{"--script"}, "--script needs"},
        {{"--script", ""}, "--script needs"},
        {{"--control"}, "--control needs"},
        {{"--script", "a", "--control", "b"}, "--script and --control do not go together"},
        {{"--record"}, "--record needs a session file"},
        {{"--replay", ""}, "--replay needs a session file"},
        {{"--autoplay"}, "--autoplay needs a number"},
        {{"--autoplay", "0"}, "--autoplay needs a number"},
        {{"--autoplay", "3x"}, "--autoplay needs a number"},
        {{"--replay", "a", "--script", "b"}, "do not go together"},
        {{"--autoplay", "2", "--control", "b"}, "do not go together"},
        {{"--record", "a", "--replay", "b"}, "--record and --replay do not go together"},
    };
    for (const Case& c : cases) {
        const auto parsed = parseCommandLine(c.args, nullptr);
        const auto* error = std::get_if<UsageError>(&parsed);
        ASSERT_NE(error, nullptr) << c.named;
        EXPECT_NE(error->message.find(c.named), std::string::npos) << error->message;
    }
}

// The real client binary, run headless with a private user directory.
struct ClientRun {
    // Keeps -1 unless the command is seen to exit normally, so it cannot be mistaken for one of
    // the client's own codes.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Returns an empty string for a file that cannot be opened as well as for an empty one.
std::string readFile(const std::filesystem::path& path) {
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "r")) {
        char buffer[512];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            // Appends by length, because fread adds no terminator and the last block is usually
            // shorter than the buffer.
            text.append(buffer, n);
        }
        std::fclose(file);
    }
    return text;
}

// `input`: the file standard input reads.
ClientRun runClient(const std::string& arguments, const std::string& environment = "",
                    const std::string& input = "/dev/null") {
    // Lives until the function returns, so both output files are read while their directory object
    // still exists.
    engine::TestTempDir dir;
    const std::filesystem::path out = std::filesystem::path(dir.path()) / "out";
    const std::filesystem::path err = std::filesystem::path(dir.path()) / "err";
    // The variables are removed first and `environment` is applied after that, so a case can set
    // PELORA_SERVER again. `arguments` is not quoted: the shell splits it into words, and a value
    // with spaces needs its own quotes.
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u PELORA_SERVER "
        "PELORA_USER_DIR='" +
        dir.path() + "' " + environment + " " + PELORA_CLIENT_BINARY + " " + arguments + " >'" +
        out.string() + "' 2>'" + err.string() + "' <'" + input + "'";
    ClientRun run;
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code. On Linux an exit with 2 arrives as
    // 512, and WEXITSTATUS turns it back into 2.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFile(out);
    run.err = readFile(err);
    return run;
}

TEST(LaunchBinary, HelpPrintsTheOptions) {
    const ClientRun help = runClient("--help");
    // Help is a success and prints to standard output, whereas a refusal writes to standard error
    // and leaves standard output empty.
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"--server", "--frames", "--headless", "--trace-wire", "--script",
                               "--control", "--help"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
}

TEST(LaunchBinary, RefusesToStartOnABadCommandLine) {
    struct Case {
        std::string arguments;
        std::string environment;
        std::string told;
    };
    // The message has the same form for "--server=value" as for "--server value": name, space,
    // quoted value.
    const std::vector<Case> cases = {
        {"--headless --frames 1 --server 127.0.0.1:notaport", "",
         "--server \"127.0.0.1:notaport\""},
        {"--headless --frames 1 --server=127.0.0.1:0", "", "--server \"127.0.0.1:0\""},
        {"--headless --frames 1 --server :9617", "", "--server \":9617\""},
        {"--headless --frames 1", "PELORA_SERVER=127.0.0.1", "PELORA_SERVER \"127.0.0.1\""},
        {"--headless --frames 1", "PELORA_SERVER=127.0.0.1:70000",
         "PELORA_SERVER \"127.0.0.1:70000\""},
        {"--headless --bogus", "", "unknown option \"--bogus\""},
    };
    for (const Case& c : cases) {
        const ClientRun run = runClient(c.arguments, c.environment);
        EXPECT_EQ(run.exitCode, 2) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
        // Nothing started: no edition was read, so no server was reached.
        EXPECT_EQ(run.err.find("Edition"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST(LaunchBinary, AGoodOverrideIsTheEndpointInUse) {
    // The test starts no server on this port. One headless frame still ends with 0, and the logged
    // endpoint shows which server was chosen.
    const ClientRun run = runClient("--headless --frames 1 --server 127.0.0.1:9");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("server 127.0.0.1:9"), std::string::npos) << run.err;
}

// A script that cannot run is refused before the client starts, naming the line.
TEST(LaunchBinary, AScriptThatDoesNotParseStopsTheClientBeforeItStarts) {
    engine::TestTempDir dir;
    struct Case {
        std::string script;  // "" for a file that is not there
        std::string told;
    };
    const std::vector<Case> cases = {
        {"wait-screen loading\n\nclick ok\n", "script:3: unknown command \"click\""},
        {"type edit_ID\n", "script:1: usage: type PATH TEXT"},
        {"type edit_PWD ${PELORA_NOT_SET_ANYWHERE}\n", "script:1: ${PELORA_NOT_SET_ANYWHERE}"},
        {"", "script: cannot read"},
    };
    for (const Case& c : cases) {
        // The missing file is only named, never written, so the client gets a path with nothing
        // behind it.
        const std::string file =
            c.script.empty() ? dir / "missing.script" : dir.write("bad.script", c.script);
        const ClientRun run = runClient("--headless --server 127.0.0.1:9 --script '" + file + "'");
        EXPECT_EQ(run.exitCode, 3) << c.script << run.err;
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("Edition"), std::string::npos) << "the client started\n" << run.err;
    }
}

// Headless, from standard input: the dump goes to standard output, the screenshot to its file,
// and the first line that fails ends the client with its number.
TEST(LaunchBinary, AScriptFromStandardInputRunsHeadlessUntilALineFails) {
    engine::TestTempDir dir;
    const std::string shot = dir / "shot.png";
    const std::string script = dir.write("in.script",
                                         "wait-screen loading 2\n"
                                         "assert-text Layer_Loading/text_loading \"Loading...\"\n"
                                         "dump\n"
                                         "screenshot \"" +
                                             shot +
                                             "\"\n"
                                             "wait-widget nothing_like_this 0.1\n"
                                             "dump\n");
    const ClientRun run = runClient("--headless --server 127.0.0.1:9 --script -", "", script);
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_NE(run.err.find("script:5: wait-widget nothing_like_this: not there after 0.1 s"),
              std::string::npos)
        << run.err;
    // One dump: the one after the failing line never ran.
    const std::string line = "Layer_Loading/text_loading Text \"Loading...\"\n";
    // Must come before the comparison below: if the text were absent, find and rfind would both
    // give npos and compare equal.
    ASSERT_NE(run.out.find(line), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(line), run.out.rfind(line)) << run.out;
    EXPECT_TRUE(std::filesystem::exists(shot));

    // When each line passes, the end of the input ends the client with 0, without any --frames
    // limit.
    const std::string passing = dir.write("ok.script", "wait-screen loading 2\n");
    EXPECT_EQ(runClient("--headless --server 127.0.0.1:9 --script -", "", passing).exitCode, 0);
}

}  // namespace
}  // namespace launch
