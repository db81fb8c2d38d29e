#pragma once
// LogCapture: keeps every log line written while it lives, for tests that check what was logged
// (or that a secret never was). One at a time: it is the log's one listener while it lives.

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/log.h"

namespace engine::testing {

class LogCapture {
public:
    LogCapture() {
        engine::setLogListener([this](std::string_view line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    ~LogCapture() { engine::setLogListener(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

    // The lines that start with `prefix`.
    std::vector<std::string> matching(std::string_view prefix) const {
        std::vector<std::string> found;
        for (const std::string& line : lines()) {
            if (line.rfind(prefix, 0) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }

    // Whether any line contains `text`.
    bool mentions(std::string_view text) const {
        for (const std::string& line : lines()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // How many lines contain `text`.
    size_t countContaining(std::string_view text) const {
        const std::vector<std::string> all = lines();
        return static_cast<size_t>(std::count_if(all.begin(), all.end(), [&](const std::string& l) {
            return l.find(text) != std::string::npos;
        }));
    }

    // How many lines are exactly `line`.
    size_t count(std::string_view line) const {
        const std::vector<std::string> all = lines();
        return static_cast<size_t>(std::count(all.begin(), all.end(), std::string(line)));
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace engine::testing
