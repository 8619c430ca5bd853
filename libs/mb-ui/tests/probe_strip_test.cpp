// The probe strip's geometry: where a range's bar sits on its track, its hatch lines and the
// address axis; and the strip painted into a headless frame.
#include <mb_ui/scan/probe_strip.hpp>

#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

namespace {

using mb_core::RegisterKind;
using namespace mb_ui::scan::ranges;

TEST(ProbeStrip, BarsSitAtTheirAddressesAndStayOnTheTrack) {
    struct Case {
        std::uint16_t first, last;
        std::optional<BarExtent> bar;
    };
    // A track from x 200, 400 wide, for 200 addresses: 2 points per address.
    const Case cases[] = {
        {0, 199, BarExtent{200, 600}},    // the whole span
        {100, 119, BarExtent{400, 440}},  // a run in the middle
        {50, 50, BarExtent{300, 302}},    // one address: two points
        {150, 260, BarExtent{500, 600}},  // past the span: cut at the right edge
        {199, 199, BarExtent{598, 600}},
        {200, 210, std::nullopt},         // starts beyond the track
    };
    for (const auto& c : cases) EXPECT_EQ(bar_extent(200, 400, 200, c.first, c.last), c.bar) << c.first << "–" << c.last;
    // On a narrow track one address is still two points wide, but never past the edge.
    EXPECT_EQ(bar_extent(0, 100, 200, 10, 10), (BarExtent{5, 7}));
    EXPECT_EQ(bar_extent(0, 100, 200, 199, 199), (BarExtent{99.5f, 100}));
}

TEST(ProbeStrip, HatchLinesStartOneBarHeightLeftAndRepeatEveryFivePoints) {
    EXPECT_EQ(hatch_starts({100, 112}, 14), (std::vector<float>{86, 91, 96, 101, 106, 111}));
    EXPECT_EQ(hatch_starts({100, 102}, 14), (std::vector<float>{86, 91, 96, 101}));
}

TEST(ProbeStrip, AxisMarks) {
    const auto marks = axis_marks(200);
    const std::array<AxisMark, 5> expected{{{0, 0}, {50, 1}, {100, 1}, {150, 1}, {199, 2}}};
    EXPECT_EQ(marks, expected);
    const std::array<AxisMark, 5> odd{{{0, 0}, {2, 1}, {4, 1}, {6, 1}, {8, 2}}};
    EXPECT_EQ(axis_marks(9), odd);
    EXPECT_EQ(axis_marks(1)[4], (AxisMark{0, 2}));
}

TEST(ProbeStrip, TakesFiveRowsOfTheArea) {
    tessel_ui::testing::Harness h;
    mb_core::Map map;
    mb_core::Register r;
    r.kind = RegisterKind::Holding;
    r.address = 0;
    map.registers = {r};
    const std::vector<RangeHit> findings{{RegisterKind::Holding, std::nullopt, 0, 0}, {RegisterKind::Holding, std::nullopt, 100, 119},
                                         {RegisterKind::Coil, 2, 0, 199}};
    tessel_ui::Rect used;
    h.frame([&](tessel_ui::Ui& ui) {
        ui.vertical([&](tessel_ui::Ui& area) {
            paint_strip(area, findings, ProbePalette::of(area.colours()), 200, &map, mb_core::Notation::Modicon);
            used = area.min_rect();
        });
    });
    EXPECT_FLOAT_EQ(used.height(), strip::height);
}

}  // namespace
