// How a frame is drawn: the blend mode with its names, the grey level of the normal
// modes, the scroll-bar colour of "Combine"; the size limits of a bitmap come with it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/base/bitmaplimits.h"
#include "core/base/types.h"

namespace velmora {

// The blend modes; callers store and pass the numbers, so they never change.
enum class BlendMode : std::int32_t {
    Normal = 0,
    NormalBlack = 1,
    Combine = 2,
    CombineOld = 3,
    Alpha = 4,
};

struct BlendModeName {
    BlendMode Mode;
    std::string_view CommandName;  // as the command line spells it: "normal-black"
    std::string_view Caption;      // the name to show: "Normal (black)"
};

// The one table of blend-mode names, in number order.
inline constexpr std::array<BlendModeName, 5> kBlendModeNames = {{
    {BlendMode::Normal, "normal", "Normal"},
    {BlendMode::NormalBlack, "normal-black", "Normal (black)"},
    {BlendMode::Combine, "combine", "Combine"},
    {BlendMode::CombineOld, "combine-old", "Combine (old)"},
    {BlendMode::Alpha, "alpha", "Alpha"},
}};

// True for the five modes a caller may choose.
constexpr bool IsKnownBlendMode(BlendMode mode) {
    return std::int32_t(mode) >= std::int32_t(BlendMode::Normal) &&
           std::int32_t(mode) <= std::int32_t(BlendMode::Alpha);
}

// The mode numbered `index`, or nothing for a number outside the five.
constexpr std::optional<BlendMode> BlendModeFromIndex(std::int32_t index) {
    const BlendMode mode = BlendMode(index);
    if (IsKnownBlendMode(mode)) return mode;
    return std::nullopt;
}

// The mode the command line names ("combine-old"), or nothing.
constexpr std::optional<BlendMode> BlendModeFromCommandName(std::string_view name) {
    for (const BlendModeName& entry : kBlendModeNames)
        if (entry.CommandName == name) return entry.Mode;
    return std::nullopt;
}

// Light grey, the scroll-bar colour used where the platform has no system colours.
constexpr Rgba32 kDefaultScrollBarColor = 0xFFC8C8C8u;

struct RenderSettings {
    BlendMode Mode = BlendMode::Normal;
    std::int32_t NormalColor = 235;
    Rgba32 ScrollBarColor = kDefaultScrollBarColor;  // S of the "Combine" mode, opaque
    friend bool operator==(const RenderSettings&, const RenderSettings&) = default;
};

}  // namespace velmora
