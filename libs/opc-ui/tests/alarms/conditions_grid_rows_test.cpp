// The conditions grid in the headless harness, from fixture condition records: rows in the order
// the snapshot keeps them, the severity pill in its band's colour for every band, the amber bar
// and the strong message of an unacknowledged condition, the muted states, and the empty cells of
// a server that does not report a state.
#include "alarms_view_fixture.hpp"

#include <opc_ui/alarms/grids.hpp>

#include <tessel_ui_testing/harness.hpp>
#include <tessel_ui_testing/painted.hpp>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using alarms_fixture::AlarmsScreen;
using opc_ui::live::ConditionRow;
namespace alarms = opc_ui::alarms;
using tessel_ui::Rect;
using tessel_ui::testing::painted_in;

// The vertical layout the tests assume: row i runs from 30 + 24·i to 54 + 24·i, so row 2 spans 78
// to 102. The probes below are plain pixel rectangles, so a change to the grid's header, row
// height or columns has to be carried into these constants.
constexpr float conditions_header = 30;
constexpr float conditions_row_height = 24;
constexpr float severity_right = 70;
constexpr float conditions_message_left = 200;  // severity 70 + source 130

// Owns the harness together with the rows handed to the grid. The helpers read back what the last
// frame drew, so a test fills `rows` and `selected` first, calls draw(), and only then asks for
// text or colours.
struct GridScreen {
    tessel_ui::testing::Harness harness;
    std::vector<ConditionRow> rows;
    std::size_t selected = 0;

    void draw() {
        harness.frame([&](tessel_ui::Ui& ui) { alarms::conditions_grid(ui, tessel_ui::Id::global("alarms-grid"), rows, selected); });
    }
    // The row across the full 1280 px screen, as min and max corners; i is not checked against
    // `rows`, which lets a test probe the space below the last row.
    Rect row(std::size_t i) const { return Rect{{0, conditions_header + conditions_row_height * float(i)}, {1280, conditions_header + conditions_row_height * float(i + 1)}}; }
    Rect cells(std::size_t i, float left, float right) const {
        const Rect r = row(i);
        return Rect{{left, r.min.y}, {right, r.max.y}};
    }
    // Cell texts run together without their spaces, so the expected strings test content and
    // column order but not the gaps between columns.
    std::string text(std::size_t i) const { return opc_ui_test::squeezed(harness.text_in(row(i))); }
    const tessel_ui::theme::Colours& c() { return harness.ctx().colours(); }
};

TEST(ConditionsGrid, RowsKeepTheSnapshotsOrderWithTheirStateTexts) {
    GridScreen s;
    s.rows = {alarms_fixture::pump(), alarms_fixture::tank(), alarms_fixture::quiet_server(), alarms_fixture::station()};  // not by severity: the grid sorts nothing
    s.draw();
    EXPECT_EQ(s.text(0), "450PumpP-101PumpP-101trippedInactiveAckedConfirmed09:05:07");
    EXPECT_EQ(s.text(1), "850TankT-301TankT-301levelhigh:4.62m(limit4.50m)ActiveUnackedUnconfirmed09:05:07");
    EXPECT_EQ(s.text(2), "100DosinglineDosingflowlow09:05:07") << "states the server does not report stay empty";
    EXPECT_EQ(s.text(3), "650RemoteRTU-7RemoteRTU-7communicationlost(radio)ActiveAckedUnconfirmed09:05:07");
    EXPECT_EQ(s.text(4), "") << "four rows, no more";
}

TEST(ConditionsGrid, SeverityPillsTakeTheirBandsColourAtEveryEdge) {
    struct Case {
        std::uint16_t severity;
        // A pointer to member instead of a colour, so that the value is looked up in the theme of
        // the harness that drew the frame.
        tessel_ui::Colour tessel_ui::theme::Colours::* band;
    };
    using C = tessel_ui::theme::Colours;
    // Each threshold is tested from both sides: 399 and 400, 599 and 600, 799 and 800. The outer
    // cases are the limits of the 16-bit field, so 65535 must still land in the top band.
    const std::array cases{Case{0, &C::text_secondary}, Case{399, &C::text_secondary}, Case{400, &C::warn},
                           Case{599, &C::warn},         Case{600, &C::series_2},       Case{799, &C::series_2},
                           Case{800, &C::bad},          Case{65535, &C::bad}};
    GridScreen s;
    for (const Case& k : cases) {
        ConditionRow row = alarms_fixture::pump();  // acknowledged: no amber bar beside the pill
        row.severity = k.severity;
        s.rows.push_back(row);
    }
    s.draw();
    // Every pill is checked against all four bands, so one painted in its own colour and in a
    // second one fails too.
    const std::array<tessel_ui::Colour C::*, 4> bands{&C::text_secondary, &C::warn, &C::series_2, &C::bad};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Starts 10 px in, clear of the strip at the row's left edge where the amber bar is drawn,
        // and stops where the source column begins.
        const Rect pill = s.cells(i, 10, severity_right);
        EXPECT_EQ(opc_ui_test::squeezed(s.harness.text_in(pill)), std::to_string(cases[i].severity));
        for (const auto band : bands) {
            // Both sides are booleans: the colour must be found for the expected band and must be
            // absent for the other three.
            EXPECT_EQ(painted_in(s.harness, s.c().*band, pill), band == cases[i].band)
                << "severity " << cases[i].severity << " drawn in the wrong band";
            // The band shows twice in a pill, at full strength and as the weaker fill behind the
            // number, so the fill is looked up separately.
            EXPECT_EQ(painted_in(s.harness, alarms::pill_fill(s.c().*band), pill), band == cases[i].band)
                << "severity " << cases[i].severity << ": the pill's tint";
        }
    }
}

TEST(ConditionsGrid, ThePillsTintIsFifteenPercentOfEveryChannel) {
    const tessel_ui::Colour red = tessel_ui::Colour::rgb(0xe5675f);
    // Worked through: 229 gives 34.35, 103 gives 15.45, 95 gives 14.25 and 255 gives 38.25, which
    // become 34, 15, 14 and 38. The colour channels shrink along with alpha, so the result is a
    // premultiplied colour.
    EXPECT_EQ(alarms::pill_fill(red), (tessel_ui::Colour{34, 15, 14, 38})) << "229, 103, 95, 255 scaled to 15 %";
}

TEST(ConditionsGrid, APillIsAtLeast34WideAndGrowsWithItsText) {
    // A cell 70 wide and 24 high. Text 7 wide would need only 7 + 10 = 17, so the minimum of 34
    // applies and the pill spans x 26 to 60; vertically (24 - 18) / 2 = 3 puts its top at 103.
    const Rect cell{{0, 100}, {70, 124}};
    const Rect narrow = alarms::pill_rect(cell, 7);
    EXPECT_EQ(narrow.width(), 34) << "a one-digit severity";
    EXPECT_EQ(narrow.max.x, 60) << "10 px inside the cell's right edge";
    EXPECT_EQ(narrow.min.y, 103) << "18 px high, centred";
    EXPECT_EQ(alarms::pill_rect(cell, 40).width(), 50) << "a five-digit severity: its text plus 10";
}

TEST(ConditionsGrid, AnUnacknowledgedConditionHasTheBarAndTheStrongMessage) {
    GridScreen s;
    s.rows = {alarms_fixture::tank(), alarms_fixture::station(), alarms_fixture::quiet_server()};
    // The selection sits on the last row, so the contrast between rows 0 and 1 comes from their
    // acknowledged states alone.
    s.selected = 2;
    s.draw();
    // The bar's lower corners on the row's bottom edge; the row below has no bar to put corners there.
    const auto bar = [&](std::size_t i) {
        // The bar is looked for in the leftmost 2 px. For row 0 the probe is y 53.5 to 54.5, for
        // row 1 it is 77.5 to 78.5, so the bar of row 0, which ends at 54, cannot be taken for one
        // on row 1.
        const Rect r = s.cells(i, 0, 2);
        return Rect{{r.min.x, r.max.y - 0.5f}, {r.max.x, r.max.y + 0.5f}};
    };
    // Covers x 210 to 530: past the cell's left padding and well short of the state columns, whose
    // own colours would otherwise count.
    const auto message = [&](std::size_t i) { return s.cells(i, conditions_message_left + 10, conditions_message_left + 330); };
    EXPECT_TRUE(painted_in(s.harness, s.c().warn, bar(0))) << "the amber bar of the unacknowledged tank";
    EXPECT_TRUE(painted_in(s.harness, s.c().text, message(0)));
    EXPECT_FALSE(painted_in(s.harness, s.c().text_secondary, message(0)));
    EXPECT_TRUE(painted_in(s.harness, s.c().warn, s.cells(0, 1280 - 400, 1280))) << "\"Unacked\" in amber";

    EXPECT_FALSE(painted_in(s.harness, s.c().warn, bar(1))) << "acknowledged: no bar";
    EXPECT_TRUE(painted_in(s.harness, s.c().text_secondary, message(1)));
    EXPECT_FALSE(painted_in(s.harness, s.c().text, message(1)));

    EXPECT_FALSE(painted_in(s.harness, s.c().warn, bar(2))) << "AckedState not reported: no bar";
    EXPECT_TRUE(painted_in(s.harness, s.c().text_secondary, message(2)));
}

TEST(ConditionsGrid, ActiveIsRedAndTheOtherStatesMuted) {
    GridScreen s;
    s.rows = {alarms_fixture::station(), alarms_fixture::pump()};
    s.draw();
    // The four columns add up to 342 and end 20 px before the screen's edge, hence 362: the first
    // of them covers x 918 to 990.
    const Rect active = s.cells(0, 1280 - 362, 1280 - 290);  // the columns right of "message": 72, 80, 100, 90
    const Rect inactive = s.cells(1, 1280 - 362, 1280 - 290);
    EXPECT_EQ(opc_ui_test::squeezed(s.harness.text_in(active)), "Active");
    EXPECT_TRUE(painted_in(s.harness, s.c().bad, active));
    EXPECT_EQ(opc_ui_test::squeezed(s.harness.text_in(inactive)), "Inactive");
    EXPECT_TRUE(painted_in(s.harness, s.c().text_muted, inactive));
    EXPECT_FALSE(painted_in(s.harness, s.c().bad, inactive));
}

TEST(ConditionsGrid, ALongMessageEndsInAnEllipsisOnOneRow) {
    GridScreen s;
    ConditionRow row = alarms_fixture::station();
    // Far wider than the message column can show, so the text has to be either cut or wrapped; the
    // two checks after the draw tell which.
    row.message = std::string(400, 'x');
    s.rows = {row, alarms_fixture::pump()};
    s.draw();
    EXPECT_NE(s.harness.text_in(s.row(0)).find("\u2026"), std::string::npos);
    EXPECT_EQ(s.text(1).substr(0, 3), "450") << "the next row starts 24 px lower, untouched";
}

}  // namespace
