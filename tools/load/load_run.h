#pragma once
// A whole load run: the clients spread over the threads (one io_context each), started evenly
// over the ramp, played for the duration, then stopped; the threads' statistics merged into
// the report.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "net/scrambler.h"
#include "tools/load/load_options.h"
#include "tools/load/load_stats.h"
#include "tools/load/process_usage.h"

namespace pelora::load {

struct LoadReport {
    int clients = 0;
    int threads = 0;
    double rampSeconds = 0;
    double windowSeconds = 0;
    int connected = 0;
    int loggedOn = 0;
    int seated = 0;
    double lastLogonSeconds = 0;  // after the run's start
    ThreadStats totals;
    std::optional<ProcessUsage> serverBefore;
    std::optional<ProcessUsage> serverAfter;

    std::uint64_t errorCount() const;
    void print(std::ostream& out) const;
};

// `progress` gets a line a second while the run lasts (nullptr: quiet).
LoadReport runLoad(const LoadOptions& options, const ScramblerKey& key, const std::string& password,
                   std::ostream* progress);

}  // namespace pelora::load
