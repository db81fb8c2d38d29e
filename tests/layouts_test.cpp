// Every layout file shipped in resources/ loads, and each layout a registered screen or dialog
// builds from has every widget its contract binds, with the type of the member it goes into.
// The contracts are the ones the screens and dialogs bind with at run time (kLayout next to
// each class), read from the registry of every screen and popup.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/scene_ids.h"
#include "app/startup/screen_registry.h"
#include "engine/layout/layout_loader.h"
#include "engine/layout/timeline.h"
#include "engine/widgets/text_field.h"
#include "net/edition_settings.h"
#include "scenes/entry/loading.h"
#include "scenes/entry/login_dlg.h"
#include "scenes/entry/member_join_dlg.h"
#include "ui/layout_binding.h"
#include "ui/popup_ids.h"

namespace {

namespace fs = std::filesystem;

// Every contract of every registered screen and dialog, named for failure messages.
struct NamedContract {
    std::string owner;
    LayoutContract contract;
};

std::vector<NamedContract> registeredContracts() {
    std::vector<NamedContract> contracts;
    for (const ScreenEntry& screen : builtinScreens()) {
        for (const LayoutContract& contract : screen.layouts) {
            contracts.push_back(
                {"scene " + std::to_string(screen.sceneId) + " " + std::string(screen.className),
                 contract});
        }
    }
    for (const PopupEntry& dialog : builtinPopups()) {
        for (const LayoutContract& contract : dialog.layouts) {
            contracts.push_back(
                {"popup " + std::to_string(dialog.popupId) + " " + std::string(dialog.className),
                 contract});
        }
    }
    return contracts;
}

const fs::path kResources = PELORA_RESOURCE_DIR;

// The editions' own resource directories: a layout below one of them replaces the shared one
// of the same name for that edition, so it owes the code the same widgets.
std::set<std::string> editionDirectories() {
    std::set<std::string> dirs;
    for (int edition = 0; edition <= 5; ++edition) {
        std::optional<EditionSettings> settings =
            loadEditionSettings((kResources / "editions.json").string(), edition);
        if (settings && !settings->searchPath.empty()) {
            dirs.insert(settings->searchPath);
        }
    }
    return dirs;
}

struct LayoutFile {
    fs::path path;
    std::string name;  // as the code asks for it, without an edition directory
};

std::vector<LayoutFile> shippedLayouts() {
    const std::set<std::string> editions = editionDirectories();
    std::vector<LayoutFile> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kResources)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".csb") {
            continue;
        }
        fs::path relative = entry.path().lexically_relative(kResources);
        if (auto first = relative.begin(); first != relative.end() && editions.count(*first)) {
            relative = relative.lexically_relative(*first);
        }
        files.push_back({entry.path(), relative.generic_string()});
    }
    return files;
}

engine::LoadedLayout load(const fs::path& path) {
    return engine::LayoutLoader::loadWithTimeline(path.string(),
                                                  &engine::LayoutLoader::readPlainFile);
}

TEST(Layouts, EveryShippedLayoutLoads) {
    const std::vector<LayoutFile> files = shippedLayouts();
    ASSERT_FALSE(files.empty());
    for (const LayoutFile& file : files) {
        EXPECT_TRUE(load(file.path).root) << file.path;
    }
}

// Every id of the scene table has a screen, and every registered screen and dialog names the
// layout it builds from.
TEST(Layouts, TheRegistryCoversEveryScreenId) {
    std::set<int32_t> ids;
    for (const ScreenEntry& screen : builtinScreens()) {
        EXPECT_TRUE(isKnownSceneId(screen.sceneId)) << screen.sceneId;
        EXPECT_TRUE(ids.insert(screen.sceneId).second) << "twice: " << screen.sceneId;
        EXPECT_FALSE(screen.layouts.empty()) << screen.className;
        // The factory under an id makes that id's screen.
        std::shared_ptr<CUI_Base> made = screen.construct();
        ASSERT_NE(made, nullptr) << screen.className;
        EXPECT_EQ(made->typeName(), screen.className);
    }
    for (int id : {kSceneLoading, kSceneLogin, kSceneChannel, kSceneLobby, kSceneHoldem,
                   kSceneBigTwo, kSceneBaccarat, kSceneBlackjack}) {
        EXPECT_TRUE(ids.count(id)) << "no screen for scene " << id;
    }
    std::set<int> popups;
    for (const PopupEntry& dialog : builtinPopups()) {
        EXPECT_TRUE(popup::isValidId(dialog.popupId)) << dialog.popupId;
        EXPECT_TRUE(popups.insert(dialog.popupId).second) << "twice: " << dialog.popupId;
        EXPECT_FALSE(dialog.layouts.empty()) << dialog.className;
        std::shared_ptr<engine::Node> made = dialog.construct();
        ASSERT_NE(made, nullptr) << dialog.className;
        EXPECT_EQ(made->typeName(), dialog.className);
    }
}

// Optional widgets are skipped at run time, but the layouts we ship have them all: a name the
// code binds that no shipped file has is a typo until proven otherwise.
TEST(Layouts, EveryLayoutHasTheWidgetsItsContractBinds) {
    const std::vector<LayoutFile> files = shippedLayouts();
    for (const NamedContract& named : registeredContracts()) {
        const LayoutContract& contract = named.contract;
        SCOPED_TRACE(named.owner);
        int copies = 0;
        for (const LayoutFile& file : files) {
            if (file.name != contract.file) {
                continue;
            }
            ++copies;
            engine::LoadedLayout layout = load(file.path);
            ASSERT_TRUE(layout.root) << file.path;
            for (const WidgetCheck& widget : contract.widgets) {
                std::shared_ptr<engine::Node> node = layout.root->findByPath(widget.path);
                if (!node) {
                    ADD_FAILURE() << file.path.string() << ": no widget \"" << widget.path << "\"";
                    continue;
                }
                EXPECT_TRUE(widget.hasType(*node))
                    << file.path.string() << ": \"" << widget.path << "\" is a " << node->typeName()
                    << ", the code wants a " << widget.typeName();
            }
        }
        EXPECT_GT(copies, 0) << "no layout file " << contract.file << " under " << kResources;
    }
}

// The loading screen runs its layout's timeline looping from frame 0: the file must have one,
// and it must move the animation node.
TEST(Layouts, LoadingLayoutAnimatesTheLoadingNode) {
    engine::LoadedLayout layout = load(kResources / std::string(Loading::kLayout.file));
    ASSERT_TRUE(layout.root);
    ASSERT_TRUE(layout.timeline);
    EXPECT_GT(layout.timeline->getDuration(), 0);
    bool movesAnimation = false;
    for (const engine::TimelineTrack& track : layout.timeline->tracks()) {
        movesAnimation |= track.nodePath == "aniLoading" && track.keys.size() > 1;
    }
    EXPECT_TRUE(movesAnimation);
}

// The sign-up dialog's password fields and the login form's password field hide what is typed
// (screen dumps and a watching neighbour see only the mask).
TEST(Layouts, PasswordFieldsAreMasked) {
    const struct {
        std::string_view file;
        const char* field;
    } fields[] = {
        {CLogInDlg::kLayout.file, "edit_PWD"},
        {CMemberJoinDlg::kLayout.file, "edit_PWD"},
        {CMemberJoinDlg::kLayout.file, "edit_PWD_Re"},
        {CMemberJoinDlg::kSponsorLayout.file, "edit_PWD"},
        {CMemberJoinDlg::kSponsorLayout.file, "edit_PWD_Re"},
    };
    for (const auto& f : fields) {
        engine::LoadedLayout layout = load(kResources / std::string(f.file));
        ASSERT_TRUE(layout.root) << f.file;
        auto field = layout.root->findAs<engine::ui::TextField>(f.field);
        ASSERT_TRUE(field) << f.file << " " << f.field;
        EXPECT_TRUE(field->isPasswordEnabled()) << f.file << " " << f.field;
    }
}

}  // namespace
