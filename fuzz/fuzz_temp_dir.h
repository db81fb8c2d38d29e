#pragma once
// A directory of the fuzz process's own, made once and removed at exit, for the targets that
// read real files.

#include <unistd.h>

#include <filesystem>
#include <string>

namespace fuzz {

inline const std::filesystem::path& processTempDir() {
    struct Dir {
        std::filesystem::path path;
        Dir()
            : path(std::filesystem::temp_directory_path() /
                   ("pelora-fuzz-" + std::to_string(::getpid()))) {
            std::filesystem::create_directories(path);
        }
        ~Dir() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Dir dir;
    return dir.path;
}

}  // namespace fuzz
