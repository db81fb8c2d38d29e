#pragma once
// Another process's resident memory and CPU time, read from /proc, for the load report.

#include <cstdint>
#include <optional>

namespace pelora::load {

struct ProcessUsage {
    std::int64_t residentBytes = 0;
    double cpuSeconds = 0;  // user and system time since it started
};

std::optional<ProcessUsage> readProcessUsage(int pid);

}  // namespace pelora::load
