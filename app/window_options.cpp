/*
 * Turns the stored settings into the options the window opens with, and computes the icon's pixels
 * from two shape tests sampled 16 times per pixel.
 */
#include "window_options.hpp"

#include <algorithm>
#include <cmath>

namespace halvex {

tessel_ui::WindowOptions window_options(const Settings& settings) {
    tessel_ui::WindowOptions options;
    options.app_name = "Halvex";
    options.title = "Halvex";
    options.class_name = "halvex";
    options.icon = window_icon();
    // Each axis is raised on its own: 800 x 700 becomes 960 x 700.
    options.inner_width = std::max(settings.window[0], min_window_width);
    options.inner_height = std::max(settings.window[1], min_window_height);
    options.min_inner_width = min_window_width;
    options.min_inner_height = min_window_height;
    options.maximized = settings.maximized;
    return options;
}

tessel_ui::WindowIcon window_icon() {
    // A rounded square in the accent blue with a white "H", anti-aliased by coverage sampling.
    constexpr int side = 64;
    constexpr float radius = 14;
    tessel_ui::WindowIcon icon{side, side, std::vector<std::uint8_t>(side * side * 4)};
    // Measures the distance to the nearest point of the inner square from 14 to 50. The sample
    // (0.125, 0.125) is nearest to (14, 14), and 2 * 13.875² is about 385, above 14² = 196, so it
    // lies outside.
    auto inside_square = [&](float x, float y) {
        float cx = std::clamp(x, radius, side - radius);
        float cy = std::clamp(y, radius, side - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    };
    // These bounds are whole numbers and samples fall between them, so a pixel is all letter or
    // none.
    auto inside_letter = [](float x, float y) {
        bool stems = (x >= 18 && x <= 26) || (x >= 38 && x <= 46);
        bool bar = x >= 18 && x <= 46 && y >= 28 && y <= 35;
        return y >= 16 && y <= 48 && (stems || bar);
    };
    for (int py = 0; py < side; ++py)
        for (int px = 0; px < side; ++px) {
            float square = 0, letter = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    float x = px + (sx + 0.5f) / 4, y = py + (sy + 0.5f) / 4;
                    if (inside_square(x, y)) {
                        square += 1;
                        if (inside_letter(x, y)) letter += 1;
                    }
                }
            square /= 16;
            letter /= 16;
            // Divided by the covered share because the colour is not premultiplied: alpha alone
            // carries the coverage. The test avoids dividing by zero in empty corners.
            float t = square > 0 ? letter / square : 0;
            std::uint8_t* p = &icon.rgba[std::size_t(py * side + px) * 4];
            p[0] = std::uint8_t(std::lround(0x35 + (255 - 0x35) * t));
            p[1] = std::uint8_t(std::lround(0x74 + (255 - 0x74) * t));
            p[2] = std::uint8_t(std::lround(0xf0 + (255 - 0xf0) * t));
            p[3] = std::uint8_t(std::lround(255 * square));
        }
    return icon;
}

}  // namespace halvex
