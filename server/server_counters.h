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
    std::atomic<std::uint64_t> connectionsRefused{0};       // over the per-address or total cap
    std::atomic<std::uint64_t> acceptErrors{0};             // failed accepts (e.g. no descriptors)
    std::atomic<std::uint64_t> sessionsTimedOut{0};         // logon, idle or partial-frame deadline
    // Logons answered without a challenge (a delay or a lock-out), and sign-ups refused for the
    // connection's or the address's limit.
    std::atomic<std::uint64_t> logonsThrottled{0};
    std::atomic<std::uint64_t> signUpsLimited{0};
    // The lobby: tables made by players, seats taken (made, joined, quick joined), lobby
    // requests refused (a full or unaffordable table, a wrong password ...).
    std::atomic<std::uint64_t> tablesMade{0};
    std::atomic<std::uint64_t> seatsTaken{0};
    std::atomic<std::uint64_t> lobbyRequestsRefused{0};
    // Chat lines relayed, and refused (the rate, a notice from a player, an unknown kind).
    std::atomic<std::uint64_t> chatLinesRelayed{0};
    std::atomic<std::uint64_t> chatLinesRefused{0};
    std::atomic<std::uint64_t> refillsGranted{0};
    std::atomic<std::uint64_t> refillsRefused{0};
    std::atomic<std::uint64_t> jackpotDrips{0};
    // The dealt tables: hands settled, and table events a dealer refused (out of turn, a stale
    // game number, another seat named ...).
    std::atomic<std::uint64_t> handsSettled{0};
    std::atomic<std::uint64_t> tableEventsRefused{0};
    // Safe movements, presents sent and accepted, purchases, deposit requests and store
    // credits done, and those refused.
    std::atomic<std::uint64_t> economyRequestsDone{0};
    std::atomic<std::uint64_t> economyRequestsRefused{0};
};

}  // namespace pelora::server
