/*
 * Maps error codes to fixed names, and system error numbers from writing to error codes.
 */
#include "core/base/error.h"

#include <cerrno>

namespace velmora {

std::string_view ErrorText(ErrorCode code) {
    // Has no default case, so a compiler can warn when a new code lacks a name. A value outside
    // the enum falls through to "unknown".
    switch (code) {
        case ErrorCode::NotABin: return "not-a-bin";
        case ErrorCode::Damaged: return "damaged";
        case ErrorCode::TooLarge: return "too-large";
        case ErrorCode::Missing: return "missing";
        case ErrorCode::Read: return "read";
        case ErrorCode::Write: return "write";
        case ErrorCode::NoSpace: return "no-space";
        case ErrorCode::GuardRefused: return "guard-refused";
        case ErrorCode::Cancelled: return "cancelled";
        case ErrorCode::Usage: return "usage";
        case ErrorCode::BadValue: return "bad-value";
        case ErrorCode::OutOfMemory: return "out-of-memory";
        case ErrorCode::Library: return "library";
        case ErrorCode::Internal: return "internal";
    }
    return "unknown";
}

// Takes the number as an argument because errno may change between the failed call and this one.
ErrorCode WriteErrorCode(int errorNumber) {
    return errorNumber == ENOSPC || errorNumber == EDQUOT ? ErrorCode::NoSpace : ErrorCode::Write;
}

}  // namespace velmora
