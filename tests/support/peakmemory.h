// Peak memory, of this process or of a finished child, in KiB (as the kernel counts it).
// Under the sanitizers the figures hold their own bookkeeping, so the tests that bound
// memory skip there (kSanitized).
#pragma once

#include <cstdint>

namespace velmora::testsupport {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

inline constexpr std::int64_t kMiB = 1024;  // in KiB

// What a run of the command line needs besides its work: code, libraries, stdio buffers.
inline constexpr std::int64_t kCliBaseKiB = 48 * kMiB;

// This process's resident size now, and its peak since the last ResetPeakMemory (or its
// start); -1 where /proc does not tell.
std::int64_t ResidentKiB();
std::int64_t PeakResidentKiB();

// Starts a new peak from the present size; false where the system cannot.
bool ResetPeakMemory();

}  // namespace velmora::testsupport
