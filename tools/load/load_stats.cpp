/*
 * Adds one thread's statistics to a running total.
 */
#include "tools/load/load_stats.h"

namespace pelora::load {

void ThreadStats::merge(const ThreadStats& other) {
    actionLatency.merge(other.actionLatency);
    for (const auto& [kind, count] : other.errors) {
        errors[kind] += count;
    }
    // A set union: a hand seen from several threads still counts once.
    hands.insert(other.hands.begin(), other.hands.end());
    resultsSeen += other.resultsSeen;
    bigTwoResultsSeen += other.bigTwoResultsSeen;
}

}  // namespace pelora::load
