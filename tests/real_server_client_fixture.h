#pragma once
// The real client against the real server in one process: the server of the lobby tests (real
// TCP, a real SQLite file) speaking the edition's scrambler, the whole client logged on with a
// saved login, and helpers to walk the channel screen and the lobby as a player does. A second
// player is the server tests' protocol client: the game client keeps process-wide state, so one
// runs at a time.

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "engine/widgets/page_view.h"
#include "scenes/lobby/lobby_holdem.h"
#include "server/server_config.h"
#include "server/testing/lobby_fixture.h"
#include "tests/client_harness.h"
#include "ui/popup_ids.h"

namespace harness {

class RealServerClientTest : public pelora::server::testing::LobbyFixture {
protected:
    using pelora::server::testing::LobbyFixture::enterLobby;  // the second player's change of game
    static constexpr int64_t kStartingBalance = 900'000'000;

    // The server speaks the edition's scrambler and asks for its client version, as the
    // command-line server does; the client logs on with a saved login.
    void startWithClient(int edition = 4) {
        std::string error;
        const auto settings =
            pelora::server::loadEditionServerSettings(config_.settingsPath, edition, error);
        ASSERT_TRUE(settings) << error;
        config_.edition = edition;
        config_.requiredClientVersion = settings->requiredClientVersion;
        config_.scrambler = settings->scrambler;
        addAccount("player01", "Player", kPassword);
        addAccount("friend02", "Friend", kPassword);
        // Rich enough for every stake the make-room dialog offers.
        for (const char* id : {"player01", "friend02"}) {
            setBalance(userIdOf(id), pelora::server::BalanceKind::Money, kStartingBalance);
            setBalance(userIdOf(id), pelora::server::BalanceKind::Silver, kStartingBalance);
        }
        startServer();

        ClientOptions options;
        options.edition = edition;
        options.serverPort = server_->port();
        options.savedId = "player01";
        options.savedPassword = kPassword;
        client_ = std::make_unique<ClientHarness>(options);
        ASSERT_TRUE(client_->advanceUntil([&] {
            return main().m_CurSceneId == kSceneChannel && client_->find("holdem_ch_0");
        })) << client_->describe();
    }

    // Taps a channel button (once input is back) and waits for the lobby's list of `tables`.
    void enterLobby(const char* channelButton, size_t tables) {
        ASSERT_TRUE(client().advanceUntil([&] { return client().tap(channelButton); }))
            << client().describe();
        ASSERT_TRUE(client().advanceUntil([&] {
            return lobby() != nullptr && lobby()->rooms().size() == tables &&
                   roomPages()->getPages().size() == tables + 1 && !main().areListenersPaused();
        })) << client().describe();
        // The lobby asks for the balances on every visit; the quick join weighs them.
        ASSERT_TRUE(client().advanceUntil([&] {
            return main().My_Infomation.silver == kStartingBalance &&
                   main().My_Infomation.money == kStartingBalance;
        })) << client().describe();
    }

    // The tournament channels are on the channel screen's third page: turns to it (once input
    // is back) and taps `channelButton`; the test then waits for the lobby it expects.
    void tapTournamentChannel(const char* channelButton) {
        auto channels =
            std::dynamic_pointer_cast<engine::ui::PageView>(client().find("PageView_channel"));
        ASSERT_TRUE(channels);
        ASSERT_TRUE(client().advanceUntil([&] { return !main().areListenersPaused(); }));
        channels->scrollToPage(2);
        client().advance(2);
        ASSERT_TRUE(client().advanceUntil([&] { return client().tap(channelButton); }))
            << client().describe();
    }

    // After BACK TO LOBBY: the leave notice opens the lobby, and the server sends its list again.
    void enterLobbyAfterLeaving(size_t tables) {
        ASSERT_TRUE(client().advanceUntil([&] {
            return lobby() != nullptr && lobby()->rooms().size() == tables &&
                   !main().areListenersPaused();
        })) << client().describe();
    }

    // Slides the chat box away: on the first visit it covers the left of the lobby.
    void closeChat() {
        auto chat = client().popup(popup::kChatBox);
        if (chat && chat->isVisible()) {
            ASSERT_TRUE(client().tapInPopup(popup::kChatBox, "bg/close_chat"));
            client().advance(12);
        }
    }

    // Turns to the page of `roomId` and presses its play button.
    void playTable(uint32_t roomId) {
        const auto& pages = roomPages()->getPages();
        for (size_t i = 1; i < pages.size(); ++i) {
            const auto* id = std::any_cast<uint32_t>(&pages[i]->getUserData());
            if (id != nullptr && *id == roomId) {
                roomPages()->scrollToPage(i);
                client().advance(2);
                ASSERT_TRUE(client().tap(*pages[i], "bg_room/play")) << client().describe();
                return;
            }
        }
        FAIL() << "no page for table " << roomId << "\n" << client().describe();
    }

    // The next message of type M for the second player, skipping the lobby's other news.
    template <class M>
    std::optional<M> nextOf(const pelora::server::testing::TestPlayer& player) {
        for (int skipped = 0; skipped < 50; ++skipped) {
            auto packet = player.client->receive();
            if (!packet) {
                break;
            }
            if (packet->opcode() == M::kOpcode) {
                return M::read(*packet);
            }
        }
        ADD_FAILURE() << "no message " << M::kOpcode << " for " << player.nickname;
        return std::nullopt;
    }

    bool sceneIs(int32_t id) const { return main().m_CurSceneId == id; }

    ClientHarness& client() { return *client_; }
    CGameMain& main() const { return client_->main(); }
    CLobby_Holdem* lobby() const {
        return dynamic_cast<CLobby_Holdem*>(client_->main().GetCurrentScene());
    }
    std::shared_ptr<engine::ui::PageView> roomPages() const {
        return std::dynamic_pointer_cast<engine::ui::PageView>(client_->find("PageView_Room"));
    }

    std::unique_ptr<ClientHarness> client_;
};

}  // namespace harness
