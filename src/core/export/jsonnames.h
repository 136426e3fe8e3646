// File names inside the JSON written beside sheets and frames. A name on disk is bytes;
// JSON text is UTF-8. A name that is valid UTF-8 goes in as it is; each byte of a name
// that is not UTF-8 goes in as the character of the same number (U+0080 to U+00FF, as
// Latin-1 reads it), so the JSON is always written and the name can be found again.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Whether `text` is UTF-8 as JSON takes it (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsUtf8(std::string_view text);

// `name` as it goes into the JSON: unchanged when it is UTF-8, else every byte that is
// not part of a valid UTF-8 sequence written as the character U+0080 to U+00FF.
std::string NameForJson(std::string_view name);

// What the JSON says of its names when one had to be written that way.
inline constexpr const char* kJsonNameNote =
    "bytes of a file name that are not UTF-8 are written as the characters U+0080 to U+00FF of the same value";

// The bytes behind a name read from such a JSON when it was escaped that way: every
// character U+0080 to U+00FF back to its byte; nothing when the name holds no such
// character or a character past U+00FF (then it was not escaped).
std::string NameFromJsonLatin1(std::string_view name);

}  // namespace velmora
