// The segmented control through harness frames: chip widths, the track's width, pointer and keyboard
// activation, disabled and current chips, the sixteen-chip limit, hover colours and tooltips.
#include "widget_support.hpp"

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui_testing/harness.hpp>

#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using tessel_ui::Colour;
using tessel_ui::Rect;
using tessel_ui::Ui;
using tessel_ui::testing::Harness;
namespace seg = tessel_ui::widgets::seg;
namespace icons = tessel_ui::icons;

enum class View { Table, Chart, Raw, Log };

// Icon, count and tooltip keep their defaults; a test that needs one sets it on the returned
// segment.
seg::Segment<View> chip(std::string label, View value, bool enabled = true) {
    seg::Segment<View> s;
    s.label = std::move(label);
    s.value = value;
    s.enabled = enabled;
    return s;
}

// Frames run through `body` draw the control and refresh `track`. `widths` and `chip_rects` also
// run a frame, but one that draws no control: `track` survives it, while the draw data that
// `colours_in` reads is replaced. Measure first, then draw, then look at colours.
class Seg : public widget_test::RestingHarness {
protected:

    // The control at the root's top-left corner (the harness root has no padding), so the track
    // starts at (0, 0) and chip i at x = 2 + the widths before it + 2 per chip.
    std::function<void(Ui&)> body(const std::vector<seg::Segment<View>>& segments, View& current) {
        // Holds references to both arguments, so the segments and the current value must outlive
        // the returned function; a temporary vector would dangle.
        return [&segments, &current, this](Ui& ui) {
            seg::show(ui, segments, current);
            // Nothing else is laid out in the root, so its used rectangle after `show` is that of
            // the control.
            track = ui.min_rect();
        };
    }
    std::vector<float> widths(const std::vector<seg::Segment<View>>& segments,
                              seg::Density density = seg::Density::Regular) {
        std::vector<float> out;
        // Layout needs the fonts and colours of a live Ui, hence the frame; only the width is
        // kept, so the colours passed here do not affect the result.
        h().frame([&](Ui& ui) {
            const auto& c = ui.colours();
            for (const auto& s : segments)
                out.push_back(seg::chip_layout(ui.fonts(), s, c.text, c.text_muted, density).width);
        });
        return out;
    }
    // Runs a frame of its own: take the rectangles before the frames a test looks at.
    std::vector<Rect> chip_rects(const std::vector<seg::Segment<View>>& segments) {
        std::vector<Rect> out;
        // Widths of 50 and 40 would give chips from x = 2 to 52 and from 54 to 94, each from y = 2
        // to 26 in the 28-point track.
        float x = 2;
        for (float w : widths(segments)) {
            out.push_back(Rect({x, 2}, {x + w, 26}));
            x += w + 2;
        }
        return out;
    }
    // The colours of the vertices painted inside `rect` in the last frame (text glyphs among them).
    std::vector<ImU32> colours_in(const Rect& rect) const {
        std::vector<ImU32> out;
        const ImDrawData* data = h().draw_data();
        // Looks at vertices, not pixels: a fill that covers `rect` but has its corners outside it
        // is not reported.
        for (int l = 0; l < data->CmdListsCount; ++l)
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
                if (rect.contains(v.pos)) out.push_back(v.col);
        return out;
    }
    // Compares packed colours exactly, so a faded or otherwise altered shade of `c` does not count
    // as `c`.
    static bool has(const std::vector<ImU32>& colours, Colour c) {
        return std::find(colours.begin(), colours.end(), c.to_imgui()) != colours.end();
    }

    Rect track;
};

TEST_F(Seg, ChipWidthsFollowTheirParts) {
    // Measured with the harness fonts, so the expected widths below hold only paddings and gaps as
    // fixed numbers.
    float l = 0, c = 0;
    h().frame([&](Ui& ui) {
        l = ui.fonts().layout(tessel_ui::TextJob::simple("Traffic", tessel_ui::FontId::proportional(13), {}))->size.x;
        c = ui.fonts().layout(tessel_ui::TextJob::simple("128", tessel_ui::FontId::proportional(13), {}))->size.x;
    });
    ASSERT_GT(l, 0);
    ASSERT_GT(c, 0);
    struct Case {
        const char* name;
        const char* label;
        bool icon;
        bool count;
        float want;
        float want_compact;  // a labelled chip gives up 4 points of padding
    };
    // A label brings 20 points of padding, a count adds 5 and its own width, an icon beside a
    // label adds 20. An icon alone makes a 26-point square that compact density leaves as it is. A
    // count with neither label nor icon follows the label formula with a label of zero width: 0 +
    // 25 + c, and 4 less when compact.
    const Case cases[] = {
        {"label only", "Traffic", false, false, l + 20, l + 16},
        {"label and count", "Traffic", false, true, l + 25 + c, l + 21 + c},
        {"icon and label", "Traffic", true, false, l + 40, l + 36},
        {"icon, label and count", "Traffic", true, true, l + 45 + c, l + 41 + c},
        {"icon only", "", true, false, 26, 26},
        {"icon only with count", "", true, true, c + 30, c + 30},
        {"count without label or icon", "", false, true, 25 + c, 21 + c},
    };
    for (const Case& k : cases) {
        seg::Segment<View> s = chip(k.label, View::Table);
        if (k.icon) s.icon = std::string(icons::table);
        if (k.count) s.count = "128";
        EXPECT_FLOAT_EQ(widths({s})[0], k.want) << k.name;
        EXPECT_FLOAT_EQ(widths({s}, seg::Density::Compact)[0], k.want_compact) << k.name;
    }
}

TEST_F(Seg, ACompactChipStartsItsLabelTwoPointsFurtherLeft) {
    // The only chip stands for Chart while the current value is Table, so no chip is current and
    // the label gets the secondary colour searched for below.
    const std::vector<seg::Segment<View>> one{chip("Table", View::Chart)};
    View current = View::Table;
    // The label of a chip that is neither current nor hovered is painted in the secondary colour.
    auto label_left = [&](seg::Density density) {
        ImU32 label_colour = 0;
        h().frame([&](Ui& ui) {
            seg::show(ui, one, current, density);
            label_colour = ui.colours().text_secondary.to_imgui();
        });
        // Stays at this huge value if no vertex has the label colour; the ASSERT_LT below then
        // stops the test before two such values are subtracted.
        float left = 1e9f;
        const ImDrawData* data = h().draw_data();
        for (int l = 0; l < data->CmdListsCount; ++l)
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
                if (v.col == label_colour) left = std::min(left, v.pos.x);
        return left;
    };
    const float regular = label_left(seg::Density::Regular);
    const float compact = label_left(seg::Density::Compact);
    ASSERT_LT(regular, 1e9f);
    // Both runs draw the same label, so the space before its first glyph cancels out. The 4 points
    // of padding given up are split over two sides, which leaves 2 on the left.
    EXPECT_FLOAT_EQ(regular - compact, 2);
}

TEST_F(Seg, TheTrackIsTheChipsWithTwoPointsAroundAndBetween) {
    View current = View::Table;
    const std::vector<seg::Segment<View>> one{chip("Table", View::Table)};
    h().frame(body(one, current));
    // The 4 is 2 points at each end; a single chip has no gap to add.
    EXPECT_EQ(track, Rect({0, 0}, {widths(one)[0] + 4, 28}));

    const std::vector<seg::Segment<View>> three{chip("Table", View::Table), chip("Chart", View::Chart),
                                                chip("Raw", View::Raw)};
    const std::vector<float> w = widths(three);
    h().frame(body(three, current));
    // 2 points at each end and two gaps of 2 make the 8.
    EXPECT_FLOAT_EQ(track.width(), w[0] + w[1] + w[2] + 8);

    const std::vector<seg::Segment<View>> none;
    h().frame(body(none, current));
    // Without chips only the two end paddings remain, 2 + 2 wide, and the height is still 28.
    EXPECT_EQ(track, Rect({0, 0}, {4, 28}));
}

TEST_F(Seg, APrimaryClickOnAnEnabledChipMakesItCurrent) {
    const std::vector<seg::Segment<View>> segments{chip("Table", View::Table), chip("Chart", View::Chart),
                                                   chip("Raw", View::Raw, false)};
    // Taken once up front, since the rectangles depend on the segments and not on which chip is
    // current.
    const std::vector<Rect> rects = chip_rects(segments);
    View current = View::Table;
    h().click(rects[1].centre(), body(segments, current));
    EXPECT_EQ(current, View::Chart);

    // Back by the first chip; the secondary button changes nothing.
    h().click(rects[0].centre(), body(segments, current), 1);
    EXPECT_EQ(current, View::Chart);
    h().click(rects[0].centre(), body(segments, current));
    EXPECT_EQ(current, View::Table);

    // A disabled chip ignores the click; so does the gap between two chips.
    h().click(rects[2].centre(), body(segments, current));
    EXPECT_EQ(current, View::Table);
    // One point left of the second chip is the middle of the 2-point gap. Table is current here,
    // so a click that counted for the second chip would show as Chart.
    h().click({rects[1].min.x - 1, 14}, body(segments, current));
    EXPECT_EQ(current, View::Table);
}

TEST_F(Seg, ClickingTheCurrentChipKeepsTheValueUntouched) {
    // A value whose assignment is counted: the current chip must not write it back.
    struct Counted {
        int id = 0;
        int* writes = nullptr;
        Counted() = default;
        Counted(int i, int* w) : id(i), writes(w) {}
        Counted(const Counted&) = default;
        // Copies the id but keeps its own `writes` pointer, so `current` goes on counting whatever
        // is assigned to it. The segments' values have a null pointer and count nothing.
        Counted& operator=(const Counted& o) {
            id = o.id;
            if (writes) ++*writes;
            return *this;
        }
        bool operator==(const Counted& o) const { return id == o.id; }
    };
    int writes = 0;
    std::vector<seg::Segment<Counted>> segments(2);
    segments[0].label = "One";
    segments[0].value = Counted(1, nullptr);
    segments[1].label = "Two";
    segments[1].value = Counted(2, nullptr);
    Counted current(1, &writes);
    // The first chip starts at x = 2 and is its label plus 20 points wide, so it reaches past 22
    // with any font, and x = 20 lies inside it.
    h().click({20, 14}, [&](Ui& ui) { seg::show(ui, segments, current); });
    EXPECT_EQ(current.id, 1);
    EXPECT_EQ(writes, 0);
}

TEST_F(Seg, OnlySixteenChipsAreLaidOutAndDrawn) {
    std::vector<seg::Segment<View>> segments;
    // The seventeenth chip alone carries Log, so a click that reached it would change `current`.
    for (int i = 0; i < 17; ++i) segments.push_back(chip(std::to_string(i), i == 16 ? View::Log : View::Table));
    const std::vector<float> w = widths(segments);
    // 2 points at each end and 15 gaps of 2 between sixteen chips: 34 before the widths are added.
    float sixteen = 4 + 15 * 2;
    for (int i = 0; i < 16; ++i) sixteen += w[std::size_t(i)];
    View current = View::Table;
    h().frame(body(segments, current));
    EXPECT_FLOAT_EQ(track.width(), sixteen);
    // Where the seventeenth chip would be, nothing reacts.
    const float x = sixteen + w[16] / 2;
    // A seventeenth chip would begin after 2 points, sixteen widths and sixteen gaps, which is
    // exactly `sixteen`; half its width further on is its centre.
    h().click({x, 14}, body(segments, current));
    EXPECT_EQ(current, View::Table);
    // Starts a point past the track's right edge, to leave out the vertices of the track itself.
    EXPECT_TRUE(colours_in(Rect({sixteen + 1, 0}, {sixteen + w[16] + 4, 28})).empty());
}

TEST_F(Seg, ArrowKeysMoveBetweenChipsAndSpaceActivates) {
    const std::vector<seg::Segment<View>> segments{chip("Table", View::Table), chip("Chart", View::Chart),
                                                   chip("Log", View::Log, false), chip("Raw", View::Raw)};
    const std::vector<Rect> rects = chip_rects(segments);
    View current = View::Table;
    const auto draw = body(segments, current);
    // A click on the current chip gives it the keyboard focus and changes nothing.
    h().click(rects[0].centre(), draw);
    // With the pointer off the control, the changes that follow can come only from the keyboard.
    h().move_mouse({-100, -100});
    h().frame(draw);
    EXPECT_EQ(current, View::Table);

    // Two frames follow each key press, so that an effect arriving one frame late is still seen.
    h().press_key(tessel_ui::Key::Right);
    h().frame(draw);
    h().frame(draw);
    EXPECT_EQ(current, View::Table) << "moving the focus alone chooses nothing";
    h().press_key(tessel_ui::Key::Space);
    h().frame(draw);
    h().frame(draw);
    EXPECT_EQ(current, View::Chart);

    // The disabled chip is passed by.
    h().press_key(tessel_ui::Key::Right);
    h().frame(draw);
    h().frame(draw);
    h().press_key(tessel_ui::Key::Space);
    h().frame(draw);
    h().frame(draw);
    // The focus went from Chart over the disabled Log to Raw; had it stopped on Log, Space would
    // have left Chart current.
    EXPECT_EQ(current, View::Raw);
}

TEST_F(Seg, TheChipUnderThePointerShowsItsLabelInTextColour) {
    // One chip for each state: Table is current, Chart gets the pointer, Raw stays plain for
    // comparison and Log is disabled.
    const std::vector<seg::Segment<View>> segments{chip("Table", View::Table), chip("Chart", View::Chart),
                                                   chip("Raw", View::Raw), chip("Log", View::Log, false)};
    // Expected colours come from the dark theme, so these checks hold only while the harness draws
    // with it.
    const auto& c = tessel_ui::theme::DARK;
    const std::vector<Rect> rects = chip_rects(segments);
    View current = View::Table;
    const Rect table = rects[0], chart = rects[1], raw = rects[2], log = rects[3];
    h().frame(body(segments, current));
    EXPECT_TRUE(has(colours_in(chart), c.text_secondary));
    EXPECT_FALSE(has(colours_in(chart), c.text));

    h().move_mouse(chart.centre());
    h().frame(body(segments, current));
    h().frame(body(segments, current));
    EXPECT_TRUE(has(colours_in(chart), c.text)) << "hovered, before any click";
    EXPECT_FALSE(has(colours_in(chart), c.text_secondary));
    // Raw is neither current nor hovered and must keep the secondary colour, which shows that the
    // hover reaches one chip only.
    EXPECT_TRUE(has(colours_in(raw), c.text_secondary));
    EXPECT_FALSE(has(colours_in(raw), c.text));
    // The current chip: raised on the panel colour with its label in `text`.
    EXPECT_TRUE(has(colours_in(table), c.panel));
    EXPECT_TRUE(has(colours_in(table), c.text));
    // A disabled chip is faded, even under the pointer.
    h().move_mouse(log.centre());
    h().frame(body(segments, current));
    h().frame(body(segments, current));
    // The fade scales the secondary colour by 0.45, giving a different packed value; the unfaded
    // colour would not match.
    EXPECT_TRUE(has(colours_in(log), c.text_secondary.multiply(0.45f)));
    EXPECT_FALSE(has(colours_in(log), c.text));
}

TEST_F(Seg, AChipsTooltipShowsBelowItWhileHovered) {
    std::vector<seg::Segment<View>> segments{chip("Table", View::Table), chip("Chart", View::Chart)};
    segments[1].tooltip = "Values over time";
    View current = View::Table;
    const Rect chart = chip_rects(segments)[1];
    h().move_mouse(chart.centre());
    // The tooltip waits for a hover delay, so one frame is not enough; 40 frames at 60 a second
    // are about 0.67 seconds of rest.
    for (int i = 0; i < 40; ++i) h().frame(body(segments, current));
    ASSERT_TRUE(h().ctx().tooltip_rect());
    EXPECT_EQ(h().ctx().tooltip_text(), "Values over time");
    // The chip ends at y = 26, so the tooltip starts at 26 + 14 = 40, measured from the chip and
    // not from the track's edge at 28.
    EXPECT_FLOAT_EQ(h().ctx().tooltip_rect()->min.y, chart.max.y + 14);
}

}  // namespace
