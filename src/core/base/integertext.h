// Numbers read from text: typed values, folder and file names, colours.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// True when every character is a digit 0..9; the empty text is numeric too.
bool IsNumeric(std::string_view text);

// An optional sign, then decimal digits, fitting a signed 32-bit integer.
std::optional<std::int32_t> TryStrToInt(std::string_view text);

// As TryStrToInt; throws Error (BadValue) "'<text>' is not a valid integer value" otherwise.
std::int32_t StrToInt(std::string_view text);

// "'<text>' is not a valid integer value"
std::string NotAnIntegerMessage(std::string_view text);

// A colour RRGGBB of exactly six hexadecimal digits (either case) as 0xRRGGBB.
std::optional<std::uint32_t> TryHexColour(std::string_view text);

}  // namespace velmora
