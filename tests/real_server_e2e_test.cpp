// The real client against the real server: both in this process, talking over loopback with
// the shipped edition's scrambler constants, the server's accounts in a real SQLite file.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "engine/platform/test_temp_dir.h"
#include "net/opcodes.h"
#include "server/account_admin.h"
#include "server/game_server.h"
#include "server/server_config.h"
#include "server/store/account_store.h"
#include "tests/client_harness.h"

namespace {

using harness::ClientHarness;
using harness::ClientOptions;
using pelora::server::AccountStore;
using pelora::server::GameServer;
using pelora::server::ServerConfig;

// A server of the shipped edition on a free loopback port, run on its own thread.
class LocalServer {
public:
    explicit LocalServer(const std::filesystem::path& databasePath) {
        config_.port = 0;
        config_.databasePath = databasePath;
        std::string error;
        auto edition =
            pelora::server::loadEditionServerSettings(config_.settingsPath, config_.edition, error);
        if (!edition) {
            throw std::runtime_error("edition settings: " + error);
        }
        config_.requiredClientVersion = edition->requiredClientVersion;
        config_.scrambler = edition->scrambler;
    }
    ~LocalServer() { stop(); }

    std::string addAccount(const std::string& id, const std::string& nick,
                           const std::string& password) {
        auto store = AccountStore::open(config_.databasePath);
        return pelora::server::addOperatorAccount(*store, id, nick, password);
    }

    uint16_t start() {
        server_ = std::make_unique<GameServer>(config_, AccountStore::open(config_.databasePath));
        thread_ = std::thread([this] { server_->run(); });
        return server_->port();
    }

    void stop() {
        if (server_) {
            server_->stop();
            thread_.join();
            server_.reset();
        }
    }

private:
    ServerConfig config_;
    std::unique_ptr<GameServer> server_;
    std::thread thread_;
};

ClientOptions savedLoginAgainst(uint16_t port, const std::string& id, const std::string& pw) {
    ClientOptions options;
    options.serverPort = port;
    options.savedId = id;
    options.savedPassword = pw;
    return options;
}

bool reachedTheChannelScreen(const CGameMain& main) {
    return main.m_LoggedIn == 1 &&
           (main.m_CurSceneId == kSceneChannel || main.m_PendingSceneId == kSceneChannel);
}

class RealServerE2E : public ::testing::Test {
protected:
    engine::TestTempDir serverDir_;
    LocalServer server_{std::filesystem::path(serverDir_.path()) / "accounts.db"};
};

TEST_F(RealServerE2E, ASavedAccountLogsInAndReachesTheChannelScreen) {
    // Mixed case and a byte above 0x7F: the proof upper-cases ASCII only, on both sides.
    const std::string password = "s3cret-\xEA\xB0\x80pw";
    ASSERT_EQ(server_.addAccount("player01", "Player", password), "");
    const uint16_t port = server_.start();

    ClientHarness client(savedLoginAgainst(port, "player01", password));
    ASSERT_TRUE(client.advanceUntil([&] { return reachedTheChannelScreen(client.main()); }))
        << client.describe();
    EXPECT_EQ(client.main().My_Infomation.nickname, "Player");
    EXPECT_TRUE(client.whereInTheClear(password).empty());
}

TEST_F(RealServerE2E, AWrongSavedPasswordIsRefusedWithTheServersBox) {
    ASSERT_EQ(server_.addAccount("player02", "Second", "right-password"), "");
    const uint16_t port = server_.start();

    ClientHarness client(savedLoginAgainst(port, "player02", "wrong-password"));
    ASSERT_TRUE(client.advanceUntil([&] { return client.messageBox().has_value(); }))
        << client.describe();
    EXPECT_EQ(client.main().m_LoggedIn, 0);
    EXPECT_NE(client.main().m_PendingSceneId, kSceneChannel);
}

}  // namespace
