// What the core's tests ask of a failure: which kind of Error it was. Tests check the
// code, not the text, unless the text is what a user reads.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "core/base/error.h"

namespace velmora {

// gtest shows a code by its name.
inline void PrintTo(ErrorCode code, std::ostream* out) { *out << ErrorText(code); }

// The code of the Error that `work` throws, or nothing when it throws none (any other
// exception fails the test that asked).
template <class Work>
std::optional<ErrorCode> ThrownCode(Work&& work) {
    try {
        work();
    } catch (const Error& e) {
        return e.Code();
    }
    return std::nullopt;
}

}  // namespace velmora
