#include <hvx_core/repaint_after.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using namespace std::chrono;

TEST(RepaintAfter, DelayLandsAfterTheDeadline) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double seconds, predicted;
        nanoseconds expected;
    } cases[] = {
        {0.5, 0.0, 502ms},
        {0.5, 0.016, 518ms},
        {-3.0, 0.016, 18ms},
        {nan, 0.016, 18ms},
        {0.25, nan, 252ms},
        {0.25, -1.0, 252ms},
        {0.0, 0.0, 2ms},
    };
    for (const auto& c : cases) {
        auto got = hvx_core::repaint_delay(c.seconds, c.predicted);
        EXPECT_NEAR(double(got.count()), double(c.expected.count()), 1.0) << c.seconds << " + " << c.predicted;
    }
    EXPECT_LE(hvx_core::repaint_delay(1e300, 0), hours(49)) << "huge delays stay representable";
}

struct FakeContext {
    std::vector<steady_clock::time_point> deadlines;
    void request_repaint_at(steady_clock::time_point at) { deadlines.push_back(at); }
};

TEST(RepaintAfter, AsksTheContextForOneRepaint) {
    FakeContext ctx;
    const auto before = steady_clock::now();
    hvx_core::repaint_after(ctx, 0.5);
    const auto after = steady_clock::now();
    ASSERT_EQ(ctx.deadlines.size(), 1u);
    EXPECT_GE(ctx.deadlines[0], before + 502ms);
    EXPECT_LE(ctx.deadlines[0], after + 502ms);
}

}  // namespace
