// The back key (Esc in the window) in the whole client: it closes the dialog on top through its
// own way out, never the screen's own form, and offers the exit dialog when no dialog is open.

#include <gtest/gtest.h>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "app/startup/back_key.h"
#include "app/startup/screen_registry.h"
#include "engine/core/node.h"
#include "tests/client_harness.h"
#include "tests/entry_messages.h"
#include "ui/game_message_box.h"
#include "ui/popup_factory.h"
#include "ui/popup_ids.h"

namespace {

using harness::ClientHarness;

// The client on the login screen (its form is popup 0, part of the screen). The exit dialog is
// a plain stand-in, or missing, whatever the client has built for it.
class BackKeyE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client_.advanceUntilSent(OP_CS_VERSION_CHECK)) << client_.describe();
        client_.send(entry_messages::versionCheck(0));
        ASSERT_TRUE(client_.advanceUntil([&] { return visible(popup::kLogIn); }))
            << client_.describe();
        unregisterPopup(popup::kExitGame);
    }
    void TearDown() override {
        // The real exit dialog again, for the tests that follow in this process.
        unregisterPopup(popup::kExitGame);
        registerBuiltinPopups();
    }

    bool visible(int id) const {
        const auto dialog = client_.popup(id);
        return dialog && dialog->isVisible();
    }
    BackKeyResult esc() {
        const BackKeyResult result = handleBackKey();
        client_.advance();
        return result;
    }

    ClientHarness client_;
};

TEST_F(BackKeyE2E, WithoutADialogItOffersTheExitDialogIfThereIsOne) {
    EXPECT_EQ(esc(), BackKeyResult::Nothing) << "no exit dialog built: nothing happens";
    EXPECT_TRUE(visible(popup::kLogIn)) << "the login form is the screen, not a dialog";

    registerPopup(popup::kExitGame, [] { return engine::Node::create(); });
    EXPECT_EQ(esc(), BackKeyResult::OpenedExitDialog);
    EXPECT_TRUE(visible(popup::kExitGame));
    // The stand-in has no button: the back key hides it.
    EXPECT_EQ(esc(), BackKeyResult::HidDialog);
    EXPECT_FALSE(visible(popup::kExitGame));
    EXPECT_TRUE(visible(popup::kLogIn));
}

TEST_F(BackKeyE2E, ItClosesTheSignUpDialogThroughItsCancelButton) {
    ASSERT_TRUE(client_.tapInPopup(popup::kLogIn, "join")) << client_.describe();
    ASSERT_TRUE(visible(popup::kMemberJoin));
    EXPECT_EQ(esc(), BackKeyResult::PressedButton);
    EXPECT_FALSE(visible(popup::kMemberJoin));
    EXPECT_TRUE(visible(popup::kLogIn));
}

TEST_F(BackKeyE2E, OnAMessageBoxItAnswersCancelOrTheOnlyOk) {
    // The button the key should press carries a scene switch, the other no event, so the
    // screen the client lands on tells which one was pressed.
    struct Case {
        unsigned type;
        bool cancelled;
        int32_t event;
        int32_t scene;
    };
    const Case cases[] = {{CGameMessageBox::kTypeOkCancel, true, kGuiEventGoChannel, kSceneChannel},
                          {CGameMessageBox::kTypeOk, false, kGuiEventGoLogin, kSceneLogin}};
    for (const Case& c : cases) {
        const int32_t okId = c.cancelled ? CGameMessageBox::kOkNoEvent : c.event;
        const int32_t cancelId = c.cancelled ? c.event : CGameMessageBox::kCancelNoEvent;
        client_.main().GameMessageBox("Leave the table?", c.type, okId, cancelId, nullptr);
        client_.advance();
        ASSERT_TRUE(visible(popup::kMessageBox)) << c.type;
        EXPECT_EQ(esc(), BackKeyResult::PressedButton) << c.type;
        EXPECT_FALSE(visible(popup::kMessageBox)) << c.type;
        EXPECT_TRUE(client_.advanceUntil([&] { return client_.main().m_CurSceneId == c.scene; }))
            << c.type << "\n"
            << client_.describe();
    }
}

}  // namespace
