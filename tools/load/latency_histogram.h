#pragma once
// Latencies in microseconds, counted exactly up to 100 ms and to the millisecond up to a
// minute, so the percentiles of a run of millions of samples come out without keeping the
// samples, and a slow tail is reported as slow as it was.

#include <cstdint>
#include <vector>

namespace pelora::load {

class LatencyHistogram {
public:
    static constexpr std::int64_t kExactMicros = 100'000;
    static constexpr std::int64_t kCoarseMicros = 60'000'000;
    static constexpr std::int64_t kCoarseStep = 1'000;

    LatencyHistogram()
        : counts_(static_cast<std::size_t>(kExactMicros + 1 +
                                           (kCoarseMicros - kExactMicros) / kCoarseStep + 1),
                  0) {}

    void add(std::int64_t micros);
    void merge(const LatencyHistogram& other);
    std::uint64_t count() const { return total_; }
    // The smallest latency at or below which `fraction` (0..1) of the samples lie (to the
    // microsecond up to 100 ms, to the millisecond beyond, the largest sample beyond a minute);
    // 0 without samples.
    std::int64_t percentile(double fraction) const;
    std::int64_t max() const { return max_; }

private:
    static std::size_t slotOf(std::int64_t micros);
    std::int64_t valueOf(std::size_t slot) const;

    std::vector<std::uint64_t> counts_;  // the last slot counts everything beyond a minute
    std::uint64_t total_ = 0;
    std::int64_t max_ = 0;
};

}  // namespace pelora::load
