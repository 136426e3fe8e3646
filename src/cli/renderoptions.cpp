#include "renderoptions.h"

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "cliargs.h"
#include "clicommon.h"

namespace velmora::cli {

namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

}  // namespace

// "normal, normal-black, ... alpha", the last name after `last` instead of ", "; the
// default mode marked when asked.
std::string BlendModeList(std::string_view last, bool markDefault) {
    std::string list;
    for (std::size_t i = 0; i < kBlendModeNames.size(); ++i) {
        if (i > 0) list += i + 1 == kBlendModeNames.size() ? last : std::string_view(", ");
        list += kBlendModeNames[i].CommandName;
        if (markDefault && kBlendModeNames[i].Mode == RenderSettings{}.Mode) list += " (default)";
    }
    return list;
}

BlendMode ParseBlendMode(const std::string& text) {
    if (auto mode = BlendModeFromCommandName(text)) return *mode;
    throw UsageError("unknown blend mode '" + text + "' (expected " + BlendModeList(" or ", false) + ")");
}

std::string RenderOptionsHelp(NormalColorValues values) {
    const RenderSettings defaults;
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06X", unsigned(defaults.ScrollBarColor & 0xFFFFFFu));
    const std::string normal = std::to_string(defaults.NormalColor);
    std::string text = "  --blend MODE            " + BlendModeList(", ", true) + "\n";
    if (values == NormalColorValues::AnySigned32)
        text += "  --normal-color N        the grey level of the normal modes, any signed 32-bit\n"
                "                          integer (default " + normal + ")\n";
    else
        text += "  --normal-color N        the grey level of the normal modes (default " + normal + ")\n";
    text += "  --scrollbar-color RRGGBB  the colour the combine mode mixes edge pixels with\n"
            "                          (default " + std::string(colour) + ")\n";
    return text;
}

TColor32 ParseScrollBarColor(const std::string& text) {
    TColor32 rgb = 0;
    bool valid = text.size() == 6;
    for (std::size_t i = 0; valid && i < text.size(); ++i) {
        const int digit = HexDigitValue(text[i]);
        valid = digit >= 0;
        rgb = (rgb << 4) | TColor32(digit < 0 ? 0 : digit);
    }
    if (!valid) throw UsageError("'" + text + "' is not a colour RRGGBB of six hexadecimal digits");
    return 0xFF000000u | rgb;
}

RenderSettings ReadRenderSettings(const ParsedArgs& parsed) {
    RenderSettings settings;
    if (auto mode = parsed.Value("--blend")) settings.Mode = ParseBlendMode(*mode);
    if (auto grey = parsed.Value("--normal-color")) settings.NormalColor = ParseInteger(*grey);
    if (auto colour = parsed.Value("--scrollbar-color")) settings.ScrollBarColor = ParseScrollBarColor(*colour);
    return settings;
}

PictureFormat PictureFormatOf(const std::string& path) {
    const std::string extension = LowerAscii(std::filesystem::path(path).extension().string());
    if (extension == ".bmp") return PictureFormat::Bmp;
    if (extension == ".png") return PictureFormat::Png;
    throw UsageError("the output file '" + path + "' must end in .bmp or .png");
}

}  // namespace velmora::cli
