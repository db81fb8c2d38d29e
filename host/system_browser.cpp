/*
 * Decides whether a text is a plain web address and starts xdg-open on it. openInSystemBrowser
 * runs isWebAddress first, so nothing is spawned for a refused address, and an accepted one
 * becomes a single argv entry. The started child is left to a detached thread that waits for it.
 */
#include "host/system_browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <thread>

#include "engine/base/log.h"

extern char** environ;

namespace host {
namespace {

// prefix must be lower case, since only the characters of text are folded.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char c) {
               return std::tolower(static_cast<unsigned char>(c)) == lower;
           });
}

}  // namespace

bool isWebAddress(std::string_view address) {
    std::string_view rest;
    if (startsWithNoCase(address, "https://")) {
        rest = address.substr(8);
    } else if (startsWithNoCase(address, "http://")) {
        rest = address.substr(7);
    } else {
        return false;
    }
    const bool printable = std::all_of(address.begin(), address.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 && byte < 0x7F;
    });
    const std::string_view hostPart = rest.substr(0, rest.find_first_of("/?#"));
    return printable && !hostPart.empty() && hostPart.front() != '@' && hostPart.front() != ':';
}

bool openInSystemBrowser(const std::string& address) {
    if (!isWebAddress(address)) {
        engine::log("Browser: not a web address, not opened");
        return false;
    }
    std::string program = "xdg-open";
    std::string argument = address;
    std::array<char*, 3> argv = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    // posix_spawnp returns the error number instead of setting errno, so failed itself goes to
    // strerror.
    const int failed =
        posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (failed != 0) {
        engine::log("Browser: cannot start xdg-open: %s", std::strerror(failed));
        return false;
    }
    // Reaped on the side, so that the window never waits for the browser.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return true;
}

}  // namespace host
