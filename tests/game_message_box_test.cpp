// The message box built from its real layout file: its types, its texts, and its buttons
// tapped through the real touch dispatcher, which hand their event ids to the main controller
// and give input back.

#include "ui/game_message_box.h"

#include <gtest/gtest.h>

#include "app/testing/client_fixture.h"
#include "engine/input/touch_testing.h"
#include "engine/widgets/text.h"
#include "ui/popup_ids.h"
#include "ui/ui_manager.h"

namespace {

using namespace testing_client;

// Shows boxes over the lobby scene and judges them by the box's state, the logged GUI events and
// the packets sent.
class GameMessageBoxTest : public ClientFixture {
protected:
    // The popups are registered before a test asks for the box by its id, and the lobby is the
    // scene that later checks tap and switch away from.
    void SetUp() override {
        ClientFixture::SetUp();
        registerBuiltinPopups();
        main_->changeScene(kSceneLobby);
    }

    // Looked up anew on each call, because the raw pointer is good just as long as the UI manager
    // keeps the popup. Null when there is no box.
    CGameMessageBox* box() const {
        return dynamic_cast<CGameMessageBox*>(main_->GetUI_Ptr(popup::kMessageBox).get());
    }

    bool tapBox(const char* button) {
        return engine::testing::tap(*box(), "bg/" + std::string(button));
    }

    // Counts over the whole log so far, so a test compares the count before and after a tap.
    size_t guiEvents(int id) const { return log_.count("OnGUIEvent : " + std::to_string(id)); }
};

TEST_F(GameMessageBoxTest, TheTypeDecidesTheButtons) {
    main_->GameMessageBox("two buttons", 1, 0, 1, nullptr);
    ASSERT_NE(box(), nullptr);
    // Read while a two-button box is up, before type 0 moves OK to kOkAloneX. It is the reference
    // for the steps that must bring OK back.
    const float laidOut = box()->okXAsLaidOut();
    EXPECT_NE(laidOut, CGameMessageBox::kOkAloneX) << "the layout places OK off centre";
    EXPECT_TRUE(box()->isCancelShown());
    EXPECT_EQ(box()->okX(), laidOut);

    struct Step {
        unsigned type;
        bool cancelShown;
        float okX;
    };
    // The order matters, as each step starts from the state the last one left: type 5 follows 0
    // and so keeps Cancel hidden, and the closing 0 must undo what 2 showed.
    const Step steps[] = {{0, false, CGameMessageBox::kOkAloneX},
                          {5, false, CGameMessageBox::kOkAloneX},  // other types change nothing
                          {1, true, laidOut},
                          {2, true, laidOut},
                          {0, false, CGameMessageBox::kOkAloneX}};
    for (const Step& step : steps) {
        main_->GameMessageBox("text", step.type, 0, 1, nullptr);
        EXPECT_EQ(box()->isCancelShown(), step.cancelShown) << step.type;
        EXPECT_FLOAT_EQ(box()->okX(), step.okX) << step.type;
        EXPECT_TRUE(box()->isVisible());
    }
}

TEST_F(GameMessageBoxTest, ASecondBoxReplacesTheFirst) {
    int first = 1, second = 2;
    main_->GameMessageBox("first", 1, 5, 6, &first);
    // Holding the shared pointer keeps the first box alive, so equality below means the same
    // object and not a new one at a reused address.
    std::shared_ptr<engine::Node> shown = main_->GetUI_Ptr(popup::kMessageBox);
    main_->GameMessageBox("second", 0, 3, 4, &second);
    EXPECT_EQ(main_->GetUI_Ptr(popup::kMessageBox), shown) << "there is one box";
    EXPECT_EQ(box()->text(), "second");
    EXPECT_FALSE(box()->isCancelShown());
    EXPECT_EQ(box()->okId(), 3);
    EXPECT_EQ(box()->cancelId(), 4);
    // The box keeps the caller's pointer itself, so the addresses are compared and not the values.
    EXPECT_EQ(box()->userContext(), &second);
    EXPECT_EQ(box()->findAs<engine::ui::Text>("bg/message")->getString(), "second");
}

// The silent id differs by button: 0 for OK and 1 for Cancel. Swapped, both numbers raise events,
// as the third and fourth cases show.
TEST_F(GameMessageBoxTest, ButtonsRaiseTheirEventsUnlessTheyMeanNone) {
    struct Case {
        const char* what;
        const char* button;
        int32_t okId;
        int32_t cancelId;
        int raised;  // -1: none
    };
    const Case cases[] = {
        {"OK with id 0 raises nothing", "ok", 0, 1, -1},
        {"Cancel with id 1 raises nothing", "cancel", 0, 1, -1},
        {"Cancel with id 0 raises event 0", "cancel", 1, 0, 0},
        {"OK with id 1 raises event 1", "ok", 1, 0, 1},
        {"OK raises its id", "ok", 6, 1, 6},
        {"Cancel raises its id", "cancel", 0, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Input is paused first, so the checks below can tell that the tap on the box turned it
        // back on.
        main_->SetInputEnable(false);
        main_->GameMessageBox(c.what, 1, c.okId, c.cancelId, nullptr);
        const size_t before0 = guiEvents(0), before1 = guiEvents(1);
        const size_t beforeRaised = c.raised >= 0 ? guiEvents(c.raised) : 0;

        ASSERT_TRUE(tapBox(c.button)) << "the box answers while other input waits";
        EXPECT_FALSE(box()->isVisible());
        EXPECT_FALSE(inputPaused()) << "every button gives input back";
        // A tap that reaches the lobby's own button shows that input works again behind the closed
        // box.
        EXPECT_TRUE(engine::testing::tap(*main_->GetCurrentScene(), "probe/button"));
        if (c.raised < 0) {
            // Events 0 and 1 are the two ids these silent cases pass in, so neither count may
            // move.
            EXPECT_EQ(guiEvents(0), before0);
            EXPECT_EQ(guiEvents(1), before1);
        } else {
            EXPECT_EQ(guiEvents(c.raised), beforeRaised + 1);
        }
        // An event can leave a scene change waiting, as id 5 does; clearing it keeps the next case
        // in the lobby.
        main_->m_PendingSceneId = 0;
    }
}

// Event 3 reads the mail id through the context pointer and sends it as the acceptance, so mailId
// has to outlive the tap.
TEST_F(GameMessageBoxTest, TheEventCarriesTheContext) {
    connect();
    int32_t mailId = 4321;
    main_->GameMessageBox("Одоо бэлгээ авах уу?", 1, 3, 1, &mailId);
    ASSERT_TRUE(tapBox("ok"));
    std::vector<CPacket> sent = sentSince(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].opcode(), OP_CS_ACCEPT_PRESENT);
    EXPECT_EQ(sent[0].read<int32_t>(), 4321);
}

TEST_F(GameMessageBoxTest, OkOfAGoToChannelBoxSwitchesOnTheNextFrame) {
    main_->GameMessageBox("closed", 0, 5, 1, nullptr);
    ASSERT_TRUE(tapBox("ok"));
    // The tap only requests the change; the scene is still the lobby until frame() runs.
    EXPECT_EQ(main_->m_CurSceneId, kSceneLobby);
    frame();
    EXPECT_EQ(main_->m_CurSceneId, kSceneChannel);
    EXPECT_FALSE(box()->isVisible());
}

// Type 0 hides Cancel, so the tap must fail, leave the box up and raise nothing, even though
// cancel id 7 would otherwise be an event.
TEST_F(GameMessageBoxTest, AHiddenCancelCannotBeTapped) {
    main_->GameMessageBox("only ok", 0, 0, 7, nullptr);
    EXPECT_FALSE(tapBox("cancel"));
    EXPECT_TRUE(box()->isVisible());
    EXPECT_EQ(guiEvents(7), 0u);
}

TEST_F(GameMessageBoxTest, WithoutItsLayoutThereIsNoBox) {
    const std::string empty = userDir_.string() + "/no-resources";
    std::filesystem::create_directories(empty);
    // Redirected before the first box is asked for, so no box built earlier from the real layout
    // can be reused.
    engine::FileUtils::instance().setResourceRoots({empty});
    main_->GameMessageBox("nowhere", 0, 2, 1, nullptr);
    EXPECT_EQ(main_->GetUI_Ptr(popup::kMessageBox), nullptr);
    // The call is logged with type, OK id and Cancel id even though no box could be built.
    EXPECT_TRUE(log_.mentions("GameMessageBox(0, 2, 1) : nowhere"));
}

}  // namespace
