#include "tools/artgen/speech.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace artgen {
namespace {

// Two voices of the synthesiser's American English: a low male variant and a female one,
// slightly slower than its default so a short word carries across a table.
const char* voiceOf(Speaker speaker) {
    return speaker == Speaker::Male ? "en-us+m3" : "en-us+f3";
}

}  // namespace

void speak(const std::string& words, Speaker speaker, const std::filesystem::path& path,
           const SpeechOptions& options) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    const std::string out = path.string();
    // The words are checked to be plain lower-case words, so none reads as an option.
    std::vector<std::string> args = {
        options.program, "-v", voiceOf(speaker), "-s", "150", "-w", out, words};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    const int spawned =
        posix_spawnp(&child, options.program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + options.program + ": " + std::strerror(spawned));
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error("lost " + options.program + ": " + std::strerror(errno));
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(options.program + " failed for \"" + words + "\"");
    }
    // A WAV header alone is 44 bytes: anything not longer carries no sound.
    if (!std::filesystem::is_regular_file(path, ignored) ||
        std::filesystem::file_size(path, ignored) <= 44) {
        throw std::runtime_error(options.program + " wrote no sound for \"" + words + "\"");
    }
}

}  // namespace artgen
