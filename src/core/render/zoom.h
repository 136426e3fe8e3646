// How far a picture view magnifies: a whole factor from 1 to 8, or "fit", the scale at
// which the picture fills its view. Pixels are repeated, never smoothed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

constexpr std::int32_t kMinZoomFactor = 1;
constexpr std::int32_t kMaxZoomFactor = 8;

struct Zoom {
    bool Fit = false;
    std::int32_t Factor = 1;  // used when !Fit, kept within 1..8
    friend bool operator==(const Zoom&, const Zoom&) = default;
};

// The scale at which a picture of w x h fills a view of viewW x viewH: the largest whole
// factor up to 8 when the picture fits at 1x, a fraction below 1 when it does not.
// 1 for an empty picture or view.
double FitScale(std::int32_t w, std::int32_t h, std::int32_t viewW, std::int32_t viewH);

// The scale a view draws at: the factor, or the fit scale.
double EffectiveScale(Zoom zoom, std::int32_t w, std::int32_t h, std::int32_t viewW, std::int32_t viewH);

// One whole step up or down from what is shown now (`shownScale`, which in fit mode may
// lie between factors); the result stays within 1..8.
Zoom ZoomIn(Zoom zoom, double shownScale);
Zoom ZoomOut(Zoom zoom, double shownScale);

// "4x", or "fit (3x)" / "fit (0.62x)" with the scale the fit gives.
std::string ZoomText(Zoom zoom, double shownScale);

// "1x" .. "8x" and "fit" back to a zoom ("fit" keeps the factor of `shown`, the zoom it
// replaces); nothing for any other text. Settings keep zooms so.
std::optional<Zoom> ParseZoom(std::string_view text, Zoom shown = {});
std::string ZoomKey(Zoom zoom);

}  // namespace velmora
