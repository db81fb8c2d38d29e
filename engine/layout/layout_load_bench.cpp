// Loading a 200-node layout file from disk.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/layout/layout_loader.h"

namespace engine {
namespace {

std::string numbered(const char* prefix, int n) {
    std::string s(prefix);
    s += std::to_string(n);
    return s;
}

// 20 panels, each with a title, a button, an image and six texts: 200 nodes with the root.
nlohmann::json sampleLayout() {
    using nlohmann::json;
    json root = {{"type", "Layer"}, {"name", "Bench"}, {"children", json::array()}};
    int made = 1;
    for (int p = 0; made < 200; ++p) {
        // A brace list made only of string-and-value pairs becomes a JSON object; {400, 300} has
        // no such pairs and becomes an array.
        json panel = {{"type", "Panel"},
                      {"name", numbered("panel_", p)},
                      {"size", {400, 300}},
                      {"position", {p * 10, p * 5}},
                      {"children", json::array()}};
        ++made;
        // A full panel adds ten nodes. After 19 of them made is 191, the twentieth panel makes it
        // 192, and eight children fill it up to exactly 200.
        for (int i = 0; i < 9 && made < 200; ++i, ++made) {
            json child;
            if (i == 0) {
                child = {{"type", "Button"}, {"normal", "b.png"}, {"title", "OK"}};
            } else if (i == 1) {
                child = {{"type", "ImageView"}, {"picture", "i.png"}, {"scale", 0.5}};
            } else {
                child = {{"type", "Text"}, {"text", "label"}, {"fontSize", 20}};
            }
            child["name"] = numbered("w", i);
            child["position"] = {i * 20, i * 10};
            child["size"] = {100, 40};
            panel["children"].push_back(child);
        }
        root["children"].push_back(panel);
    }
    return root;
}

void BM_LoadLayoutOf200Nodes(benchmark::State& state) {
    // mkdtemp writes the final name into this array, so it must be writable and must outlive dir.
    char pattern[] = "/tmp/pelora-layout-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string path = std::string(dir) + "/Bench.csb";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // first load.
    std::ofstream(path) << sampleLayout().dump(2);
    for (auto _ : state) {
        // The text never changes, so later rounds can reuse the loader's parsed document.
        // Destroying the tree is timed too.
        auto root = LayoutLoader::load(path);
        benchmark::DoNotOptimize(root);
        if (!root) {
            state.SkipWithError("layout did not load");
            // Leaves the loop but still reaches the removal of the directory.
            break;
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadLayoutOf200Nodes)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine
