// Stopping a long operation: the caller owns a flag and hands the operation a token
// that reads it. Every long operation (a folder export, an action export, writing a
// file after a signal) stops the same way, with an Error of code Cancelled.
#pragma once

#include <atomic>
#include <string>

#include "core/base/error.h"

namespace velmora {

class CancelToken {
public:
    // A token that never asks to stop.
    CancelToken() = default;
    // A job's or a signal handler's flag is its token; nullptr never asks to stop.
    CancelToken(const std::atomic<bool>* flag) : flag_(flag) {}  // NOLINT(google-explicit-constructor)

    bool Requested() const noexcept { return flag_ && flag_->load(std::memory_order_relaxed); }
    explicit operator bool() const noexcept { return flag_ != nullptr; }

private:
    const std::atomic<bool>* flag_ = nullptr;
};

// The Error a stopped operation ends with; `text` says what was stopped.
inline Error CancelledError(const std::string& text) { return Error(ErrorCode::Cancelled, text); }

}  // namespace velmora
