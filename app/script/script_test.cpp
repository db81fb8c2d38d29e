// Reading automation scripts: what each line becomes, and every way a line is refused before
// anything runs, named by its line.

#include "app/script/script.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/scene_ids.h"
#include "net/opcodes.h"

namespace script {
namespace {

// Reports each name as unset, so a test that uses it cannot depend on the variables of the process
// running it.
const Environment kNoVariables = [](const std::string&) { return std::optional<std::string>(); };

// Parses a source that is meant to be valid. A parse error is recorded as a test failure and an
// empty script comes back, so callers assert the number of commands before they index into them.
Script parsed(std::string_view source, const Environment& environment = kNoVariables) {
    auto result = parseScript(source, environment);
    if (auto* error = std::get_if<ParseError>(&result)) {
        // ADD_FAILURE and not FAIL: the fatal macros return without a value, which does not
        // compile in a function that returns a Script.
        ADD_FAILURE() << error->message;
        return {};
    }
    return std::get<Script>(result);
}

TEST(ScriptParse, ReadsEachCommandWithItsArgumentsAndLine) {
    const Script script = parsed(
        "# the login form\n"
        "\n"
        "tap bg/ok   # a comment after a command\n"
        "type edit_ID \"demo 01\"\n"
        "type edit_Nick \"say \\\"hi\\\" \\\\o/ # not a comment\"\n"
        "drag bg/slider 75\n"
        "wait-screen channel\n"
        "wait-screen 4 2.5\n"
        "wait-widget \"bg/play\" 0.5\n"
        "wait-log \"changeScene: scene 3\" 1\n"
        "wait-message OP_SC_LOGON_PROOF\n"
        "wait-message 2\n"
        "assert-text title \"\"\n"
        "assert-visible a/b\n"
        "assert-hidden c\n"
        "dump\n"
        "dump screen.txt\n"
        "\tscreenshot \"out dir/shot.png\"\r\n");
    ASSERT_EQ(script.commands.size(), 16u);
    const auto& c = script.commands;
    EXPECT_EQ(c[0].kind, CommandKind::Tap);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[0].target, "bg/ok");
    EXPECT_EQ(c[1].text, "demo 01");
    EXPECT_EQ(c[2].text, "say \"hi\" \\o/ # not a comment");
    EXPECT_EQ(c[3].kind, CommandKind::Drag);
    EXPECT_EQ(c[3].percent, 75);
    EXPECT_EQ(c[4].screenId, kSceneChannel);
    EXPECT_EQ(c[4].timeoutFrames, 600);  // ten seconds unless the line says
    // A screen may be given by number as well as by name: 4 is checked against the lobby's
    // constant.
    EXPECT_EQ(c[5].screenId, kSceneLobby);
    // Seconds become frames at 60 a second, and fractions count: 2.5 * 60 = 150.
    EXPECT_EQ(c[5].timeoutFrames, 150);
    EXPECT_EQ(c[6].target, "bg/play");
    EXPECT_EQ(c[6].timeoutFrames, 30);
    // wait-log keeps the text it looks for in target, not in text.
    EXPECT_EQ(c[7].target, "changeScene: scene 3");
    EXPECT_EQ(c[7].timeoutFrames, 60);
    EXPECT_EQ(c[8].opcode, OP_SC_LOGON_PROOF);
    EXPECT_EQ(c[9].opcode, 2);
    EXPECT_EQ(c[10].kind, CommandKind::AssertText);
    EXPECT_EQ(c[10].text, "");
    EXPECT_EQ(c[13].kind, CommandKind::Dump);
    EXPECT_EQ(c[13].target, "");
    EXPECT_EQ(c[14].target, "screen.txt");
    EXPECT_EQ(c[15].kind, CommandKind::Screenshot);
    EXPECT_EQ(c[15].target, "out dir/shot.png");
    // The last line starts with a tab and ends in \r\n. Neither ends up in the file name checked
    // above, and the \r does not disturb the line count.
    EXPECT_EQ(c[15].line, 18);
}

TEST(ScriptParse, EnvironmentVariablesFillArguments) {
    const std::map<std::string, std::string> variables = {{"ID", "demo01"}, {"PW", "p a$s"}};
    // A name that is not found gives nullopt, which the parser reports as not set. One side of the
    // conditional spells out the optional type because nullopt and a string have no common type.
    const Environment environment = [&](const std::string& name) {
        auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    // The first variable stands alone as an argument, the second is inside quotes with text around
    // it. Its value holds a space and a dollar sign, so the test would notice a value that was
    // split into arguments or expanded again.
    const Script script = parsed("type edit_ID ${ID}\ntype edit_PWD \"<${PW}>$ID\"\n", environment);
    ASSERT_EQ(script.commands.size(), 2u);
    EXPECT_EQ(script.commands[0].text, "demo01");
    EXPECT_EQ(script.commands[1].text, "<p a$s>$ID");  // only ${...} expands, once

    // Calls parseScript directly, since parsed() would count the expected error as a failure. The
    // valid first line does not help: one bad line refuses the whole script.
    const auto unset = parseScript("tap a\ntype edit_PWD ${NOT_SET}\n", environment);
    ASSERT_TRUE(std::holds_alternative<ParseError>(unset));
    EXPECT_EQ(std::get<ParseError>(unset).message, "script:2: ${NOT_SET} is not set");
}

// Table of sources and the start of the message each must give. To cover a new refusal, add a row;
// the loop below needs no change.
TEST(ScriptParse, RefusesBadLinesNamingTheLine) {
    struct Case {
        std::string source;
        std::string message;
    };
    const Case cases[] = {
        {"tap a\nclick b\n", "script:2: unknown command \"click\""},
        {"tap\n", "script:1: usage: tap PATH"},
        {"tap a b\n", "script:1: usage: tap PATH"},
        {"type field\n", "script:1: usage: type PATH TEXT"},
        {"\n\nscreenshot\n", "script:3: usage: screenshot FILE"},
        {"dump a b\n", "script:1: usage: dump [FILE]"},
        {"wait-log a 1 2\n", "script:1: usage: wait-log TEXT [SECONDS]"},
        {"drag s 101\n", "script:1: drag: \"101\" is not a percent from 0 to 100"},
        {"drag s -1\n", "script:1: drag: \"-1\" is not a percent from 0 to 100"},
        {"drag s half\n", "script:1: drag: \"half\" is not a percent from 0 to 100"},
        {"wait-screen table\n", "script:1: wait-screen: no screen \"table\""},
        {"wait-screen 99\n", "script:1: wait-screen: no screen \"99\""},
        {"wait-message OP_NOT_ONE\n", "script:1: wait-message: no opcode \"OP_NOT_ONE\""},
        {"wait-message 65536\n", "script:1: wait-message: no opcode \"65536\""},
        {"wait-widget a 0\n", "script:1: wait-widget: \"0\" is not a number of seconds"},
        {"wait-widget a -3\n", "script:1: wait-widget: \"-3\" is not a number of seconds"},
        {"wait-widget a 1e9\n", "script:1: wait-widget: \"1e9\" is not a number of seconds"},
        {"wait-widget a 999999\n", "script:1: wait-widget: \"999999\" is not a number of seconds"},
        {"type a \"open\n", "script:1: a quote is not closed"},
        {"type a \"x\"y\n", "script:1: a closing quote must end its argument"},
        {"type a \"\\n\"\n", "script:1: only \\\" and \\\\ may follow a backslash in quotes"},
        {"type a ${X\n", "script:1: \"${\" without its \"}\""},
        {"tap-any\n", "script:1: usage: tap-any PATH|PATH... [SECONDS]"},
        {"tap-any a||b\n", "script:1: tap-any: \"a||b\" has an empty path"},
        {"tap-any |a\n", "script:1: tap-any: \"|a\" has an empty path"},
        {"tap-any a| 5\n", "script:1: tap-any: \"a|\" has an empty path"},
        {"tap-any a|b soon\n", "script:1: tap-any: \"soon\" is not a number of seconds"},
        {"tap-until lobby\n", "script:1: usage: tap-until SCREEN PATH|PATH... [SECONDS]"},
        {"tap-until table a\n", "script:1: tap-until: no screen \"table\""},
        {"tap-until lobby a|\n", "script:1: tap-until: \"a|\" has an empty path"},
        {"tap-until lobby a 0\n", "script:1: tap-until: \"0\" is not a number of seconds"},
    };
    for (const Case& c : cases) {
        const auto result = parseScript(c.source, kNoVariables);
        const auto* error = std::get_if<ParseError>(&result);
        // Ends the whole test at the first source that parses, because error is dereferenced next.
        // A wrong message below only fails its own row and the loop goes on.
        ASSERT_NE(error, nullptr) << c.source;
        // Compares just the first c.message.size() characters, so a message may go on after the
        // expected text, but a shorter or different start fails.
        EXPECT_EQ(error->message.substr(0, c.message.size()), c.message) << c.source;
    }
}

TEST(ScriptParse, TapAnyAndTapUntilTakeTheirPathsAndAWait) {
    const Script script =
        parsed("tap-any betting/Button_check|betting/Button_call 90\ntap-any a\n");
    ASSERT_EQ(script.commands.size(), 2u);
    EXPECT_EQ(script.commands[0].kind, CommandKind::TapAny);
    // The paths stay joined by '|' in one string; the parser checks that none is empty but does
    // not split them in the command.
    EXPECT_EQ(script.commands[0].target, "betting/Button_check|betting/Button_call");
    EXPECT_EQ(script.commands[0].timeoutFrames, 90 * 60);
    // Without a number of seconds the wait is the default 600 frames, ten seconds.
    EXPECT_EQ(script.commands[1].timeoutFrames, 600);

    const Script until = parsed("tap-until lobby a/b|c 120\n");
    ASSERT_EQ(until.commands.size(), 1u);
    EXPECT_EQ(until.commands[0].kind, CommandKind::TapUntil);
    EXPECT_EQ(until.commands[0].screenId, kSceneLobby);
    // tap-until keeps its paths in text, with the screen in screenId, while tap-any keeps them in
    // target. Code that handles both kinds must read the right field.
    EXPECT_EQ(until.commands[0].text, "a/b|c");
    EXPECT_EQ(until.commands[0].timeoutFrames, 120 * 60);
}

// Each name must turn into an id and back into the same name, so a screen added to one direction
// alone would fail once it is listed here.
TEST(ScriptParse, ScreenNamesAndOpcodesGoBothWays) {
    for (const char* name :
         {"loading", "login", "channel", "lobby", "holdem", "bigtwo", "baccarat", "blackjack"}) {
        const std::optional<int> id = screenIdForName(name);
        // Must stop the test on an unknown name, since *id on an empty optional is undefined.
        ASSERT_TRUE(id) << name;
        EXPECT_EQ(screenName(*id), name);
    }
    EXPECT_EQ(opcodeForName("OP_CS_LOGON"), OP_CS_LOGON);
    EXPECT_EQ(opcodeForName(std::to_string(OP_SC_LOGON_PROOF)), OP_SC_LOGON_PROOF);
    // Opcode names are matched with their case, so the lower-case spelling finds nothing.
    EXPECT_EQ(opcodeForName("op_cs_logon"), std::nullopt);
}

}  // namespace
}  // namespace script
