// The layout binding against real layout files, with no main controller: what a contract
// finds, what it refuses, and buttons that answer the end of a touch through the real touch
// dispatcher. Then the dialog base and the message box on a stand-in GUI event sink.

#include "ui/layout_binding.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/testing/log_capture.h"
#include "engine/core/running_scene_test_fixture.h"
#include "engine/input/touch_testing.h"
#include "engine/platform/file_utils.h"
#include "engine/widgets/check_box.h"
#include "engine/widgets/text.h"
#include "engine/widgets/text_field.h"
#include "ui/game_message_box.h"
#include "ui/gui_event_sink.h"
#include "ui/popup_dialog.h"
#include "ui/ui_base.h"

namespace {

// The tests depend on what this file holds under "bg": a title, a password field, a ticked check
// box, an ok button and a disabled cancel button.
constexpr const char* kDialogFile = "test-layouts/Sample/Dialog.csb";

using LogLines = engine::testing::LogCapture;

// Binds parts of the sample dialog.
struct Form {
    std::shared_ptr<engine::ui::Text> title;
    std::shared_ptr<engine::ui::TextField> password;
    std::shared_ptr<engine::ui::CheckBox> remember;
    std::shared_ptr<engine::ui::Button> ok;
    std::shared_ptr<engine::ui::Text> missing;
    // The counters let a test tell a press from a completed tap, and a wired button from one that
    // cannot be touched.
    int okTaps = 0;
    int cancelTaps = 0;
    void onOk() { ++okTaps; }
    void onCancel() { ++cancelTaps; }
};

// Gives each test a running scene and points file lookup at the test resources. The base set-up
// runs first and the base tear-down last, so the scene exists during this class's own steps.
class LayoutBindingTest : public engine::RunningSceneTest {
protected:
    void SetUp() override {
        RunningSceneTest::SetUp();
        engine::FileUtils::instance().setResourceRoots({PELORA_RESOURCE_DIR});
    }
    void TearDown() override {
        // FileUtils is one shared instance, so the roots set above would otherwise outlast the
        // test.
        engine::FileUtils::instance().resetForTesting();
        RunningSceneTest::TearDown();
    }

    // Reduces a binding to yes or no: a null root means the file did not load or a required widget
    // was refused, and then the scene gains no child. On success the scene keeps the layout alive
    // after the returned value is dropped.
    template <class Spec>
    bool attach(Form& form, const Spec& spec) {
        return attachBoundLayout(form, *scene, spec).root != nullptr;
    }

    LogLines log_;
};

TEST_F(LayoutBindingTest, ARequiredWidgetIsKeptWithItsType) {
    constexpr static auto kSpec =
        layout(kDialogFile, required(&Form::title, "bg/title"), required(&Form::password, "bg/pwd"),
               optional(&Form::remember, "bg/remember"), required<engine::ui::Layout>("bg"),
               optional(&Form::missing, "bg/nothing_here"));
    Form form;
    ASSERT_TRUE(attach(form, kSpec));
    ASSERT_NE(form.title, nullptr);
    // The text, the password mode and the tick come from the file, so these checks show that the
    // members point at the loaded widgets and not at default ones.
    EXPECT_EQ(form.title->getString(), "상점");
    EXPECT_TRUE(form.password->isPasswordEnabled());
    EXPECT_TRUE(form.remember->isSelected());
    EXPECT_EQ(form.missing, nullptr) << "an optional widget that is not there is skipped";
    EXPECT_EQ(scene->getChildrenCount(), 1u) << "the layout hangs below the parent";
}

TEST_F(LayoutBindingTest, AMissingOrMistypedRequiredWidgetFailsNamingFileAndPath) {
    struct Case {
        const char* what;
        bool bound;
        const char* logged;
    };
    // The path is misspelt on purpose: nothing is found, and the log must repeat the path exactly
    // as it was asked for.
    constexpr static auto kMissing = layout(kDialogFile, required(&Form::title, "bg/titel"));
    // "bg/ok" is a Button, not a Text.
    constexpr static auto kWrongType = layout(kDialogFile, required(&Form::title, "bg/ok"));
    // Present, but not the type the code keeps it as: an optional widget is refused too (and
    // logged), but the binding goes on.
    constexpr static auto kOptionalWrongType =
        layout(kDialogFile, optional(&Form::missing, "bg/remember"));
    // The load fails before any lookup starts, so the path "t" is never searched for.
    constexpr static auto kNoFile = layout("test-layouts/none.csb", required(&Form::title, "t"));

    // One form per contract, so a member filled by one binding cannot be mistaken for the result
    // of another.
    Form missing, wrongType, optionalWrongType, noFile;
    EXPECT_FALSE(attach(missing, kMissing));
    EXPECT_TRUE(log_.mentions("Layout test-layouts/Sample/Dialog.csb: no widget \"bg/titel\""));
    EXPECT_FALSE(attach(wrongType, kWrongType));
    // "Text" is derived from the member's type, not from the file, so the line says what the code
    // wanted.
    EXPECT_TRUE(log_.mentions(
        "Layout test-layouts/Sample/Dialog.csb: wrong type of widget \"bg/ok\" (wanted Text)"));
    // The node exists, so acceptUnbound gets past its silent return and logs; it then returns true
    // because the need is kOptional, and the member stays null.
    EXPECT_TRUE(attach(optionalWrongType, kOptionalWrongType));
    EXPECT_EQ(optionalWrongType.missing, nullptr);
    EXPECT_TRUE(
        log_.mentions("Layout test-layouts/Sample/Dialog.csb: wrong type of widget "
                      "\"bg/remember\" (wanted Text)"));
    EXPECT_FALSE(attach(noFile, kNoFile));
    EXPECT_EQ(scene->getChildrenCount(), 1u) << "only the layout that bound was added";
}

TEST_F(LayoutBindingTest, AButtonRunsItsHandlerOnTheEndOfATouchOnly) {
    constexpr static auto kSpec = layout(kDialogFile, button(&Form::ok, "bg/ok", &Form::onOk),
                                         optionalButton("bg/cancel", &Form::onCancel),
                                         optionalButton("bg/none", &Form::onCancel));
    // The touch listeners hold a reference to this form, so touches may only be sent while it is
    // in scope.
    Form form;
    ASSERT_TRUE(attach(form, kSpec));
    ASSERT_NE(form.ok, nullptr);
    // Press and release are sent apart because the listener sees both, and only ENDED may reach
    // onOk.
    engine::testing::press(engine::testing::centreOf(*form.ok));
    EXPECT_EQ(form.okTaps, 0) << "a press is not a tap";
    engine::testing::release(engine::testing::centreOf(*form.ok));
    EXPECT_EQ(form.okTaps, 1);
    EXPECT_TRUE(engine::testing::tap(*scene, "bg/ok"));
    // One run from the release above and one from the tap by path.
    EXPECT_EQ(form.okTaps, 2);
    // "cancel" is disabled in the file: wired, but it cannot be touched.
    EXPECT_FALSE(engine::testing::tap(*scene, "bg/cancel"));
    EXPECT_EQ(form.cancelTaps, 0);
}

TEST(LayoutContracts, TheContractListsEveryWidgetWithItsType) {
    // Static storage is required here: layoutContractOf takes the spec as a reference template
    // argument, which cannot name an automatic variable.
    constexpr static auto kSpec =
        layout(kDialogFile, required(&Form::title, "bg/title"), optional(&Form::password, "bg/pwd"),
               button("bg/ok", &Form::onOk));
    constexpr LayoutContract contract = layoutContractOf<kSpec>();
    EXPECT_EQ(contract.file, kDialogFile);
    ASSERT_EQ(contract.widgets.size(), 3u);
    // The checks keep the order in which the entries were written, so an index identifies its
    // widget.
    EXPECT_EQ(contract.widgets[0].path, "bg/title");
    EXPECT_EQ(contract.widgets[0].need, WidgetNeed::kRequired);
    EXPECT_STREQ(contract.widgets[0].typeName(), "Text");
    EXPECT_EQ(contract.widgets[1].need, WidgetNeed::kOptional);
    EXPECT_STREQ(contract.widgets[1].typeName(), "TextField");
    EXPECT_STREQ(contract.widgets[2].typeName(), "Button");

    // hasType looks only at the dynamic type, so bare widgets do, without a file or a scene.
    engine::ui::Text text;
    engine::ui::Button button;
    EXPECT_TRUE(contract.widgets[0].hasType(text));
    EXPECT_FALSE(contract.widgets[0].hasType(button));
    EXPECT_TRUE(contract.widgets[2].hasType(button));
}

// ---- the dialog base and the message box on a stand-in sink ---------------------------------

class ScreenProbe : public CUI_Base {
public:
    void closed_UI() override { ++closedNotices; }
    int closedNotices = 0;
};

// Records each call a dialog makes. Ids and contexts are pushed together, so equal indexes in the
// two lists belong to the same event.
class SinkProbe : public CGuiEventSink {
public:
    void OnGUIEvent(int id, int /*unused*/, void* context) override {
        events.push_back(id);
        contexts.push_back(context);
    }
    void SetInputEnable(bool enable) override { inputs.push_back(enable); }
    CUI_Base* GetCurrentScene() const override { return screen; }

    std::vector<int> events;
    std::vector<void*> contexts;
    std::vector<bool> inputs;
    CUI_Base* screen = nullptr;
};

// A small dialog on the sample layout that counts its hooks. Its ok button closes it, and its
// constructor argument can select a layout that fails to load.
class ProbeDialog : public CPopupDialog {
    std::shared_ptr<engine::ui::Text> m_Title;
    void On_Close() {
        // Hides before notifying, so the screen hears of a dialog that is already out of view.
        setVisible(false);
        notifyScreenClosed();
    }

public:
    // The initialiser of a static member sees only names declared above it, so m_Title and
    // On_Close must come before this line.
    static constexpr auto kLayout = layout(kDialogFile, required(&ProbeDialog::m_Title, "bg/title"),
                                           button("bg/ok", &ProbeDialog::On_Close));
    explicit ProbeDialog(std::string file = kDialogFile) : file_(std::move(file)) {}
    int bound = 0;
    int shown = 0;

protected:
    bool buildLayout() override {
        // A name other than the sample's only selects the failing contract and is not loaded
        // itself: "elsewhere" leads to test-layouts/none.csb, a null root, false from here and a
        // failed init().
        if (file_ != kDialogFile) {
            constexpr static auto kElsewhere =
                layout("test-layouts/none.csb", required(&ProbeDialog::m_Title, "bg/title"));
            return attachLayout(*this, kElsewhere);
        }
        return attachLayout(*this, kLayout);
    }
    void onLayoutBound() override { ++bound; }
    void onShown() override { ++shown; }

private:
    std::string file_;
};

class DialogBaseTest : public LayoutBindingTest {
protected:
    void SetUp() override {
        LayoutBindingTest::SetUp();
        setGuiEventSink(&sink_);
        sink_.screen = &screen_;
    }
    void TearDown() override {
        // The sink is registered by plain pointer, so it is cleared before the fixture that holds
        // it goes away.
        setGuiEventSink(nullptr);
        LayoutBindingTest::TearDown();
    }

    SinkProbe sink_;
    ScreenProbe screen_;
};

TEST_F(DialogBaseTest, InitBindsOnceAndEveryShowingRefreshes) {
    auto dialog = engine::create<ProbeDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->bound, 1);
    EXPECT_EQ(dialog->shown, 0) << "init alone shows nothing new";
    dialog->setVisible(false);
    dialog->setVisible(true);
    dialog->setVisible(true);
    // Of the three calls the hide adds nothing, and the second showing counts although the dialog
    // was already visible: 0 + 1 + 1.
    EXPECT_EQ(dialog->shown, 2);

    EXPECT_EQ(engine::create<ProbeDialog>("elsewhere"), nullptr) << "no layout, no dialog";
}

TEST_F(DialogBaseTest, AClosingDialogTellsTheScreenThroughTheSink) {
    auto dialog = engine::create<ProbeDialog>();
    ASSERT_NE(dialog, nullptr);
    scene->addChild(dialog);
    // The tap runs On_Close, which reaches the probe screen through the sink's GetCurrentScene.
    ASSERT_TRUE(engine::testing::tap(*dialog, "bg/ok"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(screen_.closedNotices, 1);

    sink_.screen = nullptr;  // between screens: nobody to tell
    // The first tap hid the dialog, so it has to be shown again before it can be touched.
    dialog->setVisible(true);
    ASSERT_TRUE(engine::testing::tap(*dialog, "bg/ok"));
    EXPECT_EQ(screen_.closedNotices, 1);
}

TEST_F(DialogBaseTest, TheMessageBoxAnswersThroughTheSink) {
    auto box = engine::create<CGameMessageBox>();
    ASSERT_NE(box, nullptr);
    scene->addChild(box);
    // Only the address matters: the test checks that the same pointer comes back, and the 7 is
    // never read.
    int context = 7;
    box->SetType(CGameMessageBox::kTypeOkCancel);
    box->setString("question");
    box->Set_OK_ID(5);
    box->Set_Cancel_ID(CGameMessageBox::kCancelNoEvent);
    box->setUserContext(&context);

    ASSERT_TRUE(engine::testing::tap(*box, "bg/cancel"));
    EXPECT_TRUE(sink_.events.empty()) << "Cancel id 1 raises nothing";
    // An answer that raises no event still gives input back, hence the single true.
    EXPECT_EQ(sink_.inputs, std::vector<bool>{true});

    // Neither ids nor context are set again: those given above survive the hiding, as the 5 and
    // the pointer below confirm.
    box->setVisible(true);
    ASSERT_TRUE(engine::testing::tap(*box, "bg/ok"));
    EXPECT_EQ(sink_.events, std::vector<int>{5});
    EXPECT_EQ(sink_.contexts, std::vector<void*>{&context});
    EXPECT_EQ(sink_.inputs, (std::vector<bool>{true, true}));
    EXPECT_FALSE(box->isVisible());

    setGuiEventSink(nullptr);  // no controller: the box only hides
    box->setVisible(true);
    ASSERT_TRUE(engine::testing::tap(*box, "bg/ok"));
    EXPECT_FALSE(box->isVisible());
    // Still the one event from the earlier OK, so the answer given without a sink was not
    // recorded.
    EXPECT_EQ(sink_.events.size(), 1u);
}

}  // namespace
