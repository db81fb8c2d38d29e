// The login screen in the whole client: the form logon, the double press, a failed logon, the
// web-dialog logon, and what is kept of the password (protected storage only).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "engine/platform/secure_store.h"
#include "engine/platform/user_settings.h"
#include "engine/widgets/text_field.h"
#include "host/native_callbacks.h"
#include "net/opcodes.h"
#include "tests/client_harness.h"
#include "tests/entry_messages.h"
#include "ui/popup_ids.h"

namespace {

using harness::ClientHarness;
using harness::ScriptedAccount;
using ::testing::IsEmpty;

// Launches the client and lets the version check pass with nothing saved: the login screen.
void reachLoginScreen(ClientHarness& client) {
    ASSERT_TRUE(client.advanceUntilSent(OP_CS_VERSION_CHECK)) << client.describe();
    client.send(entry_messages::versionCheck(0));
    // The scene id and the form are waited for together, because the id alone does not show that
    // the form is up. The pointer is tested before isVisible(), so a popup that does not exist yet
    // just keeps the wait going.
    ASSERT_TRUE(client.advanceUntil([&] {
        return client.main().m_CurSceneId == kSceneLogin && client.popup(popup::kLogIn) &&
               client.popup(popup::kLogIn)->isVisible();
    })) << client.describe();
}

// Dereferences the popup without a test, so reachLoginScreen must have succeeded first. An ASSERT
// in a helper leaves the helper alone, which is why callers wrap both in ASSERT_NO_FATAL_FAILURE.
void fillForm(ClientHarness& client, const std::string& id, const std::string& password) {
    const engine::Node& form = *client.popup(popup::kLogIn);
    ASSERT_TRUE(client.type(form, "edit_ID", id)) << client.describe();
    ASSERT_TRUE(client.type(form, "edit_PWD", password)) << client.describe();
}

// A missing field gives a marker text instead of "", so a test that expects an emptied field
// cannot pass because the field is gone.
std::string fieldText(ClientHarness& client, const char* field) {
    auto text = client.popup(popup::kLogIn)->findAs<engine::ui::TextField>(field);
    return text ? text->getString() : "(no field)";
}

TEST(LoginE2E, FormLogonSavesTheLoginAndLogsOn) {
    ScriptedAccount account;
    account.id = "player07";
    account.password = "pw9zq4";
    ClientHarness client;
    harness::serveLogon(client, account);
    ASSERT_NO_FATAL_FAILURE(reachLoginScreen(client));

    ASSERT_NO_FATAL_FAILURE(fillForm(client, account.id, account.password));
    ASSERT_TRUE(client.tapInPopup(popup::kLogIn, "login")) << client.describe();
    // The logged-on flag is waited for separately from the scene: the channel screen may open some
    // steps later and has its own wait below.
    ASSERT_TRUE(client.advanceUntil([&] { return client.main().m_LoggedIn == 1; }))
        << client.describe();

    EXPECT_EQ(entry_messages::logonId(client.sent(OP_CS_LOGON).front()), account.id);
    EXPECT_TRUE(client.advanceUntil([&] { return client.main().m_CurSceneId == kSceneChannel; }));
    // A scene switch hides the form.
    EXPECT_FALSE(client.popup(popup::kLogIn)->isVisible());

    // The next launch finds the ID in the settings and the password in protected storage.
    engine::UserSettings::instance().reloadForTesting();
    EXPECT_EQ(engine::UserSettings::instance().getStringForKey("PeloraUserID"), account.id);
    // hasKey rather than a comparison with "": an entry holding an empty password would also be
    // wrong here. The same key name is used in both stores, so the two checks tell them apart.
    EXPECT_FALSE(engine::UserSettings::instance().hasKey("PeloraUserPWD"));
    EXPECT_EQ(engine::SecureStore::instance().load("PeloraUserPWD"), account.password);

    EXPECT_THAT(client.whereInTheClear(account.password), IsEmpty());
}

// Without protected storage the password cannot be kept, but the logon still uses what was
// typed, and the password does not fall back to the settings file.
TEST(LoginE2E, FormLogonWorksWithoutProtectedStorage) {
    ScriptedAccount account;
    account.id = "player07";
    account.password = "pw9zq4";
    ClientHarness client;
    harness::serveLogon(client, account);
    ASSERT_NO_FATAL_FAILURE(reachLoginScreen(client));
    // Switched off once the login screen is up but before the press, because the press is what
    // saves the login.
    engine::SecureStore::instance().setBackendForTesting(engine::SecureBackend::None);

    ASSERT_NO_FATAL_FAILURE(fillForm(client, account.id, account.password));
    ASSERT_TRUE(client.tapInPopup(popup::kLogIn, "login")) << client.describe();
    ASSERT_TRUE(client.advanceUntil([&] { return client.main().m_LoggedIn == 1; }))
        << client.describe();
    // The ID does not depend on protected storage, so it is still remembered.
    EXPECT_EQ(engine::UserSettings::instance().getStringForKey("PeloraUserID"), account.id);
    EXPECT_THAT(client.whereInTheClear(account.password), IsEmpty());
}

TEST(LoginE2E, PressingLoginTwiceQuicklySendsOneLogon) {
    ClientHarness client;
    // No logon is served here, so no answer can arrive and unlock input between the two presses.
    ASSERT_NO_FATAL_FAILURE(reachLoginScreen(client));
    ASSERT_NO_FATAL_FAILURE(fillForm(client, "player07", "pw9zq4"));

    const engine::Node& form = *client.popup(popup::kLogIn);
    // No advance() runs between the two taps, so the lock has to be taken inside the first press
    // itself. A lock taken on a later step would let the second tap through.
    EXPECT_TRUE(client.tap(form, "login"));
    EXPECT_FALSE(client.tap(form, "login")) << "input is locked by the first press";
    ASSERT_TRUE(client.advanceUntilSent(OP_CS_LOGON));
    // Runs on for a while after the first logon, so that a delayed second one would still be
    // counted.
    client.advance(20);
    EXPECT_EQ(client.sendAttempts(OP_CS_LOGON), 1u);
}

struct EmptyFieldCase {
    const char* id;
    const char* password;
};

TEST(LoginE2E, AnEmptyFieldIgnoresThePress) {
    // A fresh client for each case keeps text typed in one case out of the field that the next
    // case needs empty.
    for (const EmptyFieldCase& c :
         {EmptyFieldCase{"player07", ""}, EmptyFieldCase{"", "pw9zq4"}, EmptyFieldCase{"", ""}}) {
        SCOPED_TRACE(std::string(c.id) + "/" + c.password);
        ClientHarness client;
        ASSERT_NO_FATAL_FAILURE(reachLoginScreen(client));
        const engine::Node& form = *client.popup(popup::kLogIn);
        // An empty string in the table means the field is left untouched: its first character is
        // the terminator, so the test is false.
        if (*c.id) {
            ASSERT_TRUE(client.type(form, "edit_ID", c.id));
        }
        if (*c.password) {
            ASSERT_TRUE(client.type(form, "edit_PWD", c.password));
        }
        // The tap itself is delivered; it is the handler that declines to log on. The missing user
        // ID below shows that the empty-field test comes before the saving.
        EXPECT_TRUE(client.tap(form, "login"));
        client.advance(20);
        EXPECT_EQ(client.sendAttempts(OP_CS_LOGON), 0u);
        EXPECT_FALSE(client.messageBox());
        EXPECT_FALSE(engine::UserSettings::instance().hasKey("PeloraUserID"));
        // Input was never locked: the form still answers.
        EXPECT_TRUE(client.tap(form, "login"));
    }
}

TEST(LoginE2E, AFailedLogonKeepsTheFormAndTheTypedPasswordStaysSaved) {
    ScriptedAccount account;
    account.id = "player07";
    account.password = "rightpw1";
    ClientHarness client;
    harness::serveLogon(client, account);
    ASSERT_NO_FATAL_FAILURE(reachLoginScreen(client));

    // The ID matches the served account and the password does not, so the refusal is down to the
    // password alone.
    ASSERT_NO_FATAL_FAILURE(fillForm(client, account.id, "wrongpw1"));
    ASSERT_TRUE(client.tapInPopup(popup::kLogIn, "login"));
    ASSERT_TRUE(client.advanceUntil([&] { return client.messageBox().has_value(); }))
        << client.describe();
    EXPECT_EQ(client.main().m_LoggedIn, 0);

    EXPECT_EQ(fieldText(client, "edit_ID"), account.id);
    EXPECT_EQ(fieldText(client, "edit_PWD"), "wrongpw1");
    // The password is saved on the press, before the answer is known, and a refusal does not take
    // it back.
    EXPECT_EQ(engine::SecureStore::instance().load("PeloraUserPWD"), "wrongpw1");

    // Showing the form again empties it.
    client.main().setVisible_UI(popup::kLogIn, true);
    EXPECT_EQ(fieldText(client, "edit_ID"), "");
    EXPECT_EQ(fieldText(client, "edit_PWD"), "");
}

TEST(LoginE2E, TheWebDialogsCredentialsLogOn) {
    ScriptedAccount account;
    account.id = "webplayer";
    account.password = "webpw77";
    ClientHarness client;
    harness::serveLogon(client, account);
    ASSERT_NO_FATAL_FAILURE(reachLoginScreen(client));

    // The host's web dialog calls in from a thread of its own.
    std::thread host([&] { cppSendLoginInfo(account.id.c_str(), account.password.c_str()); });
    // Joined before the client advances: the call has then returned, and the logon must come from
    // what it left for the client's own steps to pick up.
    host.join();
    ASSERT_TRUE(client.advanceUntil([&] { return client.main().m_LoggedIn == 1; }))
        << client.describe();
    EXPECT_EQ(entry_messages::logonId(client.sent(OP_CS_LOGON).front()), account.id);
    // Credentials from the dialog are kept just like typed ones: the ID in the settings, the
    // password in protected storage.
    EXPECT_EQ(engine::UserSettings::instance().getStringForKey("PeloraUserID"), account.id);
    EXPECT_EQ(engine::SecureStore::instance().load("PeloraUserPWD"), account.password);
    EXPECT_THAT(client.whereInTheClear(account.password), IsEmpty());
}

// screenBuilt tells the two cases apart: without its own layout the login scene is not made at
// all, while without the dialog's layout the scene exists and just the form is missing.
struct MissingLayoutCase {
    const char* file;
    bool screenBuilt;
};

// A layout that is not there fails the screen or the dialog that needs it, and nothing else.
TEST(LoginE2E, AMissingLayoutFailsOnlyWhatNeedsIt) {
    for (const MissingLayoutCase& c : {MissingLayoutCase{"LogIn/Layer_LogIn.csb", false},
                                       MissingLayoutCase{"UI/LogIn/Node_LogIn.csb", true}}) {
        SCOPED_TRACE(c.file);
        // Declared before the client so that it is destroyed after it; the client's resource roots
        // come from this object.
        harness::ResourcesWithout resources(c.file);
        harness::ClientOptions options;
        options.resourceRoots = resources.roots();
        ClientHarness client(options);
        ASSERT_TRUE(client.advanceUntilSent(OP_CS_VERSION_CHECK)) << client.describe();
        client.send(entry_messages::versionCheck(0));
        // reachLoginScreen cannot be used, as it waits for a form that neither case gets. The id
        // changes even when the scene cannot be built, so a few more steps follow before the scene
        // is examined.
        ASSERT_TRUE(client.advanceUntil([&] { return client.main().m_CurSceneId == kSceneLogin; }))
            << client.describe();
        client.advance(2);
        EXPECT_EQ(client.main().GetCurrentScene() != nullptr, c.screenBuilt);
        EXPECT_FALSE(client.popup(popup::kLogIn));
    }
}

TEST(LoginE2E, JoinOpensTheSignUpDialogAndSocialLoginIsNotOffered) {
    ClientHarness client;
    ASSERT_NO_FATAL_FAILURE(reachLoginScreen(client));
    const engine::Node& form = *client.popup(popup::kLogIn);
    // A false result means the button could not be pressed.
    EXPECT_FALSE(client.tap(form, "login_google"));
    EXPECT_FALSE(client.tap(form, "login_facebook"));

    ASSERT_TRUE(client.tap(form, "join"));
    ASSERT_TRUE(client.popup(popup::kMemberJoin)) << client.describe();
    EXPECT_TRUE(client.popup(popup::kMemberJoin)->isVisible());
}

}  // namespace
