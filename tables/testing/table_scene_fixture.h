#pragma once
// What the table screens' tests share: a chat box that records the game's lines, and a client
// fixture that builds one table screen from its real layout over the real main controller,
// with the helpers every table test reads and waits with.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/testing/client_fixture.h"
#include "net/packet.h"
#include "ui/chat_lines.h"
#include "ui/popup_dialog.h"
#include "ui/popup_ids.h"

namespace testing_client {

// Stands in for the chat box: keeps the game's lines and their colours, counts the clears.
class ChatProbe : public CPopupDialog, public CChatLines {
public:
    void addChatMessage(const std::string&, uint8_t, const std::string*) override {}
    void clearChat() override { ++clears; }
    void addGameMessage(const std::string& text, engine::Color3B colour) override {
        lines.push_back(text);
        colours.push_back(colour);
    }
    std::vector<std::string> lines;
    std::vector<engine::Color3B> colours;
    int clears = 0;
};

template <class Scene>
class TableSceneFixture : public ClientFixture {
protected:
    // Registers the probe chat box and the table; the test sets the local player first.
    void SetUp() override {
        ClientFixture::SetUp();
        registerPopup(popup::kChatBox, [] { return std::make_shared<ChatProbe>(); });
    }

    // Connects, makes the chat box (hidden, as the lobby leaves it) and opens the table.
    void enterTable(int sceneId) {
        registerScene(sceneId, [] { return std::make_shared<Scene>(); });
        connect();
        main_->GetUI(popup::kChatBox);
        main_->setVisible_UI(popup::kChatBox, false);
        main_->changeScene(sceneId);
        ASSERT_NE(table(), nullptr) << "the table did not build from its layout";
        forgetSent();
    }

    Scene* table() const { return dynamic_cast<Scene*>(main_->GetCurrentScene()); }
    ChatProbe* chat() const {
        return dynamic_cast<ChatProbe*>(main_->GetUI_Ptr(popup::kChatBox).get());
    }
    template <class W = engine::Node>
    std::shared_ptr<W> widget(std::string_view path) const {
        return table()->template findAs<W>(path);
    }
    bool visible(std::string_view path) const {
        auto node = widget(path);
        return node && node->isVisibleInTree();
    }
    void run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            frame();
        }
    }
    std::vector<CPacket> sentOf(uint16_t opcode) {
        std::vector<CPacket> out;
        for (const CPacket& p : sentSince()) {
            if (p.opcode() == opcode) {
                out.push_back(p);
            }
        }
        return out;
    }
    bool waitSent(uint16_t opcode, size_t count = 1, int attempts = 900) {
        return pumpUntil([&] { return sentOf(opcode).size() >= count; }, attempts);
    }
};

}  // namespace testing_client
