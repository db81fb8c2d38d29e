/*
 * Checks LayoutLoader from the outside: it builds trees from a sample file, from inline JSON text
 * and through reader functions, then inspects the resulting widgets, timelines and log lines. The
 * fixture resets the shared director around each test and collects log lines in a vector, which
 * the failure tests search for the expected reason. Layouts and the format document under the
 * resource directory are inputs here too, so editing them can make these tests fail without any
 * code change. The last two tests load repeatedly through one reader to pin down what may be
 * reused between loads and what must be built anew.
 */
#include "engine/layout/layout_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/input/touch_testing.h"
#include "engine/layout/parsed_layout_cache.h"
#include "engine/widgets/button.h"
#include "engine/widgets/check_box.h"
#include "engine/widgets/clipping_node.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/list_view.h"
#include "engine/widgets/page_view.h"
#include "engine/widgets/progress_timer.h"
#include "engine/widgets/slider.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/text.h"
#include "engine/widgets/text_field.h"
#include "engine/widgets/web_view.h"

namespace engine {
namespace {

const std::string kResources = PELORA_RESOURCE_DIR;
// Built from kResources, which must stay defined above it: globals in one source file are
// initialised in the order they are written.
const std::string kDialog = kResources + "/test-layouts/Sample/Dialog.csb";

// The json code blocks of resources/README.md, in order.
std::vector<std::string> readmeExamples() {
    // If the file cannot be opened, the first getline fails and the result is empty; the caller
    // notices through its check on the number of blocks.
    std::ifstream in(kResources + "/README.md");
    std::vector<std::string> blocks;
    std::string line, block;
    bool inside = false;
    while (std::getline(in, line)) {
        // Fences are compared as whole lines, so an indented fence or one with trailing spaces is
        // not recognised. A block is stored only when its closing fence arrives, so an unclosed
        // one at the end of the file is dropped.
        if (!inside && line == "```json") {
            inside = true;
            block.clear();
        } else if (inside && line == "```") {
            inside = false;
            blocks.push_back(block);
        } else if (inside) {
            block += line + "\n";
        }
    }
    return blocks;
}

class LayoutLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::instance().resetForTesting();
        // The listener captures this fixture, so TearDown has to remove it before the object is
        // destroyed. Each line is copied into a string because the view need not outlive the call.
        setLogListener([this](std::string_view line) { logged.emplace_back(line); });
    }
    void TearDown() override {
        setLogListener(nullptr);
        // One test installs a default reader that captures its local variables by reference; it
        // must not remain in place once that test has returned.
        LayoutLoader::setDefaultReader(nullptr);
        Director::instance().resetForTesting();
    }
    // Matches a fragment of any line collected since the vector was last cleared, so a test that
    // loads several times should clear it before each load it wants to judge separately.
    bool loggedContaining(const std::string& text) const {
        for (const auto& line : logged) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::vector<std::string> logged;
};

// The expected values mirror Dialog.csb, so a change to that file has to be matched here.
TEST_F(LayoutLoaderTest, ARealLayoutFileBuildsEveryWidgetWithItsProperties) {
    std::shared_ptr<Node> root = LayoutLoader::load(kDialog);
    ASSERT_TRUE(root);
    EXPECT_STREQ(root->typeName(), "Layer");
    EXPECT_EQ(root->getName(), "Dialog");

    // Paths are relative to the node that is searched, so the root's own name is left out. When
    // the same tree hangs under a scene, the path starts with "Dialog" instead.
    auto bg = root->findAs<ui::Layout>("bg");
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->getTag(), 3);
    EXPECT_EQ(bg->getPosition(), Vec2(640, 360));
    EXPECT_EQ(bg->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(bg->getContentSize(), Size(800, 600));
    EXPECT_EQ(bg->getOpacity(), 200);
    EXPECT_TRUE(bg->isTouchEnabled());
    EXPECT_EQ(bg->getBackGroundImage(), "popup.png");
    EXPECT_EQ(bg->getBackGroundColor(), (Color3B{10, 20, 30}));

    auto title = root->findAs<ui::Text>("bg/title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->getString(), "상점");
    EXPECT_EQ(title->getFontSize(), 28);
    EXPECT_EQ(title->getColor(), (Color3B{255, 0, 0}));

    auto ok = root->findAs<ui::Button>("bg/ok");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->getTitleText(), "OK");
    EXPECT_EQ(ok->getPressedTexture(), "ok_on.png");
    EXPECT_EQ(ok->getTextureResType(), ui::TextureResType::PLIST);
    EXPECT_EQ(ok->getLocalZOrder(), 2);
    EXPECT_EQ(bg->getChildren().back(), ok);  // highest z draws last
    EXPECT_FALSE(root->findAs<ui::Button>("bg/cancel")->isEnabled());
    EXPECT_TRUE(root->findAs<ui::CheckBox>("bg/remember")->isSelected());
    EXPECT_EQ(root->findAs<ui::Slider>("bg/raise")->getPercent(), 30);
    auto pwd = root->findAs<ui::TextField>("bg/pwd");
    EXPECT_TRUE(pwd->isPasswordEnabled());
    EXPECT_EQ(pwd->getMaxLength(), 12);
    EXPECT_EQ(pwd->getPlaceHolder(), "Password");

    auto list = root->findAs<ui::ListView>("bg/list");
    ASSERT_EQ(list->getItems().size(), 2u);
    EXPECT_EQ(list->getItemsMargin(), 4);
    // List rows are reached by name through the list, just like ordinary children.
    EXPECT_EQ(root->findAs<ui::Text>("bg/list/row_1/label")->getString(), "second");
    EXPECT_EQ(root->findAs<ui::PageView>("bg/pages")->getPageCount(), 2u);

    auto timer = root->findAs<ProgressTimer>("bg/timer");
    EXPECT_EQ(timer->getType(), ProgressTimer::Type::BAR);
    EXPECT_EQ(timer->getPercentage(), 75);
    auto clip = root->findAs<ClippingNode>("bg/clip");
    // The stencil is held apart from the clipped content, which is found by path below as the
    // child "face".
    ASSERT_TRUE(clip->getStencil());
    EXPECT_EQ(clip->getStencil()->getContentSize(), Size(50, 50));
    auto face = root->findAs<Sprite>("bg/clip/face");
    EXPECT_EQ(face->getPictureName(), "face_3.png");
    EXPECT_TRUE(face->isFromSpriteFrame());
    auto avatar = root->findAs<ui::ImageView>("bg/avatar");
    EXPECT_EQ(avatar->getTextureName(), "avatar.png");
    EXPECT_EQ(avatar->getTextureResType(), ui::TextureResType::LOCAL);
    EXPECT_EQ(avatar->getScaleY(), 0.5f);
    EXPECT_EQ(avatar->getRotation(), 45);
    auto web = root->findAs<ui::WebView>("bg/web");
    EXPECT_EQ(web->getURL(), "https://notice.example/");
    EXPECT_FALSE(web->isVisible());
}

TEST_F(LayoutLoaderTest, ALoadedLayoutAnswersTapsThroughTheDispatcher) {
    auto scene = Scene::create();
    Director::instance().runWithScene(scene);
    scene->addChild(LayoutLoader::load(kDialog));
    EXPECT_TRUE(testing::tap(*scene, "Dialog/bg/ok"));
    EXPECT_FALSE(testing::tap(*scene, "Dialog/bg/cancel"));  // disabled in the file
    EXPECT_TRUE(testing::tap(*scene, "Dialog/bg/remember"));
    // The box is selected in the file, so a single tap turns it off.
    EXPECT_FALSE(scene->findAs<ui::CheckBox>("Dialog/bg/remember")->isSelected());
    EXPECT_FALSE(testing::tap(*scene, "Dialog/bg/list/row_0"));  // a plain panel: not touchable
}

TEST_F(LayoutLoaderTest, TheExamplesInTheFormatDocumentAreValid) {
    const auto examples = readmeExamples();
    // The examples are used by position: the first must be a layout with a timeline, the second a
    // sheet with a picture and frames. Adding or reordering json blocks in the document means
    // updating this test; the assertion also guards the indexing below.
    ASSERT_EQ(examples.size(), 2u);
    LoadedLayout layout = LayoutLoader::loadFromString(examples[0], "README example");
    ASSERT_TRUE(layout.root);
    ASSERT_TRUE(layout.timeline);
    EXPECT_TRUE(layout.root->findAs<ui::Button>("bg/ok"));
    EXPECT_TRUE(layout.timeline->hasRange("pulse"));

    const auto sheet = nlohmann::json::parse(examples[1]);
    EXPECT_TRUE(sheet["picture"].is_string());
    for (const auto& [name, rect] : sheet["frames"].items()) {
        for (const char* key : {"x", "y", "w", "h"}) {
            // The number has to be written as an integer: 4 passes, while 4.0 is parsed as
            // floating point and fails.
            EXPECT_TRUE(rect[key].is_number_integer()) << name << " " << key;
        }
    }
}

// A layout that breaks the format fails here, in the build, rather than on a player's screen.
TEST_F(LayoutLoaderTest, EveryLayoutInTheResourcesLoads) {
    int loaded = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kResources)) {
        if (entry.path().extension() == ".csb") {
            // An expectation rather than an assertion, so the walk goes on after a bad layout and
            // one run reports all of them.
            EXPECT_TRUE(LayoutLoader::load(entry.path().string()))
                << entry.path() << "\n"
                << (logged.empty() ? "" : logged.back());
            ++loaded;
        }
    }
    EXPECT_GT(loaded, 0);  // the walk found the files at all
}

TEST_F(LayoutLoaderTest, AMissingFileFailsLoudlyAndGivesNothing) {
    EXPECT_EQ(LayoutLoader::load("/nonexistent/Lobby/Layer_Lobby.csb"), nullptr);
    EXPECT_EQ(LayoutLoader::loadTimeline("/nonexistent/Lobby/Layer_Lobby.csb"), nullptr);
    EXPECT_TRUE(loggedContaining("Layout: cannot load /nonexistent/Lobby/Layer_Lobby.csb: "));
}

TEST_F(LayoutLoaderTest, AnInvalidFileFailsLoudlyAndGivesNothing) {
    // Each pass wraps the text in one more parent, so 100 passes give 101 nested nodes. The result
    // is still well-formed JSON, which means the failure must come from the loader's depth limit
    // and not from a syntax error.
    std::string deep = R"({"type": "Node"})";
    for (int i = 0; i < 100; ++i) {
        deep.insert(0, R"({"type": "Node", "children": [)").append("]}");
    }
    struct Case {
        std::string text, reason;
    };
    // Each reason is only a fragment of the expected message, so the wording around it can change.
    // Where a name precedes the colon, as in "b: ...", the case also requires the message to
    // identify the node. Limits are probed just past the edge where that matters: a range ending
    // at frame 11 in a timeline of duration 10.
    const Case cases[] = {
        {"", "not valid JSON"},
        {R"({"type": "Node", )", "not valid JSON"},
        {"[1, 2]", "must be a node object"},
        {R"({"name": "x"})", "x: node without \"type\""},
        {R"({"type": "Bogus"})", "unknown type \"Bogus\""},
        {R"({"type": "Node", "opacity": 300})", "\"opacity\" must be between 0 and 255"},
        {R"({"type": "Node", "position": [1]})", "\"position\" must be [x, y]"},
        {R"({"type": "Node", "position": [1, 1e30]})", "\"position\" is out of range"},
        {R"({"type": "Node", "visible": "yes"})", "\"visible\" must be true or false"},
        {R"({"type": "Node", "size": [-1, 5]})", "\"size\" must not be negative"},
        {R"({"type": "Node", "children": {}})", "\"children\" must be an array"},
        {R"({"type": "Node", "children": [{"type": "Button", "name": "b", "title": 5}]})",
         "b: \"title\" must be a string"},
        {R"({"type": "Node", "children": [{"type": "Sprite", "pictureSource": "web"}]})",
         "\"pictureSource\" must be"},
        {R"({"type": "Node", "timeline": {"tracks": [{"node": "nope", "property": "visible"}]}})",
         "track \"nope\": no such node"},
        {R"({"type": "Node", "timeline": {"tracks": [{"node": "", "property": "colour"}]}})",
         "unknown property \"colour\""},
        {R"({"type": "Node", "timeline": {"tracks": [{"node": "", "property": "opacity",
            "keys": [{"frame": 0, "value": "x"}]}]}})",
         "\"value\" must be a whole number"},
        {R"({"type": "Node", "timeline": {"duration": 10, "ranges": {"win_1": [0, 11]}}})",
         "\"range end\" must be between 0 and 10"},
        {R"({"type": "Node", "timeline": {"fps": 0}})", "\"fps\" must be above 0"},
        {deep, "nested too deep"},
    };
    for (const Case& c : cases) {
        // Without this, the prefix logged by an earlier case would satisfy the check for a later
        // one that logged nothing.
        logged.clear();
        LoadedLayout layout = LayoutLoader::loadFromString(c.text, "Test/Bad.csb");
        // Both parts must be empty even when only the timeline is wrong, so a caller does not
        // receive a tree whose animation was silently lost.
        EXPECT_FALSE(layout.root) << c.text;
        EXPECT_FALSE(layout.timeline) << c.text;
        EXPECT_TRUE(loggedContaining("Layout: cannot load Test/Bad.csb: ")) << c.text;
        EXPECT_TRUE(loggedContaining(c.reason))
            << c.text << "\nlogged: " << (logged.empty() ? "" : logged.back());
    }
}

TEST_F(LayoutLoaderTest, TheFileReaderHookResolvesTheClientsNames) {
    std::vector<std::string> asked;
    LayoutLoader::FileReader reader = [&](const std::string& path) -> std::optional<std::string> {
        asked.push_back(path);
        if (path == "Loading/Loading.csb") {
            return R"({"type": "Layer", "children": [{"type": "Text", "name": "percent"}]})";
        }
        return std::nullopt;
    };
    auto root = LayoutLoader::load("Loading/Loading.csb", reader);
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->findAs<ui::Text>("percent"));

    // The stored copy still refers to the same local vector, so calls made through the default
    // reader are recorded in it too.
    LayoutLoader::setDefaultReader(reader);
    EXPECT_TRUE(LayoutLoader::load("Loading/Loading.csb"));
    EXPECT_FALSE(LayoutLoader::load("Missing.csb"));
    // The repeated name shows that the reader is asked on each load, including one for a path that
    // has already been loaded.
    EXPECT_EQ(asked, (std::vector<std::string>{"Loading/Loading.csb", "Loading/Loading.csb",
                                               "Missing.csb"}));
}

TEST_F(LayoutLoaderTest, AFileReadAgainIsBuiltAfreshAndAChangedFileIsParsedAnew) {
    std::string text = R"({"type": "Layer", "children": [{"type": "Text", "name": "percent"}]})";
    // Returns whatever the variable holds at the time of the call, so assigning to it below acts
    // as changing the file on disk under the same path.
    LayoutLoader::FileReader reader = [&](const std::string&) { return text; };

    auto first = LayoutLoader::load("Cache/Screen.csb", reader);
    auto second = LayoutLoader::load("Cache/Screen.csb", reader);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // Editing one tree must not show up in the other: the two loads may share parsed data but not
    // nodes.
    first->findAs<ui::Text>("percent")->setString("changed");
    EXPECT_EQ(second->findAs<ui::Text>("percent")->getString(), "");

    // Same path, new content: a result remembered by path alone would return the old tree here.
    text = R"({"type": "Layer", "children": [{"type": "Button", "name": "ok"}]})";
    auto changed = LayoutLoader::load("Cache/Screen.csb", reader);
    ASSERT_TRUE(changed);
    EXPECT_TRUE(changed->findAs<ui::Button>("ok"));
    EXPECT_FALSE(changed->findAs<ui::Text>("percent"));

    // A document that parses but is no layout fails, and says so, every time.
    text = R"({"type": "Bogus"})";
    // The second round meets text that has already been parsed once; it must still fail and log,
    // not just return nothing quietly.
    for (int i = 0; i < 2; ++i) {
        logged.clear();
        EXPECT_FALSE(LayoutLoader::load("Cache/Screen.csb", reader));
        EXPECT_TRUE(loggedContaining("unknown type \"Bogus\""));
    }
}

TEST_F(LayoutLoaderTest, TheParsedDocumentsKeptAreBounded) {
    ParsedLayoutCache& cache = ParsedLayoutCache::instance();
    // The cache is a single shared instance, so entries left by earlier tests are removed first,
    // and this test's own entries at the end.
    cache.clear();
    const std::string text = R"({"type": "Node"})";
    LayoutLoader::FileReader reader = [&](const std::string&) { return text; };
    // Goes five distinct paths past the limit and checks the size after each load, so even a brief
    // overshoot is caught.
    for (std::size_t i = 0; i < ParsedLayoutCache::kMaxEntries + 5; ++i) {
        ASSERT_TRUE(LayoutLoader::load("Cache/" + std::to_string(i) + ".csb", reader));
        EXPECT_LE(cache.size(), ParsedLayoutCache::kMaxEntries);
    }
    // Rules out meeting the bound by keeping nothing at all.
    EXPECT_GT(cache.size(), 0u);
    cache.clear();
}

}  // namespace
}  // namespace engine
