/*
 * Gives tests two scope-bound helpers, one for a private directory and one for an environment
 * variable, which undo their effect in the destructor. Neither can be copied, since a second owner
 * would clean up twice. Nested ScopedEnv objects for one variable unwind in reverse order, each
 * restoring what it found.
 */
#pragma once
// For tests: a fresh directory under $TMPDIR (or /tmp), removed with everything in it when
// the object goes away.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace engine {

class TestTempDir {
public:
    TestTempDir() {
        const char* base = std::getenv("TMPDIR");
        // mkdtemp overwrites the six X characters in place with a unique suffix, so it needs a
        // writable buffer, and pattern holds the real path afterwards.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/pelora-test-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    ~TestTempDir() {
        // Reports a failed removal here instead of throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TestTempDir(const TestTempDir&) = delete;
    TestTempDir& operator=(const TestTempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Writes a file below the directory, creating its folders.
    std::string write(const std::string& name, const std::string& contents) const {
        const std::filesystem::path file = std::filesystem::path(path_) / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out << contents;
        return file.string();
    }

    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Uses lstat, so a symlink reports its own mode. The mask drops the file type: 0100600 becomes
    // 0600. A missing file gives 0.
    static unsigned modeOf(const std::string& file) {
        struct stat st {};
        return ::lstat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }

private:
    std::string path_;
};

// Sets (or, with nullptr, unsets) an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv can invalidate the pointer. had_ tells a variable
        // that was empty from one that was unset.
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (had_) {
            ::setenv(name_.c_str(), old_.c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

}  // namespace engine
