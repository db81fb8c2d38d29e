#pragma once
// Figures the server keeps about itself; tests and the shutdown log read them from any thread.

#include <atomic>
#include <cstdint>

namespace pelora::server {

struct ServerCounters {
    std::atomic<std::uint64_t> sessionsAccepted{0};
    std::atomic<std::uint64_t> sessionsOpen{0};
    std::atomic<std::uint64_t> sessionsClosedForFaults{0};  // bad frames, full send queues
    std::atomic<std::uint64_t> logonsSucceeded{0};
    std::atomic<std::uint64_t> logonsFailed{0};
    std::atomic<std::uint64_t> kicks{0};
    std::atomic<std::uint64_t> signUps{0};
    std::atomic<std::uint64_t> messagesIn{0};
    std::atomic<std::uint64_t> messagesOut{0};
    std::atomic<std::uint64_t> messagesRefusedForPhase{0};  // e.g. a balance query before logon
    std::atomic<std::uint64_t> messagesUnrouted{0};         // opcodes no service serves
};

}  // namespace pelora::server
