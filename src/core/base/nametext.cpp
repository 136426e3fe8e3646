/*
 * EscapeControlCharacters walks the text once and sorts each position by its first byte. Printable
 * ASCII is copied, other bytes below 0x80 are escaped, and the rest go to SequenceLength, whose
 * answer decides between copying a whole sequence and escaping a single byte.
 */
#include "core/base/nametext.h"

#include <cstdint>
#include <cstdio>

namespace velmora {

namespace {

void AppendHex(std::string& out, const char* prefix, unsigned value, int digits) {
    char text[12];
    std::snprintf(text, sizeof text, "%s%0*X", prefix, digits, value);
    out += text;
}

// The length of the well-formed UTF-8 sequence starting at `at`, or 0.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return std::uint8_t(text[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // the allowed range of the second byte
    // C0 and C1 could only begin overlong forms. The narrowed second byte refuses overlong forms
    // after E0 and F0, surrogates after ED, and values above U+10FFFF after F4.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    else return 0;
    // Must precede the reads below, which would otherwise run past the end of a truncated
    // sequence.
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
}

}  // namespace

std::string EscapeControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::uint8_t c = std::uint8_t(text[at]);
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
            ++at;
            continue;
        }
        if (c < 0x80) {
            switch (c) {
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case 0x1B: out += "\\e"; break;
                default: AppendHex(out, "\\x", c, 2); break;
            }
            ++at;
            continue;
        }
        const std::size_t length = SequenceLength(text, at);
        if (length == 0) {
            // Only one byte is consumed, so a valid character after a broken lead survives: E2 41
            // becomes "\xE2A".
            AppendHex(out, "\\x", c, 2);
            ++at;
        } else if (length == 2 && c == 0xC2 && std::uint8_t(text[at + 1]) <= 0x9F) {
            AppendHex(out, "\\u", std::uint8_t(text[at + 1]), 4);  // U+0080..U+009F
            at += 2;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
}

}  // namespace velmora
