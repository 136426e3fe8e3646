/*
 * Turns a picture size, a view size and a zoom setting into a drawing scale, and converts zooms to
 * and from text. Factors used for drawing, stepping and writing pass through ClampFactor, so one
 * out of range still gives a result within the limits. The steps take the shown scale from the
 * caller, because a fit zoom holds no scale of its own.
 */
#include "core/render/zoom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velmora {

namespace {

std::int32_t ClampFactor(std::int64_t factor) {
    return std::int32_t(std::clamp<std::int64_t>(factor, kMinZoomFactor, kMaxZoomFactor));
}

std::string ScaleText(double scale) {
    char text[32];
    if (scale >= 1.0 && std::floor(scale) == scale)
        std::snprintf(text, sizeof text, "%dx", int(scale));
    else
        std::snprintf(text, sizeof text, "%.2fx", scale);
    return text;
}

}  // namespace

double FitScale(std::int32_t w, std::int32_t h, std::int32_t viewW, std::int32_t viewH) {
    if (w <= 0 || h <= 0 || viewW <= 0 || viewH <= 0) return 1.0;
    // The tighter side decides: 100 x 50 in a 350 x 400 view gives min(3.5, 8) = 3.5, floored
    // below to 3.
    const double fit = std::min(double(viewW) / double(w), double(viewH) / double(h));
    if (fit < 1.0) return fit;
    return double(ClampFactor(std::int64_t(std::floor(fit))));
}

double EffectiveScale(Zoom zoom, std::int32_t w, std::int32_t h, std::int32_t viewW, std::int32_t viewH) {
    return zoom.Fit ? FitScale(w, h, viewW, viewH) : double(ClampFactor(zoom.Factor));
}

Zoom ZoomIn(Zoom zoom, double shownScale) {
    // Rounding down makes the step land on the next whole factor: 0.62 gives 0 + 1 = 1.
    const std::int64_t from = zoom.Fit ? std::int64_t(std::floor(shownScale)) : zoom.Factor;
    return {false, ClampFactor(from + 1)};
}

Zoom ZoomOut(Zoom zoom, double shownScale) {
    const std::int64_t from = zoom.Fit ? std::int64_t(std::ceil(shownScale)) : zoom.Factor;
    return {false, ClampFactor(from - 1)};
}

std::string ZoomText(Zoom zoom, double shownScale) {
    if (zoom.Fit) return "fit (" + ScaleText(shownScale) + ")";
    return ScaleText(double(ClampFactor(zoom.Factor)));
}

std::optional<Zoom> ParseZoom(std::string_view text, Zoom shown) {
    if (text == "fit") return Zoom{true, shown.Factor};
    if (text.size() == 2 && text[1] == 'x' && text[0] >= '0' + kMinZoomFactor && text[0] <= '0' + kMaxZoomFactor)
        return Zoom{false, text[0] - '0'};
    return std::nullopt;
}

std::string ZoomKey(Zoom zoom) {
    return zoom.Fit ? std::string("fit") : std::to_string(ClampFactor(zoom.Factor)) + "x";
}

}  // namespace velmora
