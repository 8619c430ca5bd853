/*
 * Checks that a stored window size is raised to the 960 x 600 minimum but otherwise kept, and
 * samples the alpha of two pixels of the generated icon.
 */
#include "../window_options.hpp"

#include <gtest/gtest.h>

namespace {

TEST(WindowOptions, RaiseSmallSizesToTheMinimum) {
    halvex::Settings small;
    small.window = {800, 500};
    auto o = halvex::window_options(small);
    EXPECT_EQ(o.inner_width, 960);
    EXPECT_EQ(o.inner_height, 600);
    EXPECT_EQ(o.min_inner_width, 960);
    EXPECT_EQ(o.min_inner_height, 600);
    EXPECT_FALSE(o.maximized);
    EXPECT_EQ(o.title, "Halvex");
    EXPECT_EQ(o.class_name, "halvex");
}

TEST(WindowOptions, KeepLargeSizesWhenMaximized) {
    halvex::Settings big;
    big.window = {2000, 1200};
    big.maximized = true;
    auto o = halvex::window_options(big);
    EXPECT_EQ(o.inner_width, 2000);
    EXPECT_EQ(o.inner_height, 1200);
    EXPECT_TRUE(o.maximized);
}

TEST(WindowIcon, IsSixtyFourSquareWithTransparentCorners) {
    auto icon = halvex::window_icon();
    ASSERT_EQ(icon.width, 64);
    ASSERT_EQ(icon.rgba.size(), 64u * 64 * 4);
    EXPECT_EQ(icon.rgba[3], 0) << "corner outside the rounded square";
    // Pixels lie row by row, four bytes each with alpha last, so pixel (32, 32) starts at (2048 +
    // 32) * 4 = 8320.
    std::size_t centre = (32 * 64 + 32) * 4;
    EXPECT_EQ(icon.rgba[centre + 3], 255);
}

}  // namespace
