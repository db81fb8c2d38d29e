// Every layout file shipped in resources/ loads, and each layout the code asks for has every
// widget the code looks up, with the type the code expects. The expected names are the lists
// the screens and dialogs themselves use (kLayoutWidgets next to each class).

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/layout/layout_loader.h"
#include "engine/layout/timeline.h"
#include "engine/widgets/text_field.h"
#include "net/edition_settings.h"
#include "scenes/entry/loading.h"
#include "scenes/entry/login_dlg.h"
#include "scenes/entry/login_scene.h"
#include "scenes/entry/member_join_dlg.h"
#include "ui/game_message_box.h"
#include "ui/layout_widgets.h"

namespace {

namespace fs = std::filesystem;

// One row per layout file the client loads. A screen or dialog adds its row here.
const LayoutContract kContracts[] = {
    {Loading::kLayoutFile, Loading::kLayoutWidgets},
    {CLogInScene::kLayoutFile, CLogInScene::kLayoutWidgets},
    {CLogInDlg::kLayoutFile, CLogInDlg::kLayoutWidgets},
    {CMemberJoinDlg::kLayoutFile, CMemberJoinDlg::kLayoutWidgets},
    {CMemberJoinDlg::kSponsorLayoutFile, CMemberJoinDlg::kSponsorLayoutWidgets},
    {CGameMessageBox::kLayoutFile, CGameMessageBox::kLayoutWidgets},
};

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

TEST(Layouts, EveryLayoutHasTheWidgetsItsCodeAsksFor) {
    const std::vector<LayoutFile> files = shippedLayouts();
    for (const LayoutContract& contract : kContracts) {
        int copies = 0;
        for (const LayoutFile& file : files) {
            if (file.name != contract.file) {
                continue;
            }
            ++copies;
            engine::LoadedLayout layout = load(file.path);
            ASSERT_TRUE(layout.root) << file.path;
            for (const LayoutWidget& widget : contract.widgets) {
                std::shared_ptr<engine::Node> node = layout.root->findByPath(widget.path);
                if (!node) {
                    ADD_FAILURE() << file.path.string() << ": no widget \"" << widget.path << "\"";
                    continue;
                }
                EXPECT_EQ(std::string_view(node->typeName()), widget.type)
                    << file.path.string() << ": \"" << widget.path << "\"";
            }
        }
        EXPECT_GT(copies, 0) << "no layout file " << contract.file << " under " << kResources;
    }
}

// The loading screen runs its layout's timeline looping from frame 0: the file must have one,
// and it must move the animation node.
TEST(Layouts, LoadingLayoutAnimatesTheLoadingNode) {
    engine::LoadedLayout layout = load(kResources / Loading::kLayoutFile);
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
        const char* file;
        const char* field;
    } fields[] = {
        {CLogInDlg::kLayoutFile, "edit_PWD"},
        {CMemberJoinDlg::kLayoutFile, "edit_PWD"},
        {CMemberJoinDlg::kLayoutFile, "edit_PWD_Re"},
        {CMemberJoinDlg::kSponsorLayoutFile, "edit_PWD"},
        {CMemberJoinDlg::kSponsorLayoutFile, "edit_PWD_Re"},
    };
    for (const auto& f : fields) {
        engine::LoadedLayout layout = load(kResources / f.file);
        ASSERT_TRUE(layout.root) << f.file;
        auto field = layout.root->findAs<engine::ui::TextField>(f.field);
        ASSERT_TRUE(field) << f.file << " " << f.field;
        EXPECT_TRUE(field->isPasswordEnabled()) << f.file << " " << f.field;
    }
}

}  // namespace
