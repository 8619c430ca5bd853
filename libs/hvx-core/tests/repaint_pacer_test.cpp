// When the repaint task asks for a frame.
#include <hvx_core/repaint_pacer.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace {

using namespace std::chrono_literals;

// Instants in milliseconds from an origin, one wake of the task per row, gap 16 ms.
TEST(RepaintPacer, ARepaintWithinTheGapRidesOnTheNextChangeOrWaitsOneGapMore) {
    struct Row {
        int at_ms;
        bool changed;
        bool repaint;
        std::optional<int> look_again_ms;  // after the wake
        const char* why;
    };
    const Row rows[] = {
        {0, true, true, 32, "a first change: at once"},
        {10, true, false, 32, "within the gap: kept for later"},
        {20, true, true, 52, "the next change after the gap shows both"},
        {30, true, false, 52, "within the gap again"},
        {52, false, true, 84, "no change came: shown one gap after the gap"},
        {84, false, false, std::nullopt, "nothing kept: no repaint, and only a change wakes the task"},
        {200, true, true, 232, "a change after a quiet time: at once"},
    };
    using Clock = hvx_core::RepaintPacer::Clock;
    const Clock::time_point origin = Clock::now();
    auto at = [&](int ms) { return origin + std::chrono::milliseconds(ms); };
    hvx_core::RepaintPacer pacer(16ms);
    EXPECT_EQ(pacer.look_again(origin), std::nullopt) << "before any repaint";
    for (const Row& row : rows) {
        EXPECT_EQ(pacer.repaint_now(at(row.at_ms), row.changed), row.repaint) << row.why;
        const auto expected = row.look_again_ms ? std::optional(at(*row.look_again_ms)) : std::nullopt;
        EXPECT_EQ(pacer.look_again(at(row.at_ms)), expected) << row.why;
    }
    EXPECT_EQ(pacer.due(), at(216)) << "a notice is worth a wake one gap after the last repaint";
}

}  // namespace
