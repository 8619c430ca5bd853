/*
 * Fits width and height independently by the same rule.
 */
#include <tessel_ui/window_fit.hpp>

#include <algorithm>
#include <cmath>

namespace tessel_ui {
namespace {

float fit_side(float wanted, float minimum, float area) {
    // Keeps the clamp's bounds in order: minimum 400 with area 300 gives 400 for both.
    const float largest = std::max(area, minimum);
    // NaN has to be caught before the clamp, which cannot order it.
    if (std::isnan(wanted) || wanted <= 0) return minimum;
    return std::clamp(wanted, minimum, largest);  // +inf becomes the largest
}

}  // namespace

WindowSize fit_window_size(WindowSize wanted, WindowSize minimum, WindowSize area) {
    return {fit_side(wanted.width, minimum.width, area.width), fit_side(wanted.height, minimum.height, area.height)};
}

}  // namespace tessel_ui
