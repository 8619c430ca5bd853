// The granted-values table: the words and styles each outcome gives, and frames of both forms.
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/granted.hpp>
#include <tessel_ui_testing/harness.hpp>

#include "widget_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <optional>
#include <string_view>
#include <vector>

namespace {

using namespace tessel_ui;
using namespace tessel_ui::widgets::granted;
using tessel_ui::testing::Harness;
using K = TextKind;

// Checks how a GrantedRow turns into words and styles, first as bare Piece values, then as painted
// frames. The text tests call granted_cell, in_effect_cell, requested_cell and compact_pieces on
// hand-built rows and need no harness; StatusCase pairs a status and an optional granted value
// with the two pieces expected. The frame tests pass the same kind of row to show, in table form
// and in compact form, and read the result back as space used, hovered row and the bounds of
// vertices in a theme colour.
struct StatusCase {
    GrantStatus status;
    std::optional<std::string_view> granted;
    Piece granted_cell;
    Piece in_effect;
};

TEST(GrantStatusTexts, GrantedAndInEffectCellsFollowTheOutcome) {
    // The loop below always requests "60" with the unit " s", so a number tells where it came
    // from: "30 s" was granted, while "60 s" beside an absent grant is the request standing in.
    // Revised with "30" gives "30 s" in both cells, plain and then changed; without a grant it
    // gives a dash and "60 s", still marked changed. Under none a granted "30" is not shown.
    const std::vector<StatusCase> cases = {
        {GrantStatus::none, "30", {"—", K::muted}, {"—", K::muted}},
        {GrantStatus::none, std::nullopt, {"—", K::muted}, {"—", K::muted}},
        {GrantStatus::as_requested, std::nullopt, {"not sent: as requested", K::muted}, {"60 s", K::muted}},
        {GrantStatus::as_requested, "60", {"60 s", K::muted}, {"60 s", K::muted}},
        {GrantStatus::revised, "30", {"30 s", K::plain}, {"30 s", K::changed}},
        {GrantStatus::revised, std::nullopt, {"—", K::muted}, {"60 s", K::changed}},
        {GrantStatus::accepted, "60", {"60 s", K::plain}, {"60 s", K::plain}},
        {GrantStatus::accepted, std::nullopt, {"—", K::muted}, {"60 s", K::plain}},
        {GrantStatus::server_default, "30", {"absent: 30 s", K::muted}, {"30 s", K::muted}},
        {GrantStatus::server_default, std::nullopt, {"absent", K::muted}, {"60 s", K::muted}},
        {GrantStatus::unsupported, std::nullopt, {"0", K::plain}, {"unsupported", K::changed}},
        {GrantStatus::unsupported, "1", {"1 s", K::plain}, {"unsupported", K::changed}},
    };
    for (const StatusCase& t : cases) {
        const GrantedRow row{"Keep alive", "60", t.granted, std::nullopt, " s", "", t.status, false};
        // The message carries the status number and the granted text, "-" for none, since all the
        // cases fail on the same source line.
        EXPECT_EQ(granted_cell(row), t.granted_cell) << int(t.status) << " " << t.granted.value_or("-");
        EXPECT_EQ(in_effect_cell(row), t.in_effect) << int(t.status) << " " << t.granted.value_or("-");
    }
}

TEST(GrantStatusTexts, RequestedAndCallerGivenInEffect) {
    GrantedRow row{"Receive maximum", "10", "20", std::nullopt, " msgs", "", GrantStatus::revised, false};
    EXPECT_EQ(requested_cell(row), (Piece{"10 msgs", K::plain}));
    // Muting the request drops its unit as well as its colour: "10 msgs" becomes "10".
    row.requested_muted = true;
    EXPECT_EQ(requested_cell(row), (Piece{"10", K::muted}));
    // The same row is changed step by step, so it is still muted and revised here.
    row.requested.reset();
    EXPECT_EQ(requested_cell(row), (Piece{"—", K::muted}));
    // A caller's in-effect text is shown as given, without the unit, in the status's kind.
    row.in_effect = "15";
    EXPECT_EQ(in_effect_cell(row), (Piece{"15", K::changed}));
    // With a caller's text present, none no longer gives a dash; the status only picks the kind,
    // muted here where revised gave changed.
    row.status = GrantStatus::none;
    EXPECT_EQ(in_effect_cell(row), (Piece{"15", K::muted}));
    // Nothing asked and nothing granted: a dash.
    const GrantedRow empty{"x", std::nullopt, std::nullopt, std::nullopt, "", "", GrantStatus::accepted, false};
    EXPECT_EQ(in_effect_cell(empty), (Piece{"—", K::muted}));
}

TEST(GrantStatusTexts, CompactPieces) {
    using P = std::vector<Piece>;
    // Leaves the in-effect text unset and the request unmuted, so only request, grant, unit and
    // status vary between the checks.
    const auto pieces = [](std::optional<std::string_view> req, std::optional<std::string_view> gr,
                           std::string_view unit, GrantStatus s) {
        return compact_pieces(GrantedRow{"n", req, gr, std::nullopt, unit, "", s, false});
    };
    const Piece arrow{" → ", K::muted};
    // The suffix takes the place of a unit piece here, and the granted number itself stays plain.
    EXPECT_EQ(pieces("60", "30", "", GrantStatus::server_default),
              (P{{"60", K::plain}, arrow, {"30", K::plain}, {" server default", K::muted}}));
    // Only the number is marked as changed; the unit is a piece of its own and stays plain.
    EXPECT_EQ(pieces("60", "30", " ms", GrantStatus::revised),
              (P{{"60", K::plain}, arrow, {"30", K::changed}, {" ms", K::plain}}));
    // Without a grant the request is repeated after the arrow, plain even under revised, because
    // there is no new value to point out.
    EXPECT_EQ(pieces("60", std::nullopt, " ms", GrantStatus::revised),
              (P{{"60", K::plain}, arrow, {"60", K::plain}, {" ms", K::plain}}));
    // The " server default" suffix depends on a grant too: without one this reads just like the
    // revised case above.
    EXPECT_EQ(pieces("60", std::nullopt, " ms", GrantStatus::server_default),
              (P{{"60", K::plain}, arrow, {"60", K::plain}, {" ms", K::plain}}));
    // A missing value is a hyphen here, not the dash of the table cells, and the unit still
    // follows it.
    EXPECT_EQ(pieces(std::nullopt, std::nullopt, " ms", GrantStatus::none),
              (P{{"-", K::muted}, arrow, {"-", K::muted}, {" ms", K::plain}}));
    // The word replaces the value, so the " ms" piece is left out and three pieces remain.
    EXPECT_EQ(pieces("1", std::nullopt, " ms", GrantStatus::unsupported),
              (P{{"1", K::plain}, arrow, {"unsupported", K::changed}}));
    // An empty unit adds no piece, rather than an empty one at the end.
    EXPECT_EQ(pieces(std::nullopt, std::nullopt, "", GrantStatus::accepted),
              (P{{"-", K::muted}, arrow, {"-", K::muted}}));
    GrantedRow muted_req{"n", "5", "5", std::nullopt, "", "", GrantStatus::accepted, true};
    EXPECT_EQ(compact_pieces(muted_req).front(), (Piece{"5", K::muted}));
}

TEST(GrantedFrames, TableFormTakesRowsTimes24Plus30AndPaintsChangedValuesInWarn) {
    Harness h;
    std::vector<GrantedRow> rows(12, GrantedRow{"Session expiry", "60", "60", std::nullopt, " s", "", GrantStatus::accepted,
                                                false});
    const TableForm form{Id::global("granted-test"),
                         {{{"property", {}}, {"CONNECT", "this client"}, {"CONNACK", "broker"}, {"in effect", {}},
                           {"note", {}}}}};
    float used = 0;
    GrantedOutput out;
    // The table is built from rows inside the body, so a change to rows shows in the next frame.
    // Spacing is zeroed so that the cursor's travel is the table's height alone.
    const auto body = [&](Ui& ui) {
        ui.set_spacing({0, 0});
        const float top = ui.cursor().y;
        out = show(ui, GrantedTable{rows, std::nullopt, form});
        used = ui.cursor().y - top;
    };
    // y is 114, the middle of row 3, which spans 102 to 126 below the 30-point header.
    h.move_mouse({300, 30 + 24 * 3 + 12});
    h.frame(body);
    h.frame(body);
    // 30 for the header and 12 rows of 24.
    EXPECT_EQ(used, 318);
    const Colour warn = h.ctx().colours().warn;
    // All rows are accepted so far, so warn must be absent; otherwise the bounds taken after the
    // change could include something else.
    EXPECT_FALSE(widget_test::painted(h, warn));
    EXPECT_EQ(out.hovered, std::optional<std::size_t>(3));

    rows[5].granted = "30";
    rows[5].status = GrantStatus::revised;
    h.frame(body);
    const auto changed = widget_test::bounds(widget_test::vertices(h, warn));
    ASSERT_TRUE(changed);
    // Only the in-effect cell of row 5: column 3 starts after 180 + 170 + the flexible third column.
    EXPECT_GE(changed->min.y, 30 + 24 * 5);
    // Row 5 spans 150 to 174, so the warn text may not spill into a neighbour.
    EXPECT_LE(changed->max.y, 30 + 24 * 6);
    // 190 is a lower limit for the flexible column. The granted cell starts at 350, so a
    // warn-coloured "30 s" there would fail this.
    EXPECT_GT(changed->min.x, 180 + 170 + 190);
}

TEST(GrantedFrames, CompactFormDrawsOneBlockPerRow) {
    Harness h;
    const std::vector<GrantedRow> rows{
        {"PublishingInterval", "500", "1000", std::nullopt, " ms", "", GrantStatus::revised, false},
        {"MaxKeepAliveCount", "10", "10", std::nullopt, "", "", GrantStatus::accepted, false},
        {"LifetimeCount", "60", "30", std::nullopt, "", "", GrantStatus::server_default, false},
    };
    float used = 0;
    GrantedOutput out;
    const auto body = [&](Ui& ui) {
        ui.set_spacing({0, 0});
        const float top = ui.cursor().y;
        out = show(ui, GrantedTable{rows, std::nullopt, CompactForm{176}});
        used = ui.cursor().y - top;
    };
    // One line of monospace 12.5 and 4 points above and below, at least 23.
    const float line = h.ctx().fonts().layout(TextJob::simple("60", FontId::monospace(12.5f), transparent))->size.y;
    // The floor matters for a short line: 14 points would give 22 and be raised to 23.
    const float block = std::max(line + 8, 23.0f);
    // A block is at least 23 high, so 10 points past the first one lies in the second, row 1.
    h.move_mouse({400, block + 10});
    h.frame(body);
    h.frame(body);
    EXPECT_NEAR(used, 3 * block, 0.5);
    EXPECT_EQ(out.hovered, std::optional<std::size_t>(1));
    const theme::Colours& c = h.ctx().colours();
    // The revised value in warn, at the job's column, in the first block only.
    const auto changed = widget_test::bounds(widget_test::vertices(h, c.warn));
    ASSERT_TRUE(changed);
    EXPECT_GE(changed->min.x, 176);
    // The third row's grant differs from its request too, but server_default keeps it plain, so no
    // warn appears below the first block.
    EXPECT_LE(changed->max.y, block);
    // Names in text_secondary from 10 points in, one per block; a divider on each block's top edge.
    const auto names = widget_test::bounds(widget_test::vertices(h, c.text_secondary));
    ASSERT_TRUE(names);
    EXPECT_GE(names->min.x, 10);
    EXPECT_LT(names->max.x, 176);
    // Reaching past two blocks shows that the third name was drawn.
    EXPECT_GT(names->max.y, 2 * block);
    // A 1-point line centred on row y: ImGui's textured line has its vertices 1.5 points either side
    // (half the width and a transparent texel).
    const auto lines = widget_test::vertices(h, c.divider);
    // For y = 0.5 the vertices to find are at -1 and 2; one match is enough.
    for (float y : {0.5f, block + 0.5f, 2 * block + 0.5f})
        EXPECT_TRUE(std::ranges::any_of(lines, [y](ImVec2 p) { return std::abs(std::abs(p.y - y) - 1.5f) < 0.01f; }))
            << y;

    // No rows: nothing drawn, no space taken.
    h.frame([&](Ui& ui) {
        const float top = ui.cursor().y;
        out = show(ui, GrantedTable{{}, std::nullopt, CompactForm{176}});
        used = ui.cursor().y - top;
    });
    // used still held three blocks from the earlier frames, so 0 comes from this one.
    EXPECT_EQ(used, 0);
    EXPECT_FALSE(widget_test::painted(h, c.divider));
}

}  // namespace
