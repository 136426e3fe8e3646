// The render settings as the command line spells them.
#pragma once

#include <string>
#include <vector>

#include "core/base/types.h"
#include "core/render/rendersettings.h"
#include "commandline.h"

namespace velmora::cli {

// What the help says of --normal-color's values.
enum class NormalColorValues { GreyLevel, AnySigned32 };

// --blend, --normal-color and --scrollbar-color: the mode names, the default mode and
// colours as the core's render settings have them.
void AddRenderOptions(CLI::App& app, NormalColorValues values = NormalColorValues::GreyLevel);

// The render settings the call gives, the defaults of `render` where it gives none.
RenderSettings RenderSettingsOf(const Call& call);

// Six hexadecimal digits RRGGBB, giving an opaque colour; anything else is a UsageError.
Rgba32 ParseRgbColour(const std::string& text);
// An option whose value is such a colour, read as its number.
CLI::Option* AddColour(CLI::App& app, const std::string& names, const std::string& help);

// The output pictures `render` writes.
enum class PictureFormat { Bmp, Png };

}  // namespace velmora::cli
