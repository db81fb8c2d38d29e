#pragma once
// What the clients of one load thread saw, kept by that thread alone and merged at the end, and
// the few counts every thread bumps for the progress line.

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>

#include "tools/load/latency_histogram.h"

namespace pelora::load {

struct ThreadStats {
    // From sending a bet request to the server's news of that bet.
    LatencyHistogram actionLatency;
    std::map<std::string, std::uint64_t> errors;
    // Hands whose result came while measuring, as room id << 32 | game number: every player at
    // the table sees the same hand, so a set counts it once.
    std::unordered_set<std::uint64_t> hands;
    std::uint64_t resultsSeen = 0;
    std::uint64_t bigTwoResultsSeen = 0;

    void error(const std::string& kind) { ++errors[kind]; }
    void merge(const ThreadStats& other);
};

struct SharedCounters {
    std::atomic<int> connected{0};
    std::atomic<int> loggedOn{0};
    std::atomic<int> seated{0};
    std::atomic<std::uint64_t> actions{0};
    std::atomic<bool> measuring{false};
    // Microseconds since the run's start of the latest logon reply.
    std::atomic<std::int64_t> lastLogonMicros{0};
};

}  // namespace pelora::load
