/*
 * Samples one process by parsing two /proc text files, one helper for each figure. A helper gives
 * nullopt when its file cannot be read or lacks the field, and readProcessUsage then gives no
 * sample at all, not half of one. The files are read one after the other, so the two figures
 * belong to slightly different moments.
 */
#include "tools/load/process_usage.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace pelora::load {

namespace {

std::optional<std::int64_t> residentBytesOf(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // "VmRSS:" is six characters; from "VmRSS: 2048 kB" the extraction skips the blanks,
            // stops before the unit and yields 2048 * 1024 = 2097152 bytes.
            std::istringstream fields(line.substr(6));
            std::int64_t kilobytes = 0;
            if (fields >> kilobytes) {
                return kilobytes * 1024;
            }
        }
    }
    return std::nullopt;
}

// Fields 14 and 15 of /proc/PID/stat, after the command name in parentheses (which may hold
// spaces, so the fields are counted from its closing parenthesis).
std::optional<double> cpuSecondsOf(int pid) {
    std::ifstream statFile("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // The last parenthesis, because the command name may itself contain one.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    long long user = 0, system = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) {
            user = std::stoll(field);
        } else if (index == 15) {
            system = std::stoll(field);
            const long ticks = sysconf(_SC_CLK_TCK);
            // At 100 ticks a second, 250 user and 50 system ticks make 3.0 seconds.
            return static_cast<double>(user + system) /
                   static_cast<double>(ticks > 0 ? ticks : 100);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<ProcessUsage> readProcessUsage(int pid) {
    const auto resident = residentBytesOf(pid);
    const auto cpu = cpuSecondsOf(pid);
    if (!resident || !cpu) {
        return std::nullopt;
    }
    return ProcessUsage{*resident, *cpu};
}

}  // namespace pelora::load
