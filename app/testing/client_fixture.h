#pragma once
// A test fixture with the real main controller under the headless director, connected over
// loopback to a scripted server peer. Probe screens stand in for every screen (they count the
// mail-badge refreshes and closed-popup notices they get and carry one tappable button), the
// desktop host records toasts and host calls, and a log capture keeps every log line. Used by
// the tests of app/, tables/ and tests/.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/edition.h"
#include "app/game_main.h"
#include "app/scene_factory.h"
#include "app/scene_ids.h"
#include "app/startup/screen_registry.h"
#include "engine/base/log.h"
#include "engine/base/main_queue.h"
#include "engine/base/testing/log_capture.h"
#include "engine/core/director.h"
#include "engine/platform/audio.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_settings.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/widgets/button.h"
#include "host/desktop_host.h"
#include "host/host_bridge.h"
#include "net/network_manager.h"
#include "net/opcodes.h"
#include "net/packet.h"
#include "tests/harness/frame_pump.h"
#include "tests/harness/scripted_peer.h"
#include "ui/popup_factory.h"

namespace testing_client {

using engine::testing::LogCapture;

inline const ScramblerKey kKey{0x2468, 0x1357, 0x0A0A};
constexpr float kFrame = 1.0f / 60.0f;

// A screen with one button "probe/button" in the middle of the screen.
class ProbeScreen : public CUI_Base {
public:
    explicit ProbeScreen(int id) : id_(id) {}
    bool init() override {
        if (!CUI_Base::init()) {
            return false;
        }
        auto panel = engine::Node::create();
        panel->setName("probe");
        auto button = engine::ui::Button::create();
        button->setName("button");
        button->setContentSize({100, 40});
        button->setPosition(640, 100);
        button->addClickEventListener([this](engine::Node*) { ++taps; });
        panel->addChild(button);
        addChild(panel);
        return true;
    }
    void closed_UI() override { ++closedNotices; }
    void Set_MailCount() override { ++badgeRefreshes; }

    int id() const { return id_; }
    int taps = 0;
    int closedNotices = 0;
    int badgeRefreshes = 0;

private:
    int id_;
};

class ClientFixture : public ::testing::Test {
protected:
    void SetUp() override {
        userDir_ = std::filesystem::temp_directory_path() /
                   ("pelora-client-fixture-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(userDir_);
        std::filesystem::create_directories(userDir_);

        resetEngine();
        engine::FileUtils::instance().setWritablePathForTesting(userDir_.string());
        engine::UserSettings::instance().reloadForTesting();
        host_.install();

        EditionSettings settings;
        settings.edition = 4;
        settings.host = "127.0.0.1";
        settings.port = "9";
        settings.clientVersion = 36;
        settings.scrambler = kKey;
        edition::setCurrent(settings);

        clearScenesForTesting();
        for (int id : {kSceneLoading, kSceneLogin, kSceneChannel, kSceneLobby, kSceneHoldem,
                       kSceneBigTwo, kSceneBaccarat, kSceneBlackjack}) {
            registerScene(id, [id] { return std::make_shared<ProbeScreen>(id); });
        }
        clearPopupsForTesting();

        root_ = CGameMain::createScene();
        ASSERT_NE(root_, nullptr);
        main_ = g_GameMain;
        ASSERT_NE(main_, nullptr);
        engine::Director::instance().runWithScene(root_);
    }

    void TearDown() override {
        engine::Director::instance().resetForTesting();
        root_.reset();
        CNetworkManager::Release();
        peer_.reset();
        host_.uninstall();
        host::HostBridge::instance().clear();
        clearScenesForTesting();
        clearPopupsForTesting();
        engine::MainQueue::instance().clear();
        engine::FileUtils::instance().resetForTesting();
        std::filesystem::remove_all(userDir_);
    }

    static void resetEngine() {
        engine::Director::instance().resetForTesting();
        engine::FileUtils::instance().resetForTesting();
        engine::Audio::instance().clearForTesting();
        engine::TextureCache::instance().resetForTesting();
        engine::SpriteFrameCache::instance().resetForTesting();
        host::HostBridge::instance().clear();
        CNetworkManager::Release();
    }

    // Connects the controller to a fresh scripted peer through its own ConnectServer and
    // forgets the version check the connect sends.
    void connect() {
        peer_ = std::make_unique<harness::ScriptedPeer>(kKey);
        EditionSettings settings = edition::current();
        settings.port = std::to_string(peer_->port());
        edition::setCurrent(settings);
        main_->ConnectServer();
        ASSERT_TRUE(peer_->waitForClient());
        ASSERT_TRUE(peer_->waitForPacket(
            [](const CPacket& p) { return p.opcode() == OP_CS_VERSION_CHECK; }));
        sentBefore_ = peer_->received().size();
    }

    void frame(float dt = kFrame) { engine::Director::instance().advance(dt); }

    bool pumpUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        return harness::pumpUntil([this] { frame(); }, done, maxFrames);
    }

    // Sends `packet` from the server, then a marker the controller ignores, and runs frames
    // until the marker has been dispatched: the packet has been handled in full by then.
    void deliver(const CPacket& packet) {
        CPacket marker(OP_SC_UNUSED_235);
        marker.append<uint32_t>(++markers_);
        peer_->send(packet);
        peer_->send(marker);
        const std::string line = "DispatchPacket! OpCode : " + std::to_string(OP_SC_UNUSED_235);
        const size_t seen = log_.count(line);
        ASSERT_TRUE(pumpUntil([&] { return log_.count(line) > seen; }))
            << "opcode " << packet.opcode() << " never arrived";
    }

    // The packets the client sent since connect() (or the last forgetSent), optionally of one
    // opcode, once `count` of them (any opcode) are in.
    std::vector<CPacket> sentSince(size_t count = 0) {
        if (count > 0) {
            peer_->waitForPacketCount(sentBefore_ + count);
        }
        std::vector<CPacket> all = peer_->received();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(sentBefore_, all.size())),
                all.end()};
    }
    std::vector<uint16_t> opcodesSentSince(size_t count = 0) {
        std::vector<uint16_t> opcodes;
        for (const CPacket& packet : sentSince(count)) {
            opcodes.push_back(packet.opcode());
        }
        return opcodes;
    }
    void forgetSent() {
        // Anything still in flight lands first.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        sentBefore_ = peer_->received().size();
    }

    ProbeScreen* screen() const { return dynamic_cast<ProbeScreen*>(main_->GetCurrentScene()); }
    bool inputPaused() const { return main_->areListenersPaused(); }

    std::filesystem::path userDir_;
    LogCapture log_;
    host::DesktopHost host_;
    std::shared_ptr<engine::Scene> root_;
    CGameMain* main_ = nullptr;
    std::unique_ptr<harness::ScriptedPeer> peer_;
    size_t sentBefore_ = 0;
    uint32_t markers_ = 0;
};

}  // namespace testing_client
