// The channel screen in the whole client against the scripted peer: a logon lands on it with
// the logon's name and money, a chat line that arrives there waits in the (hidden) chat box,
// and a layout file that is missing leaves no screen instead of a broken one.

#include <gtest/gtest.h>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "engine/widgets/text.h"
#include "net/messages/logon_messages.h"
#include "net/opcodes.h"
#include "scenes/channel/channel_holdem.h"
#include "scenes/dialogs/chat_box.h"
#include "tests/client_harness.h"
#include "tests/entry_messages.h"
#include "ui/popup_ids.h"

namespace {

using harness::ClientHarness;
using harness::ClientOptions;
using harness::ScriptedAccount;

// logOn puts this number in its version-check reply, so the tests below pass that step of the
// logon with the same answer.
constexpr int kEdition4ClientVersion = 36;

// Fills both sides from one record: the id and password go into the options as the client's saved
// login and into the account that the scripted peer serves, so the two agree. Call it before
// building the ClientHarness, which takes the options in its constructor.
ScriptedAccount savedAccount(ClientOptions& options) {
    ScriptedAccount account;
    account.id = "player07";
    account.password = "s3cret7";
    account.nickname = "Chooser";
    account.money = 7654321;
    options.savedId = account.id;
    options.savedPassword = account.password;
    return account;
}

// Drives the client from start to the channel scene id. The flags are reset and the logon answers
// set up before the client is advanced. The ASSERTs leave only this function, so callers wrap it
// in ASSERT_NO_FATAL_FAILURE to stop as well.
void logOn(ClientHarness& client, const ScriptedAccount& account) {
    CChannel_Holdem::resetProcessFlagsForTesting();
    harness::serveLogon(client, account);
    ASSERT_TRUE(client.advanceUntilSent(OP_CS_VERSION_CHECK)) << client.describe();
    client.send(entry_messages::versionCheck(kEdition4ClientVersion));
    ASSERT_TRUE(client.advanceUntil([&] { return client.main().m_CurSceneId == kSceneChannel; }))
        << client.describe();
}

// A missing node, or one that is not a Text, comes back as a message naming the path, so the
// comparison fails readably instead of dereferencing null.
std::string textAt(const ClientHarness& client, std::string_view path) {
    auto text = std::dynamic_pointer_cast<engine::ui::Text>(client.find(path));
    return text ? text->getString() : "(no text at " + std::string(path) + ")";
}

TEST(ChannelE2E, ALogonLandsOnTheChannelScreenAndItsChatWaitsInTheChatBox) {
    ClientOptions options;
    const ScriptedAccount account = savedAccount(options);
    ClientHarness client(options);
    ASSERT_NO_FATAL_FAILURE(logOn(client, account));
    ASSERT_NE(dynamic_cast<CChannel_Holdem*>(client.main().GetCurrentScene()), nullptr);
    EXPECT_EQ(textAt(client, "name"), "Chooser");
    EXPECT_EQ(textAt(client, "money"), "7,654,321");
    ASSERT_TRUE(client.advanceUntilSent(OP_CS_ENTER_CHANNEL)) << client.describe();
    ASSERT_TRUE(client.advanceUntilSent(OP_CS_MAIL_LIST)) << client.describe();

    client.send(ChatLine{1, "hello all", "Kim"}.packet());
    ASSERT_TRUE(client.advanceUntil([&] {
        // The cast of a null popup is null too, so the wait simply goes on until the box exists
        // and holds the line.
        auto* box = dynamic_cast<CChatBox*>(client.popup(popup::kChatBox).get());
        return box && box->getListItemCount() == 1;
    })) << client.describe();
    EXPECT_FALSE(client.popup(popup::kChatBox)->isVisible()) << "the lobby shows it, not here";
    // Running on for a while catches a late second copy of the same line: the count must still be
    // one.
    client.advance(10);
    EXPECT_EQ(dynamic_cast<CChatBox*>(client.popup(popup::kChatBox).get())->getListItemCount(), 1u);
}

TEST(ChannelE2E, AMissingLayoutLeavesNoScreenAndNoCrash) {
    for (const char* missing : {"Channel/Layer_Channel.csb", "Channel/Node_MyInfo.csb"}) {
        SCOPED_TRACE(missing);
        // Declared before the client, so it is destroyed after it.
        harness::ResourcesWithout resources(missing);
        ClientOptions options;
        options.resourceRoots = resources.roots();
        const ScriptedAccount account = savedAccount(options);
        ClientHarness client(options);
        // logOn passes here although no screen is built: it waits for m_CurSceneId, which changes
        // even when GetCurrentScene() stays null.
        ASSERT_NO_FATAL_FAILURE(logOn(client, account));
        EXPECT_EQ(client.main().GetCurrentScene(), nullptr);
        // Messages still reach the main controller.
        client.send(ChatLine{3, "notice", ""}.packet());
        // No expectation follows; the test is that the client keeps running with a chat line to
        // handle and no screen.
        client.advance(20);
    }
}

TEST(ChannelE2E, WithoutTheChatBoxLayoutChatLinesAreDropped) {
    harness::ResourcesWithout resources("UI/ChatBox/Node_ChatBox.csb");
    ClientOptions options;
    options.resourceRoots = resources.roots();
    const ScriptedAccount account = savedAccount(options);
    ClientHarness client(options);
    ASSERT_NO_FATAL_FAILURE(logOn(client, account));
    client.send(ChatLine{1, "hello all", "Kim"}.packet());
    client.advance(20);
    EXPECT_EQ(client.popup(popup::kChatBox), nullptr);
    EXPECT_NE(client.main().GetCurrentScene(), nullptr) << "the screen carries on";
}

}  // namespace
