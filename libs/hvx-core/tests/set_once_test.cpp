#include <hvx_core/repaint.hpp>
#include <hvx_core/set_once.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(SetOnce, TheFirstValueStaysAndAWaiterWakesWhenItComes) {
    hvx_core::SetOnce<int> cell;
    EXPECT_EQ(cell.wait_for(0ms), std::nullopt);
    std::optional<int> seen;
    std::thread waiter([&] { seen = cell.wait_for(60s); });
    EXPECT_TRUE(cell.set(7));
    waiter.join();  // returns as soon as the value is there, long before its limit
    EXPECT_EQ(seen, 7);
    EXPECT_FALSE(cell.set(8));
    EXPECT_EQ(cell.get(), 7);
}

TEST(RepaintCell, TheWakerDoesNothingUntilTheWindowsHandleArrives) {
    auto cell = std::make_shared<hvx_core::RepaintCell>();
    const auto wake = hvx_core::repaint_waker(cell);
    std::atomic<int> frames{0};
    wake();
    EXPECT_EQ(frames, 0);
    cell->set(hvx_core::RepaintHandle([&] { ++frames; }));
    wake();
    EXPECT_EQ(frames, 1);
}

}  // namespace
