/*
 * Declares the three render options on a command's App and later turns a call's values back into
 * RenderSettings. Default values shown in the help are taken from a default RenderSettings, the
 * same object RenderSettingsOf starts from, so the help and the result agree.
 */
#include "renderoptions.h"

#include <cstdio>
#include <string_view>

#include "core/base/integertext.h"

namespace velmora::cli {

namespace {

// These spellings serve both to declare the options and to look them up in the call, so the two
// sides cannot drift apart.
constexpr const char* kBlendOption = "--blend";
constexpr const char* kNormalColourOption = "--normal-color";
constexpr const char* kScrollBarColourOption = "--scrollbar-color";

// "normal, normal-black, ... alpha", the last name after `last` instead of ", "; the
// default mode marked when asked.
std::string BlendModeList(std::string_view last, bool markDefault) {
    // With names a, b and c and `last` " or ", the result is "a, b or c"; a single name gets no
    // separator.
    std::string list;
    for (std::size_t i = 0; i < kBlendModeNames.size(); ++i) {
        if (i > 0) list += i + 1 == kBlendModeNames.size() ? last : std::string_view(", ");
        list += kBlendModeNames[i].CommandName;
        if (markDefault && kBlendModeNames[i].Mode == RenderSettings{}.Mode) list += " (default)";
    }
    return list;
}

}  // namespace

void AddRenderOptions(CLI::App& app, NormalColorValues values) {
    const RenderSettings defaults;
    std::vector<Choice> modes;
    for (const BlendModeName& name : kBlendModeNames)
        modes.push_back({std::string(name.CommandName), std::int32_t(name.Mode)});
    AddChoice(app, kBlendOption, "MODE", modes, std::int32_t(defaults.Mode), BlendModeList(", ", true),
              "unknown blend mode '{value}' (expected " + BlendModeList(" or ", false) + ")");

    const std::string normal = values == NormalColorValues::AnySigned32
                                   ? "the grey level of the normal modes, any signed 32-bit\ninteger (default {default})"
                                   : "the grey level of the normal modes (default {default})";
    // default_str sets only the text that stands for the default; the value itself comes from
    // RenderSettingsOf.
    AddInteger(app, kNormalColourOption, "N", FillIn(normal, {{"default", std::to_string(defaults.NormalColor)}}))
        ->default_str(std::to_string(defaults.NormalColor));

    char colour[8];
    // The mask drops the alpha byte, so 0xFF12AB34 prints as "12AB34". With alpha there would be
    // eight digits, and the buffer holds seven characters and the terminator.
    std::snprintf(colour, sizeof colour, "%06X", unsigned(defaults.ScrollBarColor & 0xFFFFFFu));
    AddColour(app, kScrollBarColourOption,
              "the colour the combine mode mixes edge pixels with\n(default " + std::string(colour) + ")")
        ->default_str(colour);
}

CLI::Option* AddColour(CLI::App& app, const std::string& names, const std::string& help) {
    // The checked colour is passed on as the text of its whole number, alpha included, not as the
    // hex digits typed.
    return AddRead(app, names, "RRGGBB", help,
                   [](const std::string& word) { return std::to_string(ParseRgbColour(word)); });
}

RenderSettings RenderSettingsOf(const Call& call) {
    // Starts from the defaults and overwrites only what the call has.
    RenderSettings settings;
    if (auto mode = call.Find<BlendMode>(kBlendOption)) settings.Mode = *mode;
    if (auto grey = call.Find<std::int32_t>(kNormalColourOption)) settings.NormalColor = *grey;
    if (auto colour = call.Find<Rgba32>(kScrollBarColourOption)) settings.ScrollBarColor = *colour;
    return settings;
}

Rgba32 ParseRgbColour(const std::string& text) {
    const std::optional<std::uint32_t> rgb = TryHexColour(text);
    if (!rgb) throw UsageError("'" + text + "' is not a colour RRGGBB of six hexadecimal digits");
    // Sets the top byte to make the colour opaque, as the six digits carry no alpha.
    return 0xFF000000u | *rgb;
}

}  // namespace velmora::cli
