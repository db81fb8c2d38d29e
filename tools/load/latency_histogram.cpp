/*
 * Counts latencies in a fixed row of slots. slotOf turns a latency into a slot and valueOf turns
 * it back, so the two must change together; percentile walks the counts upwards until it reaches
 * the wanted rank.
 */
#include "tools/load/latency_histogram.h"

#include <algorithm>
#include <cmath>

namespace pelora::load {

std::size_t LatencyHistogram::slotOf(std::int64_t micros) {
    if (micros <= kExactMicros) {
        return static_cast<std::size_t>(micros);
    }
    // 250,700 gives coarse step 150 and slot 100,151, which valueOf reads back as 250,000, the
    // bottom of that millisecond.
    const std::int64_t coarse = (std::min(micros, kCoarseMicros) - kExactMicros) / kCoarseStep;
    return static_cast<std::size_t>(kExactMicros + 1 + coarse) + (micros > kCoarseMicros ? 1 : 0);
}

std::int64_t LatencyHistogram::valueOf(std::size_t slot) const {
    const auto index = static_cast<std::int64_t>(slot);
    if (index <= kExactMicros) {
        return index;
    }
    // The last slot has no upper edge, so the largest sample stands for it.
    if (slot + 1 == counts_.size()) {
        return max_;
    }
    return kExactMicros + (index - kExactMicros - 1) * kCoarseStep;
}

void LatencyHistogram::add(std::int64_t micros) {
    micros = std::max<std::int64_t>(micros, 0);
    // Above a minute slotOf gives 160,002, one past the end; the min brings it back to the last
    // slot.
    ++counts_[std::min(slotOf(micros), counts_.size() - 1)];
    ++total_;
    max_ = std::max(max_, micros);
}

void LatencyHistogram::merge(const LatencyHistogram& other) {
    for (std::size_t i = 0; i < counts_.size(); ++i) {
        counts_[i] += other.counts_[i];
    }
    total_ += other.total_;
    max_ = std::max(max_, other.max_);
}

std::int64_t LatencyHistogram::percentile(double fraction) const {
    if (total_ == 0) {
        return 0;
    }
    fraction = std::clamp(fraction, 0.0, 1.0);
    // A rank of at least 1 makes fraction 0 give the smallest sample; 0.95 of 10 samples asks for
    // the 10th.
    const auto wanted = std::max<std::uint64_t>(
        1, static_cast<std::uint64_t>(std::ceil(fraction * static_cast<double>(total_))));
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < counts_.size(); ++i) {
        seen += counts_[i];
        if (seen >= wanted) {
            return valueOf(i);
        }
    }
    return max_;
}

}  // namespace pelora::load
