/*
 * Parses by hand, character by character, so neither the locale nor surrounding spaces are
 * tolerated or consulted. TryStrToInt and TryHexColour return nothing for text they refuse;
 * StrToInt builds on the former and throws with the text from NotAnIntegerMessage. IsNumeric
 * stands apart: it looks at digits only, not at range.
 */
#include "core/base/integertext.h"

#include <limits>

#include "core/base/types.h"

namespace velmora {

bool IsNumeric(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // Refuses both the empty text and a lone sign.
    if (pos == text.size()) return std::nullopt;
    // Accumulate as a negative number so that INT32_MIN fits.
    std::int64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked after each digit, so `value` is at most 2147483648 before the next
        // multiplication and cannot overflow 64 bits. That one extra value passes here for
        // "-2147483648"; without the minus the test after the loop refuses it.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return std::int32_t(value);
}

std::string NotAnIntegerMessage(std::string_view text) {
    constexpr std::string_view kTail = "' is not a valid integer value";
    std::string message;
    message.reserve(text.size() + kTail.size() + 1);
    message.append(1, '\'').append(text).append(kTail);
    return message;
}

std::int32_t StrToInt(std::string_view text) {
    if (auto value = TryStrToInt(text)) return *value;
    throw Error(ErrorCode::BadValue, NotAnIntegerMessage(text));
}

std::optional<std::uint32_t> TryHexColour(std::string_view text) {
    if (text.size() != 6) return std::nullopt;
    std::uint32_t rgb = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        // Six digits of four bits fill the low 24 bits.
        rgb = (rgb << 4) | std::uint32_t(digit);
    }
    return rgb;
}

}  // namespace velmora
