/*
 * Decides how the bytes of a file name enter JSON text and come back. One decoder recognises a
 * valid sequence at a position, and both the UTF-8 check and the escaping step through a name by
 * its answer, so they agree on which bytes are bad. The way back reads its one- and two-byte
 * characters directly.
 */
#include "core/export/jsonnames.h"

#include <cstdint>

namespace velmora {

namespace {

// The length of the valid UTF-8 sequence at `at`, 0 when there is none.
std::size_t SequenceAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return std::uint8_t(text[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    std::uint32_t code = 0, least = 0;
    if ((lead & 0xE0) == 0xC0) {
        // least is the smallest code that needs this many bytes: C0 80 decodes to 0, below 0x80,
        // and is refused as overlong.
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (text.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = SequenceAt(text, at);
        if (n == 0) return false;
        at += n;
    }
    return true;
}

std::string NameForJson(std::string_view name) {
    if (IsUtf8(name)) return std::string(name);
    std::string out;
    out.reserve(name.size() * 2);
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t n = SequenceAt(name, at);
        if (n > 0) {
            out.append(name.substr(at, n));
            at += n;
            continue;
        }
        const std::uint8_t b = std::uint8_t(name[at++]);
        // b is at least 0x80 here, since an ASCII byte is a sequence of its own, so two bytes are
        // enough: E9 becomes C3 A9.
        out += char(0xC0 | (b >> 6));
        out += char(0x80 | (b & 0x3F));
    }
    return out;
}

std::string NameFromJsonLatin1(std::string_view name) {
    std::string out;
    bool escaped = false;
    for (std::size_t at = 0; at < name.size();) {
        const std::uint8_t lead = std::uint8_t(name[at]);
        if (lead < 0x80) {
            out += char(lead);
            ++at;
            continue;
        }
        if ((lead == 0xC2 || lead == 0xC3) && at + 1 < name.size() && (std::uint8_t(name[at + 1]) & 0xC0) == 0x80) {
            // C3 A9 gives (3 << 6) | 0x29 = E9.
            out += char(((lead & 0x03) << 6) | (std::uint8_t(name[at + 1]) & 0x3F));
            escaped = true;
            at += 2;
            continue;
        }
        return {};
    }
    // A purely ASCII name also comes back empty.
    return escaped ? out : std::string();
}

}  // namespace velmora
