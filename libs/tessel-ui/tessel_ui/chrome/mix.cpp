/*
 * Blends two colours channel by channel, where `t` is the share of the first: 200 and 100 at 0.25
 * give 125.
 */
#include <tessel_ui/chrome/mix.hpp>

#include <algorithm>
#include <cmath>

namespace tessel_ui::chrome {

Colour mix(Colour a, Colour b, float t) {
    auto channel = [t](std::uint8_t x, std::uint8_t y) {
        float v = float(x) * t + float(y) * (1 - t);
        // A NaN would pass through clamp, and converting it to an integer is undefined.
        if (std::isnan(v)) v = 0;
        return std::uint8_t(std::clamp(std::round(v), 0.0f, 255.0f));
    };
    return Colour::from_unmultiplied(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
}

}  // namespace tessel_ui::chrome
