// The stop the picture code (decoding, quantizing) checks: a std::stop_token with the
// one question that code asks of it. Everything else takes the std::stop_token itself
// (core/base/workobserver.h).
#pragma once

#include <stop_token>
#include <utility>

#include "core/base/workobserver.h"

namespace velmora {

class CancelToken {
public:
    // A token that never asks to stop.
    CancelToken() = default;
    CancelToken(std::stop_token token) : token_(std::move(token)) {}  // NOLINT(google-explicit-constructor)

    bool Requested() const noexcept { return token_.stop_requested(); }
    explicit operator bool() const noexcept { return token_.stop_possible(); }
    operator const std::stop_token&() const noexcept { return token_; }  // NOLINT(google-explicit-constructor)

private:
    std::stop_token token_;
};

}  // namespace velmora
