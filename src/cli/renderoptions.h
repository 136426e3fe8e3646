// The render settings as the command line spells them.
#pragma once

#include <string>

#include "core/base/types.h"
#include "core/render/rendersettings.h"

namespace velmora::cli {

struct ParsedArgs;

// --blend, --normal-color and --scrollbar-color as given, the defaults of `render` otherwise.
RenderSettings ReadRenderSettings(const ParsedArgs& parsed);

// normal | normal-black | combine | combine-old | alpha; anything else is a UsageError.
BlendMode ParseBlendMode(const std::string& text);

// What the help says of --normal-color's values.
enum class NormalColorValues { GreyLevel, AnySigned32 };

// The help lines of --blend, --normal-color and --scrollbar-color: the mode names, the
// default mode and colours as the core's render settings have them.
std::string RenderOptionsHelp(NormalColorValues values = NormalColorValues::GreyLevel);

// Six hexadecimal digits RRGGBB, giving an opaque colour; anything else is a UsageError.
TColor32 ParseScrollBarColor(const std::string& text);

enum class PictureFormat { Bmp, Png };

// From the output file's extension, .bmp or .png in any case; anything else is a UsageError.
PictureFormat PictureFormatOf(const std::string& path);

}  // namespace velmora::cli
