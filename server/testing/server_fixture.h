#pragma once
// A real server on 127.0.0.1 (any free port) over a real SQLite file in a fresh temp
// directory, run on its own thread for the length of a test.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "server/account_admin.h"
#include "server/core/clock.h"
#include "server/core/random_source.h"
#include "server/game_server.h"
#include "server/testing/loopback_client.h"

namespace pelora::server::testing {

// A scrambler key that is not the shipped one, so the tests do not lean on its values.
inline constexpr ScramblerKey kTestKey{0x1234, 0x0101, 0x4321};

class TempDir {
public:
    // Under `parent` when given (a memory file system for a test that writes a lot).
    explicit TempDir(const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
        std::string pattern = (parent / "pelora-srv-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        config_.port = 0;
        config_.databasePath = dir_.path() / "accounts.db";
        config_.requiredClientVersion = 36;
        config_.scrambler = kTestKey;
        config_.inAppPublicKey = "test-public-key";
        // An empty lobby and still jackpots, unless a test asks for them.
        config_.lobby.demoTablesPerLobby = 0;
        config_.economy.jackpotDripInterval = std::chrono::milliseconds(0);
        // Tables only seat players (their tests read the lobby's own messages), with no bots,
        // unless a test asks for the dealer.
        config_.tables.holdemDealer = false;
        config_.tables.bigTwoDealer = false;
        config_.tables.botsPerTable = 0;
    }

    void TearDown() override { stopServer(); }

    // Accounts added before the server starts go through the same store file.
    void addAccount(const std::string& id, const std::string& nick, const std::string& password) {
        auto store = AccountStore::open(config_.databasePath);
        ASSERT_EQ(addOperatorAccount(*store, id, nick, password), "");
    }

    // Tests that move time start the server (and its store) on a manual clock.
    ManualClock& useManualClock(std::chrono::system_clock::time_point start) {
        return manualClock_.emplace(start);
    }
    const Clock& clock() const {
        return manualClock_ ? static_cast<const Clock&>(*manualClock_) : systemClock();
    }

    void startServer() {
        server_ = std::make_unique<GameServer>(
            config_, AccountStore::open(config_.databasePath, clock()), clock(),
            random_ ? static_cast<RandomSource&>(*random_) : cryptoRandomSource());
        thread_ = std::thread([this] { server_->run(); });
    }

    void stopServer() {
        if (server_) {
            server_->stop();
            thread_.join();
            server_.reset();
        }
    }

    std::unique_ptr<LoopbackClient> connect() {
        return std::make_unique<LoopbackClient>(server_->port(), config_.scrambler);
    }

    const ServerCounters& counters() const { return server_->counters(); }

    // Waits (bounded) for something the server thread does without telling the client.
    static bool eventually(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return condition();
    }

    TempDir dir_;
    std::optional<ManualClock> manualClock_;    // declared before the server, which reads it
    std::optional<SeededRandomSource> random_;  // set before startServer: shuffles replay
    ServerConfig config_;
    std::unique_ptr<GameServer> server_;
    std::thread thread_;
};

}  // namespace pelora::server::testing
