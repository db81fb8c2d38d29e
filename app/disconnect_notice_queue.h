#pragma once
// The disconnect-notice queue: the network thread pushes connection failure codes, the main
// controller pops at most one per frame. One lock guards both ends.

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

class DisconnectNoticeQueue {
public:
    // Codes the connection manager reports.
    static constexpr int32_t kConnectFailed = 0;
    static constexpr int32_t kConnectionLost = 1;

    // Any thread.
    void push(int32_t code) {
        std::lock_guard<std::mutex> lock(mutex_);
        codes_.push_back(code);
    }

    // The oldest code, removed; nothing when the queue is empty.
    std::optional<int32_t> pop() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (codes_.empty()) {
            return std::nullopt;
        }
        int32_t code = codes_.front();
        codes_.pop_front();
        return code;
    }

    size_t size() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return codes_.size();
    }

private:
    mutable std::mutex mutex_;
    std::deque<int32_t> codes_;
};
