// The screens that are not built yet, in the whole client: after a logon against the scripted
// peer the player lands on the channel's not-built-yet screen, can read it, can touch it, and
// its button leads back to the login screen. Every other id without a screen does the same.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "engine/widgets/text.h"
#include "net/opcodes.h"
#include "scenes/placeholder/not_built_screen.h"
#include "tests/client_harness.h"
#include "tests/entry_messages.h"
#include "ui/popup_ids.h"

namespace {

using harness::ClientHarness;
using harness::ClientOptions;
using ::testing::HasSubstr;

constexpr int kEdition4ClientVersion = 36;

std::string textAt(const ClientHarness& client, std::string_view path) {
    auto text = std::dynamic_pointer_cast<engine::ui::Text>(client.find(path));
    return text ? text->getString() : "(no text at " + std::string(path) + ")";
}

bool loginFormShown(const ClientHarness& client) {
    return client.main().m_CurSceneId == kSceneLogin && client.popup(popup::kLogIn) &&
           client.popup(popup::kLogIn)->isVisible();
}

TEST(NotBuiltE2E, AfterLogonTheChannelSaysItIsNotBuiltAndLeadsBackToLogin) {
    harness::ScriptedAccount account;
    account.id = "player07";
    account.password = "s3cret7";
    ClientOptions options;
    options.savedId = account.id;
    options.savedPassword = account.password;
    ClientHarness client(options);
    harness::serveLogon(client, account);

    ASSERT_TRUE(client.advanceUntilSent(OP_CS_VERSION_CHECK)) << client.describe();
    client.send(entry_messages::versionCheck(kEdition4ClientVersion));
    ASSERT_TRUE(client.advanceUntil([&] { return client.main().m_CurSceneId == kSceneChannel; }))
        << client.describe();

    auto* screen = dynamic_cast<CNotBuiltScreen*>(client.main().GetCurrentScene());
    ASSERT_NE(screen, nullptr) << client.describe();
    EXPECT_EQ(textAt(client, "panel/title"), "Channel");
    EXPECT_EQ(textAt(client, "panel/message"),
              "This screen is not built yet (scene 3, CChannel_Holdem).");
    EXPECT_THAT(client.screenDump(), HasSubstr("BACK TO LOGIN"));
    bool logged = false;
    for (const std::string& line : client.logLines()) {
        logged |= line == "CNotBuiltScreen: scene 3 (CChannel_Holdem) is not built yet";
    }
    EXPECT_TRUE(logged);

    // The logon locked input; this screen gives it back, so the button answers.
    ASSERT_TRUE(client.tap("panel/back")) << client.describe();
    ASSERT_TRUE(client.advanceUntil([&] { return loginFormShown(client); })) << client.describe();
}

TEST(NotBuiltE2E, EveryScreenIdWithoutAScreenShowsItsNameAndAWayBack) {
    ClientHarness client;
    ASSERT_TRUE(client.advanceUntilSent(OP_CS_VERSION_CHECK)) << client.describe();
    client.send(entry_messages::versionCheck(kEdition4ClientVersion));
    ASSERT_TRUE(client.advanceUntil([&] { return loginFormShown(client); })) << client.describe();

    const struct {
        int id;
        const char* title;
        const char* className;
    } screens[] = {{kSceneLobby, "Lobby", "CLobby_Holdem"},
                   {kSceneBigTwo, "Big Two table", "CRoom_BigTwo"},
                   {kSceneBaccarat, "Baccarat table", "CRoom_Baccarat"},
                   {kSceneBlackjack, "Blackjack table", "CRoom_Blackjack"}};
    for (const auto& s : screens) {
        SCOPED_TRACE(s.className);
        // As a request that expects a reply leaves it.
        client.main().SetInputEnable(false);
        client.main().setNextScene(s.id);
        ASSERT_TRUE(client.advanceUntil([&] { return client.main().m_CurSceneId == s.id; }));
        EXPECT_EQ(textAt(client, "panel/title"), s.title);
        EXPECT_THAT(textAt(client, "panel/message"), HasSubstr(s.className));
        EXPECT_FALSE(client.popup(popup::kLogIn)->isVisible()) << "the switch closed the form";
        ASSERT_TRUE(client.tap("panel/back")) << client.describe();
        ASSERT_TRUE(client.advanceUntil([&] { return loginFormShown(client); }))
            << client.describe();
    }
}

}  // namespace
