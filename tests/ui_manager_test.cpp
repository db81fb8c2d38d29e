// The popup manager under the real main controller: dialogs made on first use at their
// z-orders, kept, rebuilt after removeUI, hidden by CloseUI_All except the chat box and the
// message box.

#include "ui/ui_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "app/testing/client_fixture.h"
#include "ui/popup_dialog.h"
#include "ui/popup_factory.h"
#include "ui/popup_ids.h"

namespace {

using namespace testing_client;

// A dialog that counts how it was built and shown; its init() fails when asked to.
class DialogProbe : public CPopupDialog {
public:
    // Counting in the constructor means a dialog whose init() fails afterwards is counted too. The
    // count for an id starts at zero because operator[] creates the missing entry.
    DialogProbe(std::map<int, int>& built, int id, bool initSucceeds)
        : initSucceeds_(initSucceeds) {
        ++built[id];
    }
    // The base init() runs in full before the forced failure, so the manager has to discard a
    // dialog that was already set up.
    bool init() override { return CPopupDialog::init() && initSucceeds_; }
    // Every call that shows the dialog counts as a refresh, even if it was visible already. Hiding
    // never counts.
    void setVisible(bool visible) override {
        CPopupDialog::setVisible(visible);
        if (visible) {
            ++refreshes;
        }
    }
    int refreshes = 0;

private:
    bool initSucceeds_;
};

class UIManagerTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        for (int id = 0; id < popup::kCount; ++id) {
            // The factory reads failing_ when it runs, not when it is registered, so a test can
            // make an id fail, or clear the failure, after SetUp. It captures the fixture by
            // pointer and the loop's id by value.
            registerPopup(id, [this, id] {
                return std::make_shared<DialogProbe>(built_, id, !failing_.count(id));
            });
        }
        main_->initUI_Manager();
        manager_ = main_->GetUI_Manager();
        ASSERT_NE(manager_, nullptr);
    }

    std::map<int, int> built_;
    std::set<int> failing_;
    // Borrowed from main_ and never deleted here.
    CUI_Manager* manager_ = nullptr;
};

TEST_F(UIManagerTest, TheManagerIsMadeOnceAboveEveryScreen) {
    // This repeats the call made in SetUp. The pointer comparison below shows that the existing
    // manager is kept.
    main_->initUI_Manager();
    // Changing the scene after the manager exists lets the child order check below cover a screen
    // that arrives later than the manager.
    main_->changeScene(kSceneLobby);
    EXPECT_EQ(main_->GetUI_Manager(), manager_);
    EXPECT_EQ(manager_->getParent(), static_cast<engine::Node*>(main_));
    EXPECT_EQ(manager_->getLocalZOrder(), 10);
    EXPECT_EQ(main_->getChildren().back().get(), static_cast<engine::Node*>(manager_))
        << "the screen draws below the popups";
}

TEST_F(UIManagerTest, ADialogIsMadeOnFirstUseAndKeptUntilRemoved) {
    std::shared_ptr<engine::Node> first = main_->GetUI(popup::kMailBox);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(main_->GetUI(popup::kMailBox), first);
    EXPECT_EQ(main_->GetUI_Ptr(popup::kMailBox), first);
    EXPECT_EQ(built_[popup::kMailBox], 1);

    manager_->removeUI(popup::kMailBox);
    EXPECT_EQ(main_->GetUI_Ptr(popup::kMailBox), nullptr);
    EXPECT_EQ(first->getParent(), nullptr);
    std::shared_ptr<engine::Node> second = main_->GetUI(popup::kMailBox);
    // The variable first still owns the removed dialog, so its address cannot be reused and
    // differing pointers prove a new object.
    EXPECT_NE(second, first);
    EXPECT_EQ(built_[popup::kMailBox], 2);
}

TEST_F(UIManagerTest, DialogsTakeTheZOrderOfTheirId) {
    const std::map<int, int> zOrders = {{popup::kLogIn, 0},   {popup::kExitGame, 2},
                                        {popup::kMailBox, 0}, {popup::kMessageBox, 1},
                                        {popup::kWarning, 0}, {popup::kChatBox, -1}};
    // The map is walked in order of id, not of z-order, so the child order checked afterwards has
    // to come from sorting and not from creation.
    for (const auto& [id, z] : zOrders) {
        ASSERT_NE(main_->GetUI(id), nullptr) << id;
        EXPECT_EQ(main_->GetUI(id)->getLocalZOrder(), z) << id;
        EXPECT_EQ(main_->GetUI(id)->getParent(), static_cast<engine::Node*>(manager_)) << id;
    }
    // Drawing order: the exit confirmation last, then the message box below it.
    const auto& children = manager_->getChildren();
    EXPECT_EQ(children.back(), main_->GetUI_Ptr(popup::kExitGame));
    // With six dialogs the sorted z-orders are -1, 0, 0, 0, 1, 2, so the message box is second to
    // last.
    EXPECT_EQ(children[children.size() - 2], main_->GetUI_Ptr(popup::kMessageBox));
    // The chat box draws below every other dialog.
    EXPECT_EQ(children.front(), main_->GetUI_Ptr(popup::kChatBox));
}

TEST_F(UIManagerTest, NoDialogWithoutAValidIdOrASuccessfulInit) {
    failing_.insert(popup::kShop);
    unregisterPopup(popup::kSafe);
    // The cases are an id below the range, the first one past its end, one far beyond, one whose
    // init() fails and one with no factory.
    for (int id : {-1, popup::kCount, 1000, static_cast<int>(popup::kShop),
                   static_cast<int>(popup::kSafe)}) {
        EXPECT_EQ(main_->GetUI(id), nullptr) << id;
        EXPECT_EQ(main_->GetUI_Ptr(id), nullptr) << id;
        EXPECT_FALSE(main_->isVisibleUI(id)) << id;
        main_->setVisible_UI(id, true);  // nothing to show, nothing breaks
    }
    // Dialogs that failed init() must not stay attached to the manager either.
    EXPECT_EQ(manager_->getChildrenCount(), 0u);
    // A failed init leaves the slot empty: every use tried again (GetUI, isVisibleUI and
    // setVisible_UI each built one), and the first that succeeds is kept.
    failing_.clear();
    EXPECT_NE(main_->GetUI(popup::kShop), nullptr);
    EXPECT_NE(main_->GetUI(popup::kShop), nullptr);
    // Three failed builds in the loop plus the first successful GetUI make four. GetUI_Ptr only
    // looks, and the last GetUI returns the kept dialog.
    EXPECT_EQ(built_[popup::kShop], 4);
}

TEST_F(UIManagerTest, ShowingMakesTheDialogAndRunsItsRefresh) {
    // GetUI_Ptr is used for this check because GetUI would create the dialog.
    EXPECT_EQ(main_->GetUI_Ptr(popup::kOption), nullptr);
    main_->setVisible_UI(popup::kOption, true);
    auto dialog = std::dynamic_pointer_cast<DialogProbe>(main_->GetUI_Ptr(popup::kOption));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->refreshes, 1);
    EXPECT_TRUE(main_->isVisibleUI(popup::kOption));
    main_->setVisible_UI(popup::kOption, false);
    EXPECT_FALSE(main_->isVisibleUI(popup::kOption));
    main_->setVisible_UI(popup::kOption, true);
    // The hide in between added nothing, and the same object was shown again, so its own counter
    // moves from 1 to 2.
    EXPECT_EQ(dialog->refreshes, 2);
}

TEST_F(UIManagerTest, CloseAllHidesEveryDialogButTheChatBoxAndTheMessageBox) {
    const int shown[] = {popup::kLogIn,      popup::kShop,     popup::kMailBox, popup::kChatBox,
                         popup::kMessageBox, popup::kExitGame, popup::kWarning};
    for (int id : shown) {
        main_->setVisible_UI(id, true);
    }
    main_->changeScene(kSceneChannel);  // a scene change closes them all

    for (int id : shown) {
        const bool survives = id == popup::kChatBox || id == popup::kMessageBox;
        // The pointer is followed without a null check because closing only hides: each dialog
        // must still be in its slot.
        EXPECT_EQ(main_->GetUI_Ptr(id)->isVisible(), survives) << id;
    }
    for (int id : {popup::kOption, popup::kSafe, popup::kGameTip}) {
        EXPECT_EQ(main_->GetUI_Ptr(id), nullptr) << "never made: " << id;
    }
    // Reading built_ last also catches a dialog that the scene change or the visibility checks
    // might have rebuilt.
    for (const auto& [id, count] : built_) {
        EXPECT_EQ(count, 1) << "hidden, not rebuilt: " << id;
    }
}

TEST_F(UIManagerTest, ADialogTellsTheScreenBelowWhenItCloses) {
    class ClosingDialog : public CPopupDialog {
    public:
        void close() {
            setVisible(false);
            notifyScreenClosed();
        }
    };
    // This dialog is a local that is never given to the manager, so the notice has to find the
    // current screen without going through a parent.
    ClosingDialog dialog;
    dialog.close();  // no screen yet: nothing to tell
    main_->changeScene(kSceneLobby);
    dialog.close();
    // Only the second close() is counted. It still sends a notice although the dialog was hidden
    // already.
    EXPECT_EQ(screen()->closedNotices, 1);
}

}  // namespace
