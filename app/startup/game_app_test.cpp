// Launch, background and foreground of the application, under the headless director.

#include "app/startup/game_app.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/edition.h"
#include "app/game_main.h"
#include "app/scene_factory.h"
#include "app/scene_ids.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/platform/audio.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/test_temp_dir.h"
#include "engine/platform/user_settings.h"
#include "host/desktop_host.h"
#include "host/host_bridge.h"
#include "net/network_manager.h"
#include "net/opcodes.h"
#include "tests/harness/scripted_peer.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The edition settings and the scripted peer share this key, so the peer can read what the client
// sends.
const ScramblerKey kKey{0x0101, 0x7777, 0x2468};

// Counts constructions through a reference to the test's own counter, so a second build of the
// loading screen shows up even after the probe is gone.
class LoadingProbe : public CUI_Base {
public:
    explicit LoadingProbe(int& built) { ++built; }
};

// The launch works on process-wide singletons, so the fixture resets several of them both before
// and after a test to keep one test's scenes, search paths and network manager out of the next.
// DISPLAY is put back as well, because a test changes it.
class GameAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::instance().resetForTesting();
        engine::FileUtils::instance().resetForTesting();
        host::HostBridge::instance().clear();
        CNetworkManager::Release();
        clearScenesForTesting();
        desktop_.install();
        // The value is copied because a later setenv may invalidate the pointer getenv returned.
        // An empty optional records that the variable was unset, so TearDown removes it instead of
        // setting it to an empty string.
        const char* display = std::getenv("DISPLAY");
        if (display) {
            savedDisplay_ = display;
        }
    }

    void TearDown() override {
        engine::Director::instance().resetForTesting();
        CNetworkManager::Release();
        clearScenesForTesting();
        engine::FileUtils::instance().resetForTesting();
        desktop_.uninstall();
        if (savedDisplay_) {
            ::setenv("DISPLAY", savedDisplay_->c_str(), 1);
        } else {
            ::unsetenv("DISPLAY");
        }
    }

    // Sets what the launch reads from edition::current(). The id and search path vary between
    // tests; the test that connects passes the peer's port itself rather than using port 9.
    void useEdition(int id, std::string searchPath) {
        EditionSettings settings;
        settings.edition = id;
        settings.searchPath = std::move(searchPath);
        settings.host = "127.0.0.1";
        settings.port = "9";
        settings.scrambler = kKey;
        edition::setCurrent(settings);
    }

    host::DesktopHost desktop_;
    std::optional<std::string> savedDisplay_;
    // A launch with a window opens the mixer: on SDL's dummy device, whatever sound card the
    // machine has (ALSA leaks when it finds none). SDL asks the session bus for the mixer
    // thread's priority; with the tests' made-up display libdbus would try to start a bus for
    // that display (and leak), so the bus address names nothing.
    engine::ScopedEnv audioDriver_{"SDL_AUDIODRIVER", "dummy"};
    engine::ScopedEnv sessionBus_{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"};
};

TEST_F(GameAppTest, LaunchBuildsTheRootSceneAndShowsTheLoadingScreenAtOnce) {
    useEdition(4, "Marovia");
    int loadingBuilt = 0;
    // Registered before the launch, which also registers the built-in scenes; the count of 1 below
    // shows that this factory was still the one used.
    registerScene(kSceneLoading, [&] { return std::make_shared<LoadingProbe>(loadingBuilt); });

    CGameApp app(CGameApp::Options{.hostSuppliesView = false, .headless = true});
    EXPECT_TRUE(app.applicationDidFinishLaunching());

    engine::Director& director = engine::Director::instance();
    ASSERT_NE(app.rootScene(), nullptr);
    EXPECT_EQ(director.runningScene(), app.rootScene());
    ASSERT_EQ(app.rootScene()->getChildrenCount(), 1u);
    ASSERT_NE(g_GameMain, nullptr);
    EXPECT_EQ(app.rootScene()->getChildren()[0].get(), static_cast<engine::Node*>(g_GameMain));
    // The switch to the loading screen is immediate, not left for the first frame.
    EXPECT_EQ(g_GameMain->m_CurSceneId, kSceneLoading);
    // Nothing pending while the current id is already set means the change is complete, not
    // queued.
    EXPECT_EQ(g_GameMain->m_PendingSceneId, 0);
    EXPECT_EQ(loadingBuilt, 1);
    EXPECT_NE(g_GameMain->GetCurrentScene(), nullptr);

    EXPECT_EQ(director.getDesignResolution().width, 1280);
    EXPECT_EQ(director.getDesignResolution().height, 720);
    EXPECT_EQ(director.getResolutionPolicy(), engine::ResolutionPolicy::SHOW_ALL);
    EXPECT_FLOAT_EQ(director.getAnimationInterval(), 1.0f / 60.0f);
    EXPECT_EQ(director.getFrameSize().width, 1280);
    EXPECT_EQ(director.getFrameSize().height, 720);
    EXPECT_THAT(engine::FileUtils::instance().getSearchPaths(), ElementsAre("Marovia"));

    director.advance(1.0f / 60.0f);
    EXPECT_EQ(loadingBuilt, 1);
}

// The player's switches from the last run, read back at launch; the spoken voices (the loading
// screen's voice lists) answer to the voice switch, every other effect to the sound switch.
TEST_F(GameAppTest, LaunchAppliesTheStoredSoundSwitches) {
    useEdition(4, "");
    engine::TestTempDir userDir;
    engine::FileUtils::instance().setWritablePathForTesting(userDir.path());
    engine::UserSettings& settings = engine::UserSettings::instance();
    // Reloading after the path change makes the settings come from the temporary directory rather
    // than from values already in memory.
    settings.reloadForTesting();
    settings.setBoolForKey("Music", false);
    settings.setBoolForKey("Voice", false);
    ASSERT_TRUE(settings.flush());
    // Reads back the file that flush wrote, so the launch sees stored values and not the ones set
    // in memory above.
    settings.reloadForTesting();
    engine::Audio& audio = engine::Audio::instance();
    audio.clearForTesting();

    CGameApp app(CGameApp::Options{.headless = true});
    app.applicationDidFinishLaunching();
    EXPECT_FALSE(audio.isMusicEnabled());
    EXPECT_FALSE(audio.isVoicesEnabled());
    EXPECT_TRUE(audio.isEffectsEnabled()) << "never stored: on";
    EXPECT_FALSE(audio.hasOutput()) << "headless: nothing to hear";
    // One name from the men's list and one from the women's, since the launch joins the two. A
    // headless run still records its calls, which is how muting can be checked without an output.
    for (const char* voice : {"Sound/man/m_call.wav", "Sound/woman/Blindup.wav"}) {
        audio.playEffect(voice);
        EXPECT_TRUE(audio.calls().back().muted) << voice;
    }
    audio.playEffect("Sound/Bet.wav");
    EXPECT_FALSE(audio.calls().back().muted);

    // The fixture has no reset step for Audio or UserSettings, so the test clears both itself.
    audio.clearForTesting();
    settings.reloadForTesting();
}

TEST_F(GameAppTest, AnEditionWithoutADirectoryAddsNoSearchPath) {
    for (int id : {2, 3}) {
        // Search paths are kept in a singleton, so a reset per pass keeps the first id from
        // affecting the second.
        engine::FileUtils::instance().resetForTesting();
        useEdition(id, "");
        CGameApp app;
        app.applicationDidFinishLaunching();
        EXPECT_THAT(engine::FileUtils::instance().getSearchPaths(), IsEmpty()) << id;
        engine::Director::instance().resetForTesting();
    }
}

TEST_F(GameAppTest, TheViewIsMadeOnlyWhenTheHostHasNone) {
    useEdition(4, "");
    // frameWidth tells who set the frame: the loop presets 1920, so 1920 afterwards means the
    // launch left the host's size alone and 1280 means it set its own.
    struct Case {
        const char* what;
        CGameApp::Options options;
        const char* display;
        bool window;
        float frameWidth;
    };
    const Case cases[] = {
        {"phone: the host's view stays", {.hostSuppliesView = true}, ":0", false, 1920},
        {"desktop with a display", {}, ":0", true, 1280},
        {"desktop without a display", {}, nullptr, false, 1280},
        {"asked to run headless", {.headless = true}, ":0", false, 1280},
    };
    for (const Case& c : cases) {
        engine::Director::instance().resetForTesting();
        engine::Director::instance().setFrameSize(1920, 1080);
        if (c.display) {
            ::setenv("DISPLAY", c.display, 1);
        } else {
            ::unsetenv("DISPLAY");
        }
        // The application ends with the pass, and its destructor removes the mixer it opened;
        // without that, the case after the windowed one would still find an output.
        CGameApp app(c.options);
        app.applicationDidFinishLaunching();
        EXPECT_EQ(app.createdWindow(), c.window) << c.what;
        EXPECT_EQ(engine::Audio::instance().hasOutput(), c.window) << c.what << ": the mixer";
        EXPECT_EQ(engine::Director::instance().getFrameSize().width, c.frameWidth) << c.what;
        // The design resolution applies to whichever view there is.
        EXPECT_EQ(engine::Director::instance().getDesignResolution().width, 1280) << c.what;
    }
}

TEST_F(GameAppTest, LaunchWiresTheConnectCallbackToTheVersionCheck) {
    harness::ScriptedPeer peer(kKey);
    useEdition(4, "");
    CGameApp app;
    app.applicationDidFinishLaunching();

    // Connecting is the loading screen's job; here the manager connects on its own.
    CNetworkManager::GetInstance()->ConnectServer("127.0.0.1", std::to_string(peer.port()));
    // The packet arrives over a connection, so the test waits for the first one before looking.
    // ElementsAre then accepts exactly one packet, so anything extra received by that moment fails
    // the test.
    ASSERT_TRUE(peer.waitForPacketCount(1));
    std::vector<uint16_t> opcodes;
    for (const CPacket& packet : peer.received()) {
        opcodes.push_back(packet.opcode());
    }
    EXPECT_THAT(opcodes, ElementsAre(OP_CS_VERSION_CHECK));
}

TEST_F(GameAppTest, BackgroundStopsTheFramesAndForegroundResumesThem) {
    useEdition(4, "");
    CGameApp app;
    app.applicationDidFinishLaunching();
    // A logged-in client counts the ping down by the frame's elapsed time, which makes the
    // countdown a sign that updates run.
    g_GameMain->m_LoggedIn = 1;
    g_GameMain->m_PingCountdown = 3.0f;

    app.applicationDidEnterBackground();
    EXPECT_FALSE(engine::Director::instance().isAnimating());
    EXPECT_FALSE(desktop_.keepScreenOn());
    EXPECT_EQ(desktop_.calls().back().method, "setKeepScreenOff");
    // A one-second step would take 3.0 to 2.0 if updates ran; staying at 3.0 shows the pause. The
    // same step after the return gives 3.0 - 1.0 = 2.0, with the background second not made up.
    engine::Director::instance().advance(1.0f);
    EXPECT_FLOAT_EQ(g_GameMain->m_PingCountdown, 3.0f) << "no update while in the background";

    app.applicationWillEnterForeground();
    EXPECT_TRUE(engine::Director::instance().isAnimating());
    EXPECT_TRUE(desktop_.keepScreenOn());
    EXPECT_EQ(desktop_.calls().back().method, "setKeepScreenOn");
    engine::Director::instance().advance(1.0f);
    EXPECT_FLOAT_EQ(g_GameMain->m_PingCountdown, 2.0f) << "the timer resumes where it was";
}

// The attributes come from a static method, so this needs neither the fixture nor an application
// object.
TEST(GameAppAttrs, AsksForEightBitColourDepth24AndStencil8) {
    const GLContextAttrs attrs = CGameApp::initGLContextAttrs();
    EXPECT_EQ(attrs.redBits, 8);
    EXPECT_EQ(attrs.greenBits, 8);
    EXPECT_EQ(attrs.blueBits, 8);
    EXPECT_EQ(attrs.alphaBits, 8);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);
}

}  // namespace
