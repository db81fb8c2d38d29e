// Replays seed corpora through the fuzz targets without libFuzzer, so every corpus runs as a
// test in the sanitizer tree: pelora_fuzz_replay TARGET FILE_OR_DIR...
// A fault aborts under the sanitizers as it would under the fuzzer.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_targets.h"

namespace {

std::vector<std::filesystem::path> inputsIn(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
    } else {
        files.push_back(path);
    }
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TARGET FILE_OR_DIR...\n", argv[0]);
        return 2;
    }
    const FuzzTarget* target = nullptr;
    for (const FuzzTarget& t : kFuzzTargets) {
        if (std::strcmp(t.name, argv[1]) == 0) {
            target = &t;
        }
    }
    if (target == nullptr) {
        std::fprintf(stderr, "unknown fuzz target %s\n", argv[1]);
        return 2;
    }
    size_t replayed = 0;
    for (int i = 2; i < argc; ++i) {
        for (const auto& file : inputsIn(argv[i])) {
            std::ifstream in(file, std::ios::binary);
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>()};
            target->run(bytes.data(), bytes.size());
            ++replayed;
        }
    }
    std::printf("%s: replayed %zu inputs\n", target->name, replayed);
    return replayed > 0 ? 0 : 1;
}
