#include <tessel_ui/window_fit.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace {

using tessel_ui::fit_window_size;
using tessel_ui::WindowSize;

TEST(FitWindowSize, StoredSizesComeIntoTheWorkArea) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const WindowSize minimum{960, 600};
    const WindowSize area{1920, 1050};
    struct Case {
        WindowSize wanted;
        WindowSize fitted;
    };
    for (const Case c : {Case{{1440, 900}, {1440, 900}}, Case{{100000, 100000}, {1920, 1050}},
                         Case{{inf, inf}, {1920, 1050}}, Case{{2000, 800}, {1920, 800}},
                         Case{{nan, -inf}, {960, 600}}, Case{{0, -5}, {960, 600}}, Case{{100, 100}, {960, 600}}})
        EXPECT_EQ(fit_window_size(c.wanted, minimum, area), c.fitted) << c.wanted.width << " x " << c.wanted.height;

    // A screen smaller than the minimum: the minimum holds, as the window's size limits do.
    EXPECT_EQ(fit_window_size({1e6f, 1e6f}, minimum, {800, 480}), minimum);
}

}  // namespace
