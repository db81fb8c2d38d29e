// The main controller under the headless director, one frame per advance(dt), talking to a
// real loopback peer.

#include "app/game_main.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/edition.h"
#include "app/scene_factory.h"
#include "app/scene_ids.h"
#include "app/startup/screen_registry.h"
#include "engine/base/log.h"
#include "engine/base/main_queue.h"
#include "engine/base/testing/log_capture.h"
#include "engine/core/director.h"
#include "engine/input/touch_testing.h"
#include "engine/platform/audio.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/secure_store.h"
#include "engine/platform/user_settings.h"
#include "engine/render/image.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "host/desktop_host.h"
#include "host/host_bridge.h"
#include "host/host_calls.h"
#include "host/native_callbacks.h"
#include "net/network_manager.h"
#include "net/opcodes.h"
#include "net/packet.h"
#include "tests/harness/scripted_peer.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The default step of frame(). Tests of countdowns pass their own steps instead, such as 1.0 or
// 0.5, so that the expected values come out in round numbers.
constexpr float kFrame = 1.0f / 60.0f;
// Both ends must hold the same key: SetUp() puts it into the edition settings and connect() gives
// it to the scripted peer.
const ScramblerKey kKey{0x1234, 0x4321, 0x0F0F};

// What the probe screens saw, shared by all of them.
struct ScreenJournal {
    // Tests read this with operator[], which adds a missing id with the count 0, so a screen that
    // was not built compares equal to 0.
    std::map<int, int> built;  // scene id -> screens constructed
    std::vector<std::string> events;
};

// A screen with one button "panel/button"; its init() fails when asked to.
class ProbeScreen : public CUI_Base {
public:
    ProbeScreen(int id, ScreenJournal& journal, bool initSucceeds)
        : id_(id), journal_(journal), initSucceeds_(initSucceeds) {
        // Counted before init() runs, so a screen whose init() fails has still been counted as
        // built.
        ++journal_.built[id];
    }

    bool init() override {
        // The base init() runs even when a failure was asked for. Either failure returns before
        // any child is added, so no half-built panel is left behind.
        if (!CUI_Base::init() || !initSucceeds_) {
            return false;
        }
        auto panel = engine::Node::create();
        panel->setName("panel");
        auto button = engine::ui::Button::create();
        button->setName("button");
        // The button has no picture to take a size from, so the touch tests depend on this size
        // and position for an area to tap.
        button->setContentSize({100, 40});
        button->setPosition(640, 360);
        // The raw `this` is good for as long as the button lives no longer than the screen, which
        // holds it through the panel.
        button->addClickEventListener([this](engine::Node*) { ++taps; });
        panel->addChild(button);
        addChild(panel);
        return true;
    }

    void DispatchPacket(CPacket& packet) override {
        // Recorded before anything is read or requested. The numbers are plain decimals: scene 4
        // receiving opcode 9 gives "screen 4 got 9".
        journal_.events.push_back("screen " + std::to_string(id_) + " got " +
                                  std::to_string(packet.opcode()));
        if (switchTo != 0) {
            // The switch is only requested here. Calling changeScene() instead would replace the
            // screen while its own method is still running.
            g_GameMain->setNextScene(switchTo);
        }
        if (readsWhole) {
            // Reading byte by byte moves the packet's read position to the end whatever the
            // message holds, which leaves the controller nothing to read.
            while (packet.hasRemaining()) {
                packet.read<uint8_t>();
            }
        }
    }

    int id() const { return id_; }
    int taps = 0;
    bool readsWhole = false;
    int switchTo = 0;  // asks for this switch while handling a message

private:
    int id_;
    ScreenJournal& journal_;
    bool initSucceeds_;
};

using engine::testing::LogCapture;

// Builds a genuine PNG with every byte of every pixel set to 0x7F. Tests tell pictures apart by
// their dimensions, not by their colours.
std::vector<uint8_t> pngOf(int width, int height) {
    engine::Image image;
    image.width = width;
    image.height = height;
    // Four bytes a pixel, so a 2 by 2 picture takes 16. The cast comes first so that the product
    // is computed in size_t rather than int.
    image.pixels.assign(static_cast<size_t>(width) * height * 4, 0x7F);
    return engine::encodePng(image);
}

class GameMainTest : public ::testing::Test {
protected:
    // The engine and network are singletons that outlive a test, so each is brought back to a
    // known state before the controller is created. A fatal assertion in here makes googletest
    // skip the test body, while TearDown() still runs.
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time in separate
        // directories.
        userDir_ = std::filesystem::temp_directory_path() /
                   ("pelora-app-test-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short may have left a directory of the same name, so it is emptied
        // before use.
        std::filesystem::remove_all(userDir_);
        std::filesystem::create_directories(userDir_);

        engine::Director::instance().resetForTesting();
        engine::FileUtils::instance().resetForTesting();
        // Has to come before the settings are reloaded, so that the reload happens with the test's
        // own empty directory in place.
        engine::FileUtils::instance().setWritablePathForTesting(userDir_.string());
        engine::UserSettings::instance().reloadForTesting();
        engine::Audio::instance().clearForTesting();
        engine::TextureCache::instance().resetForTesting();
        engine::SpriteFrameCache::instance().resetForTesting();
        host::HostBridge::instance().clear();
        CNetworkManager::Release();

        EditionSettings settings;
        // Tests depend on these values: edition 4 for the room stakes, client version 36 for the
        // update boundary, and the download page for the event that opens it.
        settings.edition = 4;
        settings.host = "127.0.0.1";
        settings.port = "9";  // replaced by connect() with the peer's port
        settings.clientVersion = 36;
        settings.downloadPage = "https://download.example/pelora";
        settings.scrambler = kKey;
        edition::setCurrent(settings);

        clearScenesForTesting();
        // kSceneBigTwo is left out of the list, and the "nothing registered" case relies on that.
        for (int id : {kSceneLoading, kSceneLogin, kSceneChannel, kSceneLobby, kSceneHoldem}) {
            registerScene(id, [this, id] {
                // failingInit_ is looked up when the screen is built, not when it is registered,
                // so a test can still add an id after SetUp(). The lambda holds the fixture by
                // pointer, so the registrations must be cleared before the fixture goes away.
                return std::make_shared<ProbeScreen>(id, journal_, !failingInit_.count(id));
            });
        }
        // The real dialogs, as the launch registers them.
        registerBuiltinPopups();

        // Creating the scene also sets g_GameMain, which is read just below. The screens are
        // registered by now, so the first switch can find them.
        root_ = CGameMain::createScene();
        ASSERT_NE(root_, nullptr);
        main_ = g_GameMain;
        ASSERT_NE(main_, nullptr);
        engine::Director::instance().runWithScene(root_);
    }

    void TearDown() override {
        // The director lets go of the scene first and root_ follows, so the controller is given up
        // before the network manager it talks to is released.
        engine::Director::instance().resetForTesting();
        root_.reset();
        CNetworkManager::Release();
        host::HostBridge::instance().clear();
        clearScenesForTesting();
        // Work still queued for the main thread must not run in the next test, where the
        // controller it was meant for no longer exists.
        engine::MainQueue::instance().clear();
        std::filesystem::remove_all(userDir_);
    }

    // Connects the controller to a fresh scripted peer through its own ConnectServer.
    void connect() {
        // The peer comes first because its port is known only once it exists. The port then goes
        // into the edition settings, from which ConnectServer() takes its address.
        peer_ = std::make_unique<harness::ScriptedPeer>(kKey);
        EditionSettings settings = edition::current();
        settings.port = std::to_string(peer_->port());
        edition::setCurrent(settings);
        main_->ConnectServer();
        // A fatal assertion in a helper only returns from the helper. The calling test goes on,
        // already marked as failed.
        ASSERT_TRUE(peer_->waitForClient());
        // The connect callback sends the version check first.
        ASSERT_TRUE(peer_->waitForPacketCount(1));
        ASSERT_EQ(peer_->received()[0].opcode(), OP_CS_VERSION_CHECK);
        // Drops the version check from the count, so that tests see only the packets they caused
        // themselves.
        forgetSent();
    }

    void frame(float dt = kFrame) { engine::Director::instance().advance(dt); }

    // Null when there is no current screen. The pointer does not own the screen, so it must be
    // fetched again after a switch.
    ProbeScreen* screen() const { return dynamic_cast<ProbeScreen*>(main_->GetCurrentScene()); }

    // The packets the client sent since connect() or the last forgetSent(), in order.
    std::vector<CPacket> received() const {
        // The peer keeps everything since it started, and the forgotten packets are skipped here:
        // with 5 received and 3 forgotten, the last 2 are returned. The min() keeps the start
        // inside the list when fewer packets exist than were forgotten.
        const std::vector<CPacket> all = peer_->received();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(forgotten_, all.size())),
                all.end()};
    }

    std::vector<uint16_t> receivedOpcodes() const {
        std::vector<uint16_t> opcodes;
        for (const CPacket& packet : received()) {
            opcodes.push_back(packet.opcode());
        }
        return opcodes;
    }

    // Forgets what the client has sent so far.
    void forgetSent() { forgotten_ = peer_->received().size(); }

    // Packets received after the client has had time to send `count` of them.
    std::vector<CPacket> sent(size_t count) {
        // The result of the wait is ignored. On a timeout the caller gets what has arrived,
        // possibly too few packets, and more than `count` are returned if they are there, so
        // callers assert the size before indexing.
        peer_->waitForPacketCount(forgotten_ + count);
        return received();
    }

    // Waits for `count` packets in flight, then forgets them.
    void settle(size_t count) {
        // The peer counts from its own start, so the forgotten packets are added: with 3
        // forgotten, waiting for 1 more means waiting for a total of 4.
        ASSERT_TRUE(peer_->waitForPacketCount(forgotten_ + count));
        forgetSent();
    }

    // Besides counting, this serves as the quiet period after which a test can claim that nothing
    // more was sent.
    size_t pingsSent() {
        // Pings are sent asynchronously; a short quiet period settles the count.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        size_t pings = 0;
        for (uint16_t opcode : receivedOpcodes()) {
            // The comparison adds 1 for a ping and 0 for any other opcode.
            pings += opcode == OP_CS_PING;
        }
        return pings;
    }

    std::filesystem::path userDir_;
    ScreenJournal journal_;
    // Ids whose screens fail in init(). Insert an id before switching to it.
    std::set<int> failingInit_;
    std::shared_ptr<engine::Scene> root_;
    // Not owned: the controller is a child of root_ and is gone once root_ is released in
    // TearDown().
    CGameMain* main_ = nullptr;
    std::unique_ptr<harness::ScriptedPeer> peer_;
    size_t forgotten_ = 0;  // packets received before the last forgetSent()
};

// ---- construction -----------------------------------------------------------------------------

TEST_F(GameMainTest, StartsWithTheInitialValuesOthersRelyOn) {
    EXPECT_EQ(main_->m_EditionId, PELORA_EDITION);
    EXPECT_EQ(main_->m_GameKind, 6);
    EXPECT_EQ(main_->m_Channel, 0);
    EXPECT_THAT(main_->m_Flags, ElementsAre(0, 0, 1, 1, 1, 1, 1, 1));
    EXPECT_EQ(main_->My_Infomation.gender, 'M');
    EXPECT_EQ(main_->My_Infomation.avatarKind, 255);
    EXPECT_EQ(main_->My_Infomation.avatarIndex, 1);
    EXPECT_EQ(main_->m_CurSceneId, 0);
    // No screen exists until the first switch, so code that runs before it has to cope with a null
    // current scene.
    EXPECT_EQ(main_->GetCurrentScene(), nullptr);
    EXPECT_EQ(root_->getChildrenCount(), 1u);
    EXPECT_EQ(root_->getChildren()[0].get(), static_cast<engine::Node*>(main_));
    // Without the scheduled update, a frame would not reach the controller, and pending switches,
    // pings and notices would all stand still.
    EXPECT_TRUE(main_->isUpdateScheduled());
}

// ---- scene switching --------------------------------------------------------------------------

TEST_F(GameMainTest, TheLaterRequestOfAFrameWinsAndOnlyOneSwitchHappens) {
    main_->setNextScene(kSceneChannel);
    // Overwrites the pending id before any frame has acted on it, so the channel screen is not
    // even constructed, as its build count of 0 shows.
    main_->setNextScene(kSceneLobby);
    frame();

    EXPECT_EQ(main_->m_CurSceneId, kSceneLobby);
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->id(), kSceneLobby);
    EXPECT_EQ(journal_.built[kSceneChannel], 0);
    EXPECT_EQ(journal_.built[kSceneLobby], 1);
    // Zero stands for no pending switch. Were the id left in place, the second frame below would
    // build the lobby again.
    EXPECT_EQ(main_->m_PendingSceneId, 0);
    // The first switch makes the previous id the new one.
    EXPECT_EQ(main_->m_PrevSceneId, kSceneLobby);

    frame();
    EXPECT_EQ(journal_.built[kSceneLobby], 1);
}

// changeScene() acts at once, without waiting for a frame. Channel, lobby, lobby therefore builds
// the lobby twice and leaves the lobby as both the previous and the current id.
TEST_F(GameMainTest, SwitchingToTheCurrentIdRebuildsTheScreen) {
    main_->changeScene(kSceneChannel);
    // A weak pointer watches the screen without keeping it alive. A shared one would make the
    // check for its release fail.
    std::weak_ptr<engine::Node> first = main_->GetCurrentScene()->shared_from_this();
    main_->changeScene(kSceneLobby);
    main_->changeScene(kSceneLobby);

    EXPECT_TRUE(first.expired()) << "the replaced screen is released";
    EXPECT_EQ(journal_.built[kSceneLobby], 2);
    EXPECT_EQ(main_->m_PrevSceneId, kSceneLobby);
    EXPECT_EQ(main_->getChildrenCount(), 1u) << "only the new screen is a child";
}

TEST_F(GameMainTest, AnUnknownIdOnlyPingsAndChangesNothing) {
    connect();
    main_->changeScene(kSceneChannel);
    CUI_Base* channel = main_->GetCurrentScene();
    // Takes the ping of the switch to the channel out of the count, leaving only those of the
    // unknown ids.
    settle(1);

    // Ids the controller does not know leave the current screen alone. This differs from a known
    // id with no registered screen, such as kSceneBigTwo, which does replace the current one.
    const std::vector<int> unknownIds = {0, -1, 5, 9, 14, 1000};
    for (int id : unknownIds) {
        main_->changeScene(id);
        EXPECT_EQ(main_->m_CurSceneId, kSceneChannel) << id;
        EXPECT_EQ(main_->GetCurrentScene(), channel) << id;
    }
    // Connected: every switch, known or not, sends one ping first.
    EXPECT_EQ(sent(unknownIds.size()).size(), unknownIds.size());
    // Counts again after a quiet period: six ids gave six packets, all of them pings, with none
    // arriving late.
    EXPECT_EQ(pingsSent(), unknownIds.size());
}

// A known id takes effect even if its screen cannot be built: the ids move on, the old screen is
// removed and the current scene is null.
TEST_F(GameMainTest, WithoutABuildableScreenThereIsNoCurrentScene) {
    failingInit_.insert(kSceneLobby);
    struct Case {
        const char* what;
        int id;
    };
    const Case cases[] = {{"init fails", kSceneLobby}, {"nothing registered", kSceneBigTwo}};
    for (const Case& c : cases) {
        // Each case starts from a working screen, so there is something to remove and the previous
        // id has a definite value.
        main_->changeScene(kSceneChannel);
        main_->changeScene(c.id);
        EXPECT_EQ(main_->m_CurSceneId, c.id) << c.what;
        EXPECT_EQ(main_->m_PrevSceneId, kSceneChannel) << c.what;
        EXPECT_EQ(main_->GetCurrentScene(), nullptr) << c.what;
        EXPECT_EQ(main_->getChildrenCount(), 0u) << c.what;
    }
}

TEST_F(GameMainTest, AScreenAskingForASwitchSurvivesItsOwnHandler) {
    // The screen asks for the switch while handling a message; the switch waits for the next
    // frame, so the handler never runs on a destroyed screen.
    main_->changeScene(kSceneLobby);
    screen()->switchTo = kSceneChannel;
    CPacket packet(OP_SC_CHAT);
    main_->DispatchPacket(packet);
    // The handler has returned, yet the lobby is still current. Only the following frame carries
    // out the request.
    EXPECT_EQ(main_->m_CurSceneId, kSceneLobby);
    frame();
    EXPECT_EQ(main_->m_CurSceneId, kSceneChannel);
    EXPECT_THAT(journal_.events, ElementsAre("screen 4 got 9"));
}

// Chat is also in the controller's global route table, so both the screen and the controller get a
// chance to read this message. A screen that reads it all leaves the controller none of it.
TEST_F(GameMainTest, TheScreenAndTheControllerShareOneReadPosition) {
    main_->changeScene(kSceneLobby);
    screen()->readsWhole = true;
    CPacket packet(OP_SC_CHAT);
    packet.append<uint8_t>(4);
    packet << std::string("hello");
    main_->DispatchPacket(packet);
    EXPECT_FALSE(packet.hasRemaining());
    EXPECT_EQ(packet.readPos(), packet.writePos()) << "nothing was rewound for a second reader";
}

// ---- timers -----------------------------------------------------------------------------------

TEST_F(GameMainTest, PingsEveryFiveSecondsOnlyAfterLogon) {
    connect();
    // Three seconds pass without moving the countdown. It still stands at 0 at logon, which is why
    // the first ping follows on the very next frame.
    for (int i = 0; i < 3; ++i) {
        frame(1.0f);
    }
    EXPECT_EQ(pingsSent(), 0u) << "no ping before logon";

    main_->m_LoggedIn = 1;
    frame(1.0f);  // countdown 0 - 1 < 0: the first ping goes at once
    EXPECT_EQ(pingsSent(), 1u);
    for (int i = 0; i < 5; ++i) {
        frame(1.0f);  // 5 -> 0: not below 0 yet
    }
    EXPECT_EQ(pingsSent(), 1u);
    // The sixth second takes the countdown from 0 to -1, which is below 0, so the second ping goes
    // out. With steps of one second, pings are thus six frames apart.
    frame(1.0f);
    EXPECT_EQ(pingsSent(), 2u);
}

// The clock runs while the value is not below zero. From 0.0 a half-second frame still takes it to
// -0.5, and from then on it stays where it is, as the -1.0 case shows.
TEST_F(GameMainTest, PremiumClockCountsDownOnlyForALoggedInPremiumMember) {
    struct Case {
        const char* what;
        uint8_t loggedIn;
        int32_t level;
        double value;
        double expected;
    };
    const Case cases[] = {
        {"premium member", 1, 1, 10.0, 9.5},   {"ordinary member", 1, 0, 10.0, 10.0},
        {"premium run out", 1, 2, -1.0, -1.0}, {"at zero still counts", 1, 1, 0.0, -0.5},
        {"not logged in", 0, 1, 10.0, 10.0},
    };
    for (const Case& c : cases) {
        main_->m_LoggedIn = c.loggedIn;
        main_->My_Infomation.premiumLevel = c.level;
        main_->My_Infomation.premiumValue = c.value;
        // Half a second has an exact binary form, so 10.0 becomes exactly 9.5.
        frame(0.5f);
        EXPECT_DOUBLE_EQ(main_->My_Infomation.premiumValue, c.expected) << c.what;
    }
}

// ---- disconnect notices -----------------------------------------------------------------------

TEST_F(GameMainTest, QueuedDisconnectCodesShowOneNoticePerFrame) {
    LogCapture log;
    // Codes arrive from the network thread.
    std::thread network([this] {
        main_->AddErrorMessage(0);
        main_->AddErrorMessage(7);  // not a notice: dropped, but it takes its frame
        main_->AddErrorMessage(1);
    });
    // Joining first puts all three codes in the queue, in order, before any frame takes one.
    network.join();

    // The four frames take code 0, code 7, code 1 and then an empty queue, so the number of boxes
    // goes 1, 1, 2, 2.
    frame();
    EXPECT_EQ(log.matching("GameMessageBox").size(), 1u);
    frame();
    EXPECT_EQ(log.matching("GameMessageBox").size(), 1u);
    frame();
    const std::vector<std::string> boxes = log.matching("GameMessageBox");
    ASSERT_EQ(boxes.size(), 2u);
    // Codes 0 and 1 lead to the same box, so one expected text serves for both.
    for (const std::string& box : boxes) {
        // type 0, OK ends the application, no Cancel event
        EXPECT_EQ(box, "GameMessageBox(0, 2, 1) : Серверт нэвтрэх бүтэлгүйтлээ.");
    }
    frame();
    EXPECT_EQ(log.matching("GameMessageBox").size(), 2u);
}

TEST_F(GameMainTest, AFailedConnectReachesTheNoticeQueue) {
    LogCapture log;
    // A port nobody listens on: bind one and close it again.
    unsigned short port;
    {
        // The peer picks a port that is free on this machine. Leaving the block closes it, so the
        // connection attempt below finds no listener.
        harness::ScriptedPeer closed(kKey);
        port = closed.port();
    }
    EditionSettings settings = edition::current();
    settings.port = std::to_string(port);
    edition::setCurrent(settings);
    main_->ConnectServer();

    // The failure is reported from another thread at an unknown moment, and a frame is needed to
    // show it. The loop stops at the first box and gives up after 500 rounds, about a second of
    // sleeping.
    for (int i = 0; i < 500 && log.matching("GameMessageBox").empty(); ++i) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_THAT(log.matching("GameMessageBox"),
                ElementsAre("GameMessageBox(0, 2, 1) : Серверт нэвтрэх бүтэлгүйтлээ."));
}

// ---- sound, input, pictures -------------------------------------------------------------------

TEST_F(GameMainTest, OnlyTheEffectOffValueOneSilencesEffects) {
    struct Case {
        int32_t effectOff;
        bool plays;
    };
    // The value is compared with exactly 1 rather than tested for being non-zero, so 2 still
    // plays.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, true}}) {
        engine::Audio::instance().clearForTesting();
        main_->m_EffectOff = c.effectOff;
        main_->Sound_Play("Sound/Bet.wav");
        const std::vector<engine::AudioCall> calls = engine::Audio::instance().calls();
        if (c.plays) {
            ASSERT_EQ(calls.size(), 1u) << c.effectOff;
            EXPECT_EQ(calls[0].name, "playEffect");
            EXPECT_EQ(calls[0].path, "Sound/Bet.wav");
            EXPECT_FALSE(calls[0].loop);
            EXPECT_EQ(calls[0].pitch, 1.0f);
            EXPECT_EQ(calls[0].pan, 0.0f);
            EXPECT_EQ(calls[0].gain, 1.0f);
        } else {
            EXPECT_TRUE(calls.empty()) << c.effectOff;
        }
    }
}

TEST_F(GameMainTest, PauseEffectPausesThatEffect) {
    main_->Sound_Play("Sound/win_high.wav");
    // The id is taken from the recorded call, so the pause is checked against the effect that was
    // really started.
    const unsigned id = engine::Audio::instance().calls().back().id;
    main_->pauseEffect(id);
    EXPECT_TRUE(engine::Audio::instance().isEffectPaused(id));
}

TEST_F(GameMainTest, InputDisableReachesEveryScreenBelowTheController) {
    main_->changeScene(kSceneLobby);
    ProbeScreen* lobby = screen();
    ASSERT_TRUE(engine::testing::tap(*root_, "panel/button"));

    main_->SetInputEnable(false);
    EXPECT_FALSE(engine::testing::tap(*root_, "panel/button"));
    main_->SetInputEnable(true);
    EXPECT_TRUE(engine::testing::tap(*root_, "panel/button"));
    // The tap made while input was off is missing from the count: one tap before it and one after
    // it make two.
    EXPECT_EQ(lobby->taps, 2);
}

// The index is padded to at least two digits, so 1 becomes 01 while 123 stays as it is. PLIST
// marks a name that is looked up among the sprite frames rather than opened as a file.
TEST_F(GameMainTest, AvatarPicturesComeFromTheSpriteFrameCache) {
    auto view = engine::ui::ImageView::create();
    const std::pair<int, const char*> cases[] = {
        {1, "Common/Avatar2/Vedad_avatar_01.png"},
        {12, "Common/Avatar2/Vedad_avatar_12.png"},
        {123, "Common/Avatar2/Vedad_avatar_123.png"},
    };
    for (const auto& [index, name] : cases) {
        main_->SetAvatarImage(view.get(), index);
        EXPECT_EQ(view->getTextureName(), name);
        EXPECT_EQ(view->getTextureResType(), engine::ui::TextureResType::PLIST);
    }
}

TEST_F(GameMainTest, TheFiftyFirstPictureEvictsTheOldest) {
    auto& textures = engine::TextureCache::instance();
    auto& frames = engine::SpriteFrameCache::instance();
    // The own user id is kept outside the range used below, because the own picture follows other
    // rules and takes no slot in the ring.
    main_->My_Infomation.userId = 7;
    const std::vector<uint8_t> picture = pngOf(2, 2);

    // Ids above 2^31 still name the key they were cached under.
    const uint32_t firstId = 3000000000u;
    for (uint32_t i = 0; i < 51; ++i) {
        main_->createProfileSprite(firstId + i, static_cast<int32_t>(picture.size()),
                                   picture.data());
    }
    // Eviction has to clear both caches. A sprite frame left behind would go on offering the
    // picture under the evicted id.
    EXPECT_EQ(textures.getTextureForKey(std::to_string(firstId)), nullptr);
    EXPECT_EQ(frames.getSpriteFrameByName(std::to_string(firstId)), nullptr);
    for (uint32_t i = 1; i < 51; ++i) {
        EXPECT_NE(textures.getTextureForKey(std::to_string(firstId + i)), nullptr) << i;
        EXPECT_NE(frames.getSpriteFrameByName(std::to_string(firstId + i)), nullptr) << i;
    }
    // The ring has 50 slots. The first 50 pictures fill them and bring the cursor back to 0; the
    // 51st takes slot 0 and moves the cursor to 1.
    EXPECT_EQ(main_->m_ProfileRing.cursor(), 1);
    EXPECT_EQ(textures.textureCount(), 50u);
}

TEST_F(GameMainTest, OnlyTheOwnPictureIsEverReplaced) {
    auto& textures = engine::TextureCache::instance();
    main_->My_Infomation.userId = 7;
    const std::vector<uint8_t> small = pngOf(2, 2);
    const std::vector<uint8_t> large = pngOf(4, 3);

    main_->createProfileSprite(8, static_cast<int32_t>(small.size()), small.data());
    // For another user the first picture stays: the second call neither replaces it nor moves the
    // cursor.
    main_->createProfileSprite(8, static_cast<int32_t>(large.size()), large.data());
    EXPECT_EQ(textures.getTextureForKey("8")->width, 2) << "a cached picture is kept";
    EXPECT_EQ(main_->m_ProfileRing.cursor(), 1) << "and takes no second slot";

    main_->createProfileSprite(7, static_cast<int32_t>(small.size()), small.data());
    main_->createProfileSprite(7, static_cast<int32_t>(large.size()), large.data());
    // The own picture is stored under a fixed key instead of the user id, which is why looking up
    // "7" finds nothing.
    EXPECT_EQ(textures.getTextureForKey(CGameMain::kOwnProfileKey)->width, 4);
    auto frame =
        engine::SpriteFrameCache::instance().getSpriteFrameByName(CGameMain::kOwnProfileKey);
    ASSERT_NE(frame, nullptr);
    // The sprite frame has to be renewed together with the texture. An old frame would still cut 2
    // by 2 out of a picture that is now 4 by 3.
    EXPECT_EQ(frame->rect.width, 4);
    EXPECT_EQ(frame->rect.height, 3);
    EXPECT_EQ(textures.getTextureForKey("7"), nullptr);
    EXPECT_EQ(main_->m_ProfileRing.cursor(), 1) << "the own picture takes no slot";
}

TEST_F(GameMainTest, PictureBytesThatAreNotAPictureCacheNothing) {
    const std::vector<uint8_t> picture = pngOf(2, 2);
    // Half of the file keeps the beginning of a PNG but loses its end, so decoding has to fail on
    // the missing data.
    const std::vector<uint8_t> truncated(picture.begin(), picture.begin() + picture.size() / 2);
    main_->My_Infomation.userId = 7;
    main_->createProfileSprite(9, static_cast<int32_t>(truncated.size()), truncated.data());
    // The length is signed. Converted to size_t unchecked, -5 would become an enormous size, so it
    // has to be turned away before the bytes are touched.
    main_->createProfileSprite(10, -5, picture.data());
    main_->createProfileSprite(11, 0, picture.data());
    EXPECT_EQ(engine::TextureCache::instance().textureCount(), 0u);
    EXPECT_EQ(main_->m_ProfileRing.cursor(), 0);
}

// The edition's client version is 36, and the boundary itself counts: 36 still asks for an update
// and 37 does not.
TEST_F(GameMainTest, GameUpdateIsNeededUpToTheEditionsClientVersion) {
    EXPECT_TRUE(main_->IsNeedGameUpdate(35));
    EXPECT_TRUE(main_->IsNeedGameUpdate(36));
    EXPECT_FALSE(main_->IsNeedGameUpdate(37));
}

// ---- GUI events -------------------------------------------------------------------------------

TEST_F(GameMainTest, GuiEventsActWithTheirContexts) {
    host::DesktopHost desktop;
    desktop.install();
    connect();
    main_->changeScene(kSceneLobby);
    settle(1);  // the switch's ping

    // The event's context is a pointer to a 32-bit mail id, and the packet carries that id and
    // nothing else.
    int32_t mailId = 4242;
    main_->OnGUIEvent(kGuiEventAcceptPresent, 0, &mailId);
    std::vector<CPacket> packets = sent(1);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].opcode(), OP_CS_ACCEPT_PRESENT);
    EXPECT_EQ(packets[0].read<int32_t>(), 4242);
    EXPECT_FALSE(packets[0].hasRemaining());
    EXPECT_FALSE(engine::testing::tap(*root_, "panel/button")) << "input waits for the reply";
    // The scripted peer sends no reply, so the test turns input back on itself. The next check
    // could not otherwise tell which event had disabled it.
    main_->SetInputEnable(true);

    main_->OnGUIEvent(kGuiEventAcceptPresent, 0, nullptr);  // no mail id: nothing to accept
    main_->OnGUIEvent(kGuiEventGoChannel, 0, nullptr);
    EXPECT_EQ(main_->m_PendingSceneId, kSceneChannel);
    EXPECT_FALSE(engine::testing::tap(*root_, "panel/button"));
    frame();
    main_->SetInputEnable(true);

    main_->OnGUIEvent(kGuiEventGoLogin, 0, nullptr);
    EXPECT_EQ(main_->m_PendingSceneId, kSceneLogin);
    frame();
    // Asking for the login screen while on it requests nothing. A plain setNextScene() would have
    // rebuilt the screen.
    main_->OnGUIEvent(kGuiEventGoLogin, 0, nullptr);
    EXPECT_EQ(main_->m_PendingSceneId, 0) << "already on the login screen";

    // Ids without a meaning are ignored even when they come with a valid context.
    for (int id : {0, 1, 7, -3}) {
        main_->OnGUIEvent(id, 0, &mailId);
    }
    EXPECT_EQ(main_->m_PendingSceneId, 0);
    EXPECT_FALSE(engine::Director::instance().isEnded());
    pingsSent();  // lets what is in flight arrive
    const std::vector<uint16_t> opcodes = receivedOpcodes();
    ASSERT_FALSE(opcodes.empty());
    // The accept sent before the null context is the only one in the list, which shows that the
    // event without a mail id sent nothing.
    EXPECT_EQ(opcodes[0], OP_CS_ACCEPT_PRESENT);
    for (size_t i = 1; i < opcodes.size(); ++i) {
        EXPECT_EQ(opcodes[i], OP_CS_PING) << "only the switches' pings follow the accept";
    }

    // Kept for last because it ends the director, and the checks before it need frames that still
    // run.
    main_->OnGUIEvent(kGuiEventDownloadAndEnd, 0, nullptr);
    EXPECT_TRUE(engine::Director::instance().isEnded());
    ASSERT_FALSE(desktop.calls().empty());
    EXPECT_EQ(desktop.calls().back().method, "openDownloadPage");
    EXPECT_THAT(desktop.calls().back().args, ElementsAre("https://download.example/pelora"));
}

TEST_F(GameMainTest, GuiEventTwoEndsTheApplication) {
    main_->OnGUIEvent(kGuiEventEndApp, 0, nullptr);
    EXPECT_TRUE(engine::Director::instance().isEnded());
}

TEST_F(GameMainTest, DownloadPagesFollowTheEdition) {
    EditionSettings settings;
    settings.downloadPage = "https://partner.example/get";
    // Editions 0, 4 and 5 use the page from the settings. The others listed, including the unknown
    // 99, get an empty string.
    const std::pair<int, std::string> cases[] = {
        {0, settings.downloadPage},
        {4, settings.downloadPage},
        {5, settings.downloadPage},
        {1, ""},
        {2, ""},
        {3, ""},
        {99, ""},
    };
    for (const auto& [id, page] : cases) {
        EXPECT_EQ(edition::downloadPage(id, settings), page) << id;
    }
}

// ---- senders ----------------------------------------------------------------------------------

TEST_F(GameMainTest, LogonRequestCarriesTheIdAndNeverLogsThePassword) {
    LogCapture log;
    connect();
    main_->m_LoginID = "player01";
    main_->m_LoginPassword = "pässwort-42";
    main_->Send_LogIn();

    std::vector<CPacket> packets = sent(1);
    ASSERT_EQ(packets.size(), 1u);
    CPacket& logon = packets[0];
    EXPECT_EQ(logon.opcode(), OP_CS_LOGON);
    std::string id;
    logon >> id;
    EXPECT_EQ(id, "player01");
    EXPECT_EQ(logon.read<int32_t>(), 1);
    EXPECT_EQ(logon.read<int32_t>(), 0);
    // The packet ends after the id and two numbers, so the password is not part of the logon
    // request.
    EXPECT_FALSE(logon.hasRemaining());
    EXPECT_FALSE(log.mentions("pässwort-42"));
}

TEST_F(GameMainTest, ChangeGameStoresAndSendsKindAndChannel) {
    connect();
    main_->changeScene(kSceneChannel);
    settle(1);  // the switch's ping
    main_->Send_ChangeGame(7, 1);
    EXPECT_EQ(main_->m_GameKind, 7);
    EXPECT_EQ(main_->m_Channel, 1);
    std::vector<CPacket> packets = sent(1);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].opcode(), OP_CS_CHANGE_GAME);
    EXPECT_EQ(packets[0].read<int32_t>(), 7);
    EXPECT_EQ(packets[0].read<int32_t>(), 1);
    // Input stays off after the request, so a second tap cannot send another change before the
    // answer.
    EXPECT_FALSE(engine::testing::tap(*root_, "panel/button"));
}

TEST_F(GameMainTest, MakeRoomChecksTheBalanceOfTheChannel) {
    host::DesktopHost desktop;
    desktop.install();
    connect();
    main_->m_GameKind = 6;
    main_->m_Room.title = "old";

    // Channel 0 counts silver: 500 against an enter money of 20,000.
    main_->m_Channel = 0;
    main_->My_Infomation.silver = 500;
    main_->My_Infomation.money = 1'000'000'000;
    // Refused although the member has a billion in money: channel 0 looks only at silver, and 500
    // is less than 20,000.
    main_->SendMakeRoom(0, "table", "", 9);
    EXPECT_THAT(desktop.toasts(), ElementsAre("Тоглоомын мөнгө хүрэлцэхгүй байна."));
    EXPECT_EQ(main_->m_Room.title, "old") << "the current room keeps its values";

    // Channel 1 counts money.
    main_->m_Channel = 1;
    main_->SendMakeRoom(1, "table", "pw", 9);
    std::vector<CPacket> packets = sent(1);
    // Exactly one packet in all shows that the refused request above sent nothing.
    ASSERT_EQ(packets.size(), 1u);
    CPacket& make = packets[0];
    EXPECT_EQ(make.opcode(), OP_CS_MAKE_ROOM);
    // The reads below follow the order of the fields in the packet, so a field that is moved,
    // added or resized upsets the values after it or the final check for leftovers.
    std::string title, password;
    make >> title >> password;
    EXPECT_EQ(title, "table");
    EXPECT_EQ(password, "pw");
    EXPECT_EQ(make.read<uint8_t>(), 0);
    EXPECT_EQ(make.read<uint16_t>(), 9);
    EXPECT_EQ(make.read<int64_t>(), 20'000'000);  // Hold'em level 1, edition 4
    EXPECT_EQ(make.read<int64_t>(), 0);
    EXPECT_EQ(make.read<int32_t>(), 1);
    EXPECT_EQ(make.read<uint8_t>(), 0);
    EXPECT_EQ(make.read<uint8_t>(), 0);
    EXPECT_FALSE(make.hasRemaining());
    EXPECT_EQ(main_->m_Room.title, "table");
    // The room takes its values as the request is sent, before any reply. The stake is 200,000 and
    // the enter money 20,000,000, a hundred times as much.
    EXPECT_EQ(main_->m_Room.stakeMoney, 200'000);
    EXPECT_EQ(main_->m_Room.maxPlayers, 9);
}

TEST_F(GameMainTest, BigTwoRoomsSeatAtMostFour) {
    connect();
    main_->m_GameKind = 7;
    main_->m_Channel = 1;
    main_->My_Infomation.money = 1'000'000'000;
    main_->SendMakeRoom(0, "t", "", 6);
    // Six seats were asked for. The limit is stored in the controller's own room as well as being
    // sent.
    EXPECT_EQ(main_->m_Room.maxPlayers, 4);
}

TEST_F(GameMainTest, MakeRoomSendsTheSeatCountOfItsGameKindAndWaitsForTheReply) {
    struct Case {
        int32_t gameKind;
        int asked;
        uint16_t sent;
    };
    const Case cases[] = {
        {4, 9, 5}, {5, 2, 5},  // these kinds always seat five
        {7, 6, 4}, {7, 3, 3},  // Big Two seats four at most, fewer when asked
        {6, 9, 9}, {6, 2, 2},  // Hold'em seats what was asked
    };
    connect();
    // Channel 1 counts money, and the balance is large enough that no case is refused before its
    // packet is built.
    main_->m_Channel = 1;
    main_->My_Infomation.money = 1'000'000'000;
    for (const Case& c : cases) {
        SCOPED_TRACE("game kind " + std::to_string(c.gameKind) + " asked " +
                     std::to_string(c.asked));
        main_->m_GameKind = c.gameKind;
        // The previous case left input paused. Without turning it on again, the last check would
        // pass even if this request did not pause anything.
        main_->SetInputEnable(true);
        forgetSent();

        main_->SendMakeRoom(0, "t", "", c.asked);
        std::vector<CPacket> packets = sent(1);
        ASSERT_EQ(packets.size(), 1u);
        CPacket& make = packets[0];
        ASSERT_EQ(make.opcode(), OP_CS_MAKE_ROOM);
        std::string title, password;
        make >> title >> password;
        // Steps over the single byte that lies between the password and the seat count.
        make.read<uint8_t>();
        EXPECT_EQ(make.read<uint16_t>(), c.sent);
        EXPECT_EQ(main_->m_Room.maxPlayers, c.sent);
        EXPECT_TRUE(main_->areListenersPaused()) << "input waits for the make-room reply";
    }
}

TEST_F(GameMainTest, AMissingHostMethodDoesNothing) {
    // No host registered: the toast goes nowhere and nothing fails.
    main_->m_Channel = 0;
    // No silver makes the balance check fail, which is the path that tries to show a toast.
    // SetUp() has cleared the host bridge, so nobody receives it.
    main_->My_Infomation.silver = 0;
    main_->SendMakeRoom(0, "t", "", 9);
    EXPECT_FALSE(makeToastByJNI("Тоглоомын мөнгө хүрэлцэхгүй байна."));
}

// Writes its photos into the test's own directory, so TearDown() removes them with it.
class PictureUploadTest : public GameMainTest {
protected:
    std::string writeFile(size_t size) {
        const std::filesystem::path path = userDir_ / ("photo-" + std::to_string(size) + ".jpg");
        std::ofstream out(path, std::ios::binary);
        for (size_t i = 0; i < size; ++i) {
            // Byte i holds the low eight bits of i * 31, so a test can work out what any position
            // must contain: byte 10 is 310 - 256 = 54.
            out.put(static_cast<char>(i * 31));
        }
        // The stream is closed when the function returns, so the file is complete before the
        // caller uses the path.
        return path.string();
    }
};

TEST_F(PictureUploadTest, APictureThatFitsOneFrameIsUploadedThenAskedBack) {
    connect();
    main_->My_Infomation.userId = 555;
    // The smallest picture and the largest one allowed, so both ends of the range are covered.
    for (size_t size : {size_t{1}, CGameMain::kMaxUploadPictureBytes}) {
        forgetSent();
        main_->SendImageFile(writeFile(size));
        std::vector<CPacket> packets = sent(2);
        ASSERT_EQ(packets.size(), 2u) << size;
        CPacket& upload = packets[0];
        EXPECT_EQ(upload.opcode(), OP_CS_PROFILE_PHOTO_UPLOAD);
        EXPECT_EQ(upload.read<int32_t>(), 1);
        EXPECT_EQ(upload.read<int32_t>(), 1);
        EXPECT_EQ(upload.read<int32_t>(), static_cast<int32_t>(size));
        EXPECT_EQ(upload.remaining(), size);
        // Three 32-bit numbers take the first 12 bytes, so the picture's last byte sits at 12 +
        // size - 1. For a size of 1 that is index 12, with the value 0.
        EXPECT_EQ(upload.payload()[12 + size - 1], static_cast<uint8_t>((size - 1) * 31));
        // The request has to follow the upload, so that the server already has the new picture
        // when it is asked for it.
        EXPECT_EQ(packets[1].opcode(), OP_CS_PROFILE_PHOTO_REQ);
        EXPECT_EQ(packets[1].read<uint32_t>(), 555u);
    }
}

TEST_F(PictureUploadTest, APictureTooLargeForOneFrameSendsNothing) {
    LogCapture log;
    connect();
    // One byte past the limit, and a size that also exceeds 65,535, the largest number 16 bits can
    // hold.
    for (size_t size : {CGameMain::kMaxUploadPictureBytes + 1, size_t{70000}}) {
        main_->SendImageFile(writeFile(size));
    }
    // The wait inside pingsSent() gives a wrongly sent packet time to arrive. Without it the empty
    // list below would prove little.
    EXPECT_EQ(pingsSent(), 0u);
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(log.matching("SendImageFile").size(), 2u);
}

TEST_F(PictureUploadTest, AnUnreadableFileUploadsAnEmptyPicture) {
    connect();
    main_->SendImageFile((userDir_ / "no-such-photo.jpg").string());
    std::vector<CPacket> packets = sent(2);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].opcode(), OP_CS_PROFILE_PHOTO_UPLOAD);
    // Only the three leading numbers are there, 12 bytes with no picture after them, and the
    // request for the own picture still follows.
    EXPECT_EQ(packets[0].writePos(), 12u);
    EXPECT_EQ(packets[1].opcode(), OP_CS_PROFILE_PHOTO_REQ);
}

// ---- host callbacks ---------------------------------------------------------------------------

TEST_F(PictureUploadTest, HostCallbacksFromOtherThreadsSendOnTheMainThreadInOrder) {
    connect();
    const std::string photo = writeFile(10);
    std::thread hostThread([&] {
        cppSendPayloadCheck("payload-1");
        cppSelectAvatarImage();
        cppSendInAppFinish("receipt", "signature");
        cppSendImagePath(photo.c_str());
    });
    // All four calls have finished by now, so their work is queued in a known order before the
    // frame runs it.
    hostThread.join();
    EXPECT_TRUE(received().empty()) << "nothing is sent off the main thread";

    frame();
    // Four calls make five packets, because the image path leads to an upload and then a request.
    std::vector<CPacket> packets = sent(5);
    ASSERT_EQ(packets.size(), 5u);
    std::string text;
    EXPECT_EQ(packets[0].opcode(), OP_CS_INAPP_PAYLOAD_CHECK);
    packets[0] >> text;
    EXPECT_EQ(text, "payload-1");
    EXPECT_EQ(packets[1].opcode(), OP_CS_AVATAR_PICKER_DONE);
    EXPECT_EQ(packets[1].writePos(), 0u);
    EXPECT_EQ(packets[2].opcode(), OP_CS_INAPP_FINISH);
    packets[2] >> text;
    EXPECT_EQ(text, "receipt");
    packets[2] >> text;
    EXPECT_EQ(text, "signature");
    EXPECT_EQ(packets[3].opcode(), OP_CS_PROFILE_PHOTO_UPLOAD);
    EXPECT_EQ(packets[4].opcode(), OP_CS_PROFILE_PHOTO_REQ);
}

TEST_F(GameMainTest, WebDialogLoginKeepsThePasswordOutOfSettingsAndLog) {
    LogCapture log;
    ::setenv("PELORA_SECRET_FILE", "1", 1);
    // Keeps the password in a file store for this test, so the secure store of the machine it runs
    // on is not used.
    engine::SecureStore::instance().setBackendForTesting(engine::SecureBackend::File);
    connect();

    cppSendLoginInfo("webuser", "hunter2-secret");
    frame();
    std::vector<CPacket> packets = sent(1);
    ASSERT_EQ(packets.size(), 1u);
    std::string id;
    packets[0] >> id;
    EXPECT_EQ(packets[0].opcode(), OP_CS_LOGON);
    EXPECT_EQ(id, "webuser");
    EXPECT_EQ(main_->m_LoginPassword, "hunter2-secret");
    // The text is matched as the code logs it, spelling included, so the two have to be changed
    // together.
    EXPECT_EQ(log.count("Call Sned LoginInfo"), 1u) << "logged once per login";
    EXPECT_TRUE(main_->areListenersPaused()) << "input waits for the logon's answer";
    EXPECT_FALSE(log.mentions("hunter2-secret"));

    std::ifstream settingsFile(engine::UserSettings::instance().filePath());
    // Reads the whole file in one go, with {} as the end-of-stream iterator. Looking at the raw
    // text finds the password under whatever setting it might have been stored.
    const std::string stored((std::istreambuf_iterator<char>(settingsFile)), {});
    EXPECT_THAT(stored, HasSubstr("webuser"));
    EXPECT_THAT(stored, Not(HasSubstr("hunter2-secret")));
    // The password is still remembered, but in the secure store under its own key, while the
    // settings file holds only the user id.
    EXPECT_EQ(engine::SecureStore::instance().load("PeloraUserPWD"), "hunter2-secret");

    // The store is a singleton, so the file backend chosen above would otherwise carry over into
    // later tests.
    engine::SecureStore::instance().resetForTesting();
    ::unsetenv("PELORA_SECRET_FILE");
}

}  // namespace
