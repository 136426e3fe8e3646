/*
 * Reads this process's memory figures from /proc and resets the peak that PeakResidentKiB reports.
 */
#include "peakmemory.h"

#include <fstream>
#include <string>

namespace velmora::testsupport {

namespace {

// Finds the line starting with field; stoll skips the blanks after it and stops before the unit.
std::int64_t StatusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stoll(line.substr(field.size()));
    return -1;
}

}  // namespace

std::int64_t ResidentKiB() { return StatusKiB("VmRSS:"); }

std::int64_t PeakResidentKiB() { return StatusKiB("VmHWM:"); }

bool ResetPeakMemory() { return bool(std::ofstream("/proc/self/clear_refs") << "5"); }

}  // namespace velmora::testsupport
