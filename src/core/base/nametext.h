// Names from the disk shown in log lines and messages. A file or folder name may hold
// any byte but "/" and NUL, a line end or a terminal's escape sequence among them; shown
// as they are, such names could split a line or forge one.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The text with every control character written out: "\n", "\r", "\t", "\e" and "\xHH"
// for the other bytes below 32 and 127, "\u0080".."\u009F" for the C1 controls, and
// "\xHH" for each byte that is not part of well-formed UTF-8. Everything else, the
// backslash included, stays as it is, so a text without such characters comes back
// unchanged and escaping twice changes nothing.
std::string EscapeControlCharacters(std::string_view text);

}  // namespace velmora
