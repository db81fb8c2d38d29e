// The loading screen in the whole client: preload, connect, version check, automatic logon or
// the login screen, edition 1's phone certification.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "app/text/message_catalogue.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/widgets/web_view.h"
#include "net/network_manager.h"
#include "net/opcodes.h"
#include "scenes/entry/loading.h"
#include "scenes/entry/preload_lists.h"
#include "tests/client_harness.h"
#include "tests/entry_messages.h"
#include "ui/popup_ids.h"

namespace {

using harness::ClientHarness;
using harness::ClientOptions;
using ::testing::ElementsAreArray;

// The client version of the shipped edition (resources/editions.json).
constexpr int kEdition4ClientVersion = 36;

// Fills in both halves of a saved login and leaves the other options at their defaults, so a test
// can still change them, such as the edition. With both halves set, the client logs on without the
// login screen once the version check passes.
ClientOptions savedAccount(const std::string& id, const std::string& password) {
    ClientOptions options;
    options.savedId = id;
    options.savedPassword = password;
    return options;
}

// The order of the three loops matters: the launch test compares this list with the recorded calls
// element by element, so general sounds come first, then the man's voice, then the woman's. A
// missing, extra or swapped preload fails the comparison.
std::vector<std::string> expectedSoundPreloads() {
    std::vector<std::string> sounds;
    for (auto sound : preload::kGeneralSounds) sounds.emplace_back(sound);
    for (auto sound : preload::kManVoiceSounds) sounds.emplace_back(sound);
    for (auto sound : preload::kWomanVoiceSounds) sounds.emplace_back(sound);
    return sounds;
}

TEST(LoadingE2E, LaunchPreloadsThenConnectsAndSendsTheVersionCheck) {
    ClientHarness client;
    ASSERT_TRUE(client.advanceUntilSent(OP_CS_VERSION_CHECK)) << client.describe();

    // The version check is the first thing the client says.
    EXPECT_EQ(client.sent().front().opcode(), OP_CS_VERSION_CHECK);
    // Sending the version check does not change the scene; the client stays here until the reply
    // arrives.
    EXPECT_EQ(client.main().m_CurSceneId, kSceneLoading);

    // Other audio calls may be recorded as well, so only the preloads are picked out, in call
    // order.
    std::vector<std::string> preloaded;
    for (const engine::AudioCall& call : client.audioCalls()) {
        if (call.name == "preloadEffect") {
            preloaded.push_back(call.path);
        }
    }
    EXPECT_THAT(preloaded, ElementsAreArray(expectedSoundPreloads()));

    // Textures are looked up under the same path strings the preload list holds, so a picture
    // cached under a different key counts as missing.
    for (std::string_view picture : preload::kPictures) {
        EXPECT_TRUE(engine::TextureCache::instance().getTextureForKey(std::string(picture)))
            << picture;
    }
    for (std::string_view sheet : preload::kSheets) {
        EXPECT_TRUE(
            engine::SpriteFrameCache::instance().isSpriteFramesWithFileLoaded(std::string(sheet)))
            << sheet;
    }
    EXPECT_TRUE(client.main().m_UIManager) << "the popup manager comes with the connection";
}

TEST(LoadingE2E, TheLoadingAnimationRuns) {
    ClientHarness client;
    std::shared_ptr<engine::Node> animation = client.find("aniLoading");
    ASSERT_TRUE(animation) << client.describe();
    // The angle is read before any further frame runs. Ten frames later it must differ, which
    // shows that the timeline is playing and not just loaded.
    const float before = animation->getRotation();
    client.advance(10);
    EXPECT_NE(animation->getRotation(), before);
}

// The last picture's completion is what lets the client go on to connect. If it fails, there is no
// connection and no popup manager, and no message appears in their place.
TEST(LoadingE2E, AMissingLastPictureKeepsTheClientOnTheLoadingScreen) {
    // Declared before the client so that it is destroyed after it: the client reads from these
    // roots for its whole life.
    harness::ResourcesWithout resources(std::string(preload::kPictures.back()));
    ClientOptions options;
    options.resourceRoots = resources.roots();
    ClientHarness client(options);

    // Every picture has been handled once the texture loader is idle and its completions ran.
    engine::TextureCache::instance().waitForPendingLoads();
    // The completions run on the client's frames, so waiting for the loader alone would not be
    // enough to see a wrongly started connection.
    client.advance(30);
    // The expected result is a timeout, so this wait costs its full length on each good run. That
    // is why it is 100 ms and not the default 5 s.
    EXPECT_FALSE(client.peer().waitForClient(std::chrono::milliseconds(100)));
    EXPECT_FALSE(client.main().m_UIManager);
    EXPECT_EQ(client.main().m_CurSceneId, kSceneLoading);
}

// The counterpart of the test above: the path removed here must be a listed picture other than the
// last one, or the test shows nothing.
TEST(LoadingE2E, AMissingEarlierPictureIsIgnored) {
    harness::ResourcesWithout resources("Room/Holdem/dealer.png");
    ClientOptions options;
    options.resourceRoots = resources.roots();
    ClientHarness client(options);
    EXPECT_TRUE(client.advanceUntilSent(OP_CS_VERSION_CHECK)) << client.describe();
}

// One version reply: `required` is the number the server sends, and `passes` says whether a client
// of version 36 may go on. 0 and 36 pass, 37 does not.
struct VersionCase {
    const char* what;
    int required;
    bool passes;
};

TEST(LoadingE2E, VersionReplyAtOrBelowTheClientsVersionPassesAboveItAsksForAnUpdate) {
    const VersionCase cases[] = {
        {"older server requirement", 0, true},
        {"equal", kEdition4ClientVersion, true},
        {"one above", kEdition4ClientVersion + 1, false},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own client, since the refused one ends with the director stopped.
        ClientHarness client;
        ASSERT_TRUE(client.advanceUntilSent(OP_CS_VERSION_CHECK)) << client.describe();
        client.send(entry_messages::versionCheck(c.required));

        if (c.passes) {
            // Nothing saved: the login screen.
            EXPECT_TRUE(client.advanceUntil([&] {
                return client.main().m_CurSceneId == kSceneLogin;
            })) << client.describe();
            EXPECT_FALSE(client.messageBox());
            continue;
        }
        EXPECT_TRUE(client.advanceUntil([&] { return client.messageBox().has_value(); }))
            << client.describe();
        EXPECT_EQ(client.messageBox(), std::string(shownMessage(kMsgUpdateRequired)));
        // A few more frames give a wrong scene change or logon time to show before the checks
        // below.
        client.advance(5);
        EXPECT_EQ(client.main().m_CurSceneId, kSceneLoading);
        EXPECT_EQ(client.sendAttempts(OP_CS_LOGON), 0u);

        // OK opens the download page and ends the application.
        ASSERT_TRUE(client.tapInPopup(popup::kMessageBox, "ok")) << client.describe();
        client.advance(1);
        EXPECT_TRUE(engine::Director::instance().isEnded());
        // The result is gathered with |= so that later host calls cannot clear a match. The
        // arguments must be exactly this one address.
        bool opened = false;
        for (const host::HostCallRecord& call : client.hostCalls()) {
            opened |= call.method == "openDownloadPage" &&
                      call.args ==
                          std::vector<std::string>{"https://www.partner.example/marovia/download"};
        }
        EXPECT_TRUE(opened);
    }
}

TEST(LoadingE2E, SavedAccountLogsOnByItselfWithAProofThePeerAccepts) {
    harness::ScriptedAccount account;
    account.id = "player07";
    account.password = "s3cret7";
    ClientHarness client(savedAccount(account.id, account.password));
    // Set up before the version reply is sent, because the client starts its logon by itself as
    // soon as that reply passes.
    harness::serveLogon(client, account);

    ASSERT_TRUE(client.advanceUntilSent(OP_CS_VERSION_CHECK)) << client.describe();
    client.send(entry_messages::versionCheck(kEdition4ClientVersion));
    ASSERT_TRUE(client.advanceUntilSent(OP_CS_LOGON_PROOF)) << client.describe();

    // The id travels readably in the logon packet, while the password may not: the check further
    // down expects no place where it can be found in plain form.
    EXPECT_EQ(entry_messages::logonId(client.sent(OP_CS_LOGON).front()), account.id);
    ASSERT_TRUE(client.advanceUntil([&] { return client.main().m_LoggedIn == 1; }))
        << client.describe();
    EXPECT_TRUE(client.advanceUntil([&] { return client.main().m_CurSceneId == kSceneChannel; }))
        << client.describe();
    EXPECT_THAT(client.whereInTheClear(account.password), ::testing::IsEmpty());
    // The login screen never showed.
    EXPECT_FALSE(client.popup(popup::kLogIn) && client.popup(popup::kLogIn)->isVisible());
}

// An id without a password is not enough for the automatic logon, so the client falls back to the
// form and sends no logon.
TEST(LoadingE2E, OnlyTheIdSavedOpensTheLoginScreen) {
    ClientOptions options;
    options.savedId = "player07";
    ClientHarness client(options);
    ASSERT_TRUE(client.advanceUntilSent(OP_CS_VERSION_CHECK)) << client.describe();
    client.send(entry_messages::versionCheck(0));

    ASSERT_TRUE(client.advanceUntil([&] { return client.main().m_CurSceneId == kSceneLogin; }))
        << client.describe();
    client.advance(5);
    EXPECT_EQ(client.sendAttempts(OP_CS_LOGON), 0u);
    ASSERT_TRUE(client.popup(popup::kLogIn));
    EXPECT_TRUE(client.popup(popup::kLogIn)->isVisible());
}

TEST(LoadingE2E, MainUrlAfterTheVersionReplyChecksAgainAndLogsOnAgain) {
    ClientHarness client(savedAccount("player07", "s3cret7"));
    ASSERT_TRUE(client.advanceUntilSent(OP_CS_VERSION_CHECK)) << client.describe();
    client.send(entry_messages::versionCheck(0));
    ASSERT_TRUE(client.advanceUntilSent(OP_CS_LOGON)) << client.describe();

    client.send(entry_messages::mainUrl("https://cdn.example/main"));
    // The count is a total since launch: the first check is already in it, so 2 means one new
    // check after the address arrived. The logon count below works the same way.
    ASSERT_TRUE(client.advanceUntilSent(OP_CS_VERSION_CHECK, 2)) << client.describe();
    EXPECT_EQ(client.main().m_MainURL, "https://cdn.example/main");

    client.send(entry_messages::versionCheck(0));
    EXPECT_TRUE(client.advanceUntilSent(OP_CS_LOGON, 2)) << client.describe();
}

// The reply carries two bytes of value 0. Had the client read them as a version, 0 would have
// passed against 36 and opened the login screen, so staying on the loading screen shows the packet
// was dropped.
TEST(LoadingE2E, AShortVersionReplyIsDropped) {
    ClientHarness client;
    ASSERT_TRUE(client.advanceUntilSent(OP_CS_VERSION_CHECK)) << client.describe();
    CPacket shortReply(OP_SC_VERSION_CHECK);
    shortReply.append<uint16_t>(0);
    client.send(shortReply);
    client.advance(20);
    EXPECT_EQ(client.main().m_CurSceneId, kSceneLoading);
    EXPECT_FALSE(client.messageBox());

    // The stream goes on: a whole reply after it is handled.
    client.send(entry_messages::versionCheck(0));
    EXPECT_TRUE(client.advanceUntil([&] { return client.main().m_CurSceneId == kSceneLogin; }))
        << client.describe();
}

// Both cases open the page once through the host; `saved` decides what the scene looks like
// afterwards.
struct CertificationCase {
    const char* what;
    bool saved;
};

// Edition 1 certifies the phone on a web page instead of logging on.
TEST(LoadingE2E, EditionOneOpensThePhoneCertificationPage) {
    const std::string page = "https://www.tavrin.example/phone-certification";
    for (const CertificationCase& c :
         {CertificationCase{"saved login", true}, CertificationCase{"nothing saved", false}}) {
        SCOPED_TRACE(c.what);
        ClientOptions options = c.saved ? savedAccount("player07", "s3cret7") : ClientOptions{};
        options.edition = 1;
        ClientHarness client(options);
        ASSERT_TRUE(client.advanceUntilSent(OP_CS_VERSION_CHECK)) << client.describe();
        client.send(entry_messages::versionCheck(0));
        // No packet marks this step, so the wait watches the host calls instead.
        ASSERT_TRUE(client.advanceUntil([&] {
            for (const host::HostCallRecord& call : client.hostCalls()) {
                if (call.method == "openWebView") {
                    return true;
                }
            }
            return false;
        })) << client.describe();
        // Extra frames would expose a second page opening or a late logon, which the exact
        // comparison and the zero count below rule out.
        client.advance(5);

        std::vector<std::vector<std::string>> webViews;
        for (const host::HostCallRecord& call : client.hostCalls()) {
            if (call.method == "openWebView") {
                webViews.push_back(call.args);
            }
        }
        EXPECT_THAT(webViews, ElementsAreArray({std::vector<std::string>{page, "1280", "720"}}));
        EXPECT_EQ(client.sendAttempts(OP_CS_LOGON), 0u);
        EXPECT_EQ(client.main().m_CurSceneId, kSceneLoading);

        std::shared_ptr<engine::ui::WebView> inScene;
        for (const auto& child : client.main().GetCurrentScene()->getChildren()) {
            if (auto web = std::dynamic_pointer_cast<engine::ui::WebView>(child)) {
                inScene = web;
            }
        }
        // With a saved login the page is also a web view among the scene's children. With nothing
        // saved there is no such child, and the loading animation is hidden.
        if (c.saved) {
            ASSERT_TRUE(inScene);
            EXPECT_EQ(inScene->getURL(), page);
            EXPECT_TRUE(inScene->getScalesPageToFit());
        } else {
            EXPECT_FALSE(inScene);
            EXPECT_FALSE(client.find("aniLoading")->isVisible());
        }
    }
}

}  // namespace
