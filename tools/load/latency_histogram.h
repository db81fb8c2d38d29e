#pragma once
// Latencies in microseconds, counted exactly up to 100 ms and as "slower" beyond, so the
// percentiles of a run of millions of samples come out without keeping the samples.

#include <cstdint>
#include <vector>

namespace pelora::load {

class LatencyHistogram {
public:
    static constexpr std::uint32_t kExactMicros = 100'000;

    LatencyHistogram() : counts_(kExactMicros + 2, 0) {}

    void add(std::int64_t micros);
    void merge(const LatencyHistogram& other);
    std::uint64_t count() const { return total_; }
    // The smallest latency at or below which `fraction` (0..1) of the samples lie; 0 without
    // samples, kExactMicros + 1 when it lies beyond the exact range.
    std::int64_t percentile(double fraction) const;
    std::int64_t max() const { return max_; }

private:
    std::vector<std::uint64_t> counts_;  // the last slot counts everything beyond the range
    std::uint64_t total_ = 0;
    std::int64_t max_ = 0;
};

}  // namespace pelora::load
