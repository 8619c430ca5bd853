// The timeline: automatic tick steps, hit testing, selection and the zoom and pan limits, through
// harness frames where the pointer matters.
#include "widget_support.hpp"

#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/timeline.hpp>

#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace tessel_ui;
namespace tl = tessel_ui::widgets::timeline;
using tessel_ui::testing::Harness;

constexpr tl::Time ms = 1000;
constexpr tl::Time minute = 60'000 * ms;
constexpr tl::Time day = 24 * 60 * minute;

TEST(TimelineTicks, StepTable) {
    struct Case {
        double span_ms;
        std::uint64_t step_ms;
    };
    const Case cases[] = {
        {0.001, 1},          {9, 1},
        {10, 2},             {100, 20},
        {2000, 250},         {45'000, 5000},
        {90'000, 10'000},    {90'001, 30'000},
        {600'000, 300'000},       {540'000, 60'000},   {3'600'000, 600'000},
        {86'400'000, 21'600'000},
        {30.0 * 86'400'000, 7 * 86'400'000ull},
        {365.0 * 86'400'000, 41 * 86'400'000ull},
    };
    for (const Case& c : cases) EXPECT_EQ(tl::tick_step_ms(c.span_ms), c.step_ms) << c.span_ms;
}

TEST(TimelineTicks, LiveAndFixedLabels) {
    std::vector<tl::Tick> live = tl::auto_ticks({.start = 5'000 * ms, .end = 7'000 * ms, .live = true});
    ASSERT_EQ(live.size(), 9u);
    EXPECT_EQ(live.front().label, "\u22122000 ms");
    EXPECT_EQ(live.front().at, 5'000 * ms);
    EXPECT_EQ(live[7].label, "\u2212250 ms");
    EXPECT_EQ(live.back().label, "now");
    EXPECT_EQ(live.back().at, 7'000 * ms);

    const std::vector<tl::Tick> fixed = tl::auto_ticks({.start = 0, .end = 100 * ms});
    ASSERT_EQ(fixed.size(), 6u);
    EXPECT_EQ(fixed[1].label, "+20 ms");
    EXPECT_EQ(fixed.back().at, 100 * ms);

    // Long windows get long steps in their own unit, and never more than ten ticks.
    const std::vector<tl::Tick> hour = tl::auto_ticks({.start = 0, .end = 60 * minute, .live = true});
    EXPECT_EQ(hour.size(), 7u);
    EXPECT_EQ(hour.front().label, "\u221260 min");
    for (tl::Time span : {90 * ms, 2 * minute, 3 * 60 * minute, day, 45 * day, 3650 * day})
        for (bool is_live : {false, true}) {
            const std::vector<tl::Tick> t = tl::auto_ticks({.start = 1000, .end = 1000 + span, .live = is_live});
            EXPECT_GE(t.size(), 2u) << span;
            EXPECT_LE(t.size(), 10u) << span;
        }
}

TEST(TimelineZoom, Limits) {
    const tl::Window w{.start = 1'000'000, .end = 3'000'000, .live = true, .extra = 77};
    // Zooming in stops at 100 µs and keeps the caller's settings.
    tl::Window z = w;
    for (int i = 0; i < 100; ++i) z = tl::zoom_pan(z, 0.5, 2.0, 0, 10 * minute);
    EXPECT_EQ(z.end - z.start, 100u);
    EXPECT_FALSE(z.live);
    EXPECT_EQ(z.extra, 77u);
    // Zooming out stops at the data's extent.
    z = w;
    for (int i = 0; i < 100; ++i) z = tl::zoom_pan(z, 0.5, 0.5, 0, 10 * minute);
    EXPECT_EQ(z.end - z.start, 10 * minute);
    // ... or at the current span when the caller's window is already wider.
    z = tl::zoom_pan(w, 0.5, 0.5, 0, 10);
    EXPECT_EQ(z.end - z.start, 2'000'000u);
    // Panning left stops at 0 and keeps the span.
    z = tl::zoom_pan(w, 0.5, 1, 5.0, 0);
    EXPECT_EQ(z.start, 0u);
    EXPECT_EQ(z.end, 2'000'000u);
    EXPECT_FALSE(z.live);
}

class TimelineFrames : public ::testing::Test {
protected:
    Harness h;
    std::vector<tl::Lane> lanes = {{.sublabel_x = std::nullopt, .colour = std::nullopt, .label = "bus", .sublabel = "", .highlight = false},
                                   {.sublabel_x = std::nullopt, .colour = theme::DARK.good, .label = "unit 1", .sublabel = "reads", .highlight = true},
                                   {.sublabel_x = std::nullopt, .colour = std::nullopt, .label = "unit 2", .sublabel = "", .highlight = false}};
    std::vector<tl::Event> events;
    tl::Window window{.start = 0, .end = 1000 * ms, .live = false, .extra = 5};
    tl::TimelineResponse last;
    Rect area;

    tl::Event instant(tl::Time at, std::uint64_t id, std::size_t lane) {
        return {.mark = tl::Mark::instant(tl::MarkKind::Dot), .at = at, .tooltip = std::nullopt, .id = id, .lane = lane,
                .style = tl::MarkStyle::Good};
    }
    tl::Event span(tl::Time at, tl::Time end, std::uint64_t id, std::size_t lane, tl::MarkStyle style = tl::MarkStyle::Warn) {
        return {.mark = tl::Mark::until(end), .at = at, .tooltip = "span", .id = id, .lane = lane, .style = style};
    }
    // Plot: from x = 150 to 1272 (the harness is 1280 wide); lane i's centre at y = 4 + 26 i + 12.
    ImVec2 at(tl::Time t, std::size_t lane) const {
        return {150 + float(double(t - window.start) / double(window.end - window.start) * 1122), 4 + 26.0f * float(lane) + 12};
    }
    void frame(std::optional<std::uint64_t> selected = std::nullopt, float wheel = 0, bool ctrl = false) {
        h.frame([&](Ui& ui) {
            ImGuiIO& io = ImGui::GetIO();
            io.MouseWheel = wheel;
            io.KeyCtrl = ctrl;
            last = tl::show(ui, {.selected = selected, .style = {}, .window = window, .tooltip = chrome::TooltipPlacement::below(),
                                 .lanes = lanes, .events = events, .ticks = std::nullopt, .interactive = true});
            io.KeyCtrl = false;
            area = last.response.rect;
        });
    }
    void point(ImVec2 p) {
        h.move_mouse(p);
        frame();
        frame();
    }
};

TEST_F(TimelineFrames, HitTestPrefersSpansUnlessAnInstantIsExactlyUnderThePointer) {
    events = {instant(100 * ms, 1, 0), span(400 * ms, 600 * ms, 2, 1), span(600 * ms, 700 * ms, 2, 1),
              instant(500 * ms, 3, 1), instant(900 * ms, 4, 7)};
    point(at(100 * ms, 0));
    EXPECT_EQ(area.height(), 3 * 26 + 4 + 22);
    EXPECT_EQ(last.hovered, 1u);
    point({at(100 * ms, 0).x + 4, at(100 * ms, 0).y});
    EXPECT_EQ(last.hovered, 1u);
    point({at(100 * ms, 0).x + 6, at(100 * ms, 0).y});
    EXPECT_FALSE(last.hovered);
    // The instant at 500 ms lies on the span group: the span wins, although the instant is near.
    point({at(500 * ms, 1).x + 1, at(500 * ms, 1).y});
    EXPECT_EQ(last.hovered, 2u);
    // The two spans of id 2 are one group: the seam between them hits it too.
    point(at(650 * ms, 1));
    EXPECT_EQ(last.hovered, 2u);
    // An event in lane 7 of three is neither drawn nor hit.
    point(at(900 * ms, 2));
    EXPECT_FALSE(last.hovered);

    // An instant exactly under the pointer and earlier in the list beats the span.
    events = {instant(500 * ms, 3, 1), span(400 * ms, 600 * ms, 2, 1)};
    const ImVec2 on = at(500 * ms, 1);
    point(on);
    EXPECT_EQ(last.hovered, 3u);

    h.click(on, [&](Ui& ui) {
        last = tl::show(ui, {.selected = std::nullopt, .style = {}, .window = window, .tooltip = chrome::TooltipPlacement::below(),
                             .lanes = lanes, .events = events, .ticks = std::nullopt, .interactive = false});
    });
    EXPECT_EQ(last.clicked, 3u);
}

TEST_F(TimelineFrames, KeptMarksDrawAndHitAsFreshOnesAndFollowTheRevision) {
    // Dense instants (many per pixel column) and spans in two lanes, one span selected.
    for (std::uint64_t i = 0; i < 3000; ++i) events.push_back(instant(i * 300, i, i % 2));
    for (std::uint64_t i = 0; i < 40; ++i) events.push_back(span(i * 25 * ms, i * 25 * ms + 10 * ms, 5000 + i, 2));
    std::optional<std::uint64_t> revision;
    auto show = [&] {
        for (int k = 0; k < 2; ++k)
            h.frame([&](Ui& ui) {
                const tl::Timeline t{.selected = 5003, .style = {}, .window = window,
                                     .tooltip = chrome::TooltipPlacement::below(), .lanes = lanes, .events = events,
                                     .ticks = std::nullopt, .interactive = true};
                last = revision ? tl::show(ui, t, ui.make_id("timeline"), *revision) : tl::show(ui, t);
            });
        std::vector<std::pair<float, float>> out;
        for (Colour colour : {theme::DARK.good, theme::DARK.warn, theme::DARK.text})
            for (ImVec2 v : widget_test::vertices(h, colour)) out.emplace_back(v.x, v.y);
        return out;
    };
    h.move_mouse(at(510 * ms, 2));
    const auto fresh = show();
    ASSERT_EQ(last.hovered, 5020u);
    revision = 1;
    EXPECT_EQ(show(), fresh);
    EXPECT_EQ(show(), fresh) << "drawn from the kept marks";
    EXPECT_EQ(last.hovered, 5020u);

    events[5].at = 990 * ms;  // moved in place: seen once the revision says so
    revision = 2;
    const auto moved = show();
    EXPECT_NE(moved, fresh);
    revision.reset();
    EXPECT_EQ(show(), moved) << "the same as worked out afresh";
}

TEST_F(TimelineFrames, KeptVerticesDrawAsTheUncachedDrawing) {
    // Every shape and style, hatched bars (their own clip) and far more vertices than 16-bit indices
    // reach, so that the kept drawing spans several commands.
    for (std::uint64_t i = 0; i < 24000; ++i) {
        tl::Event e{.mark = tl::Mark::instant(tl::MarkKind(i % 5), 6), .at = i * 41, .tooltip = std::nullopt,
                    .id = i, .lane = std::size_t(i % 3), .style = tl::MarkStyle(i % 10)};
        if (i % 7 == 0) e.mark = tl::Mark::until(i * 41 + 30 * ms);
        events.push_back(e);
    }
    std::optional<std::uint64_t> revision;
    float above = 0;  // room above the timeline: moves its lanes
    // The frame's triangles as the renderer sees them: every index resolved to its vertex, with
    // the clip rectangle and texture of its command.
    struct Corner {
        float x, y, u, v;
        ImU32 col;
        float clip[4];
        ImTextureID texture;
        bool operator==(const Corner& o) const {
            return x == o.x && y == o.y && u == o.u && v == o.v && col == o.col && texture == o.texture &&
                   std::equal(std::begin(clip), std::end(clip), std::begin(o.clip));
        }
    };
    auto show = [&] {
        h.frame([&](Ui& ui) {
            if (above > 0) ui.add_space(above);
            const tl::Timeline t{.selected = 14, .style = {}, .window = window, .tooltip = chrome::TooltipPlacement::below(),
                                 .lanes = lanes, .events = events, .ticks = std::nullopt, .interactive = true};
            last = revision ? tl::show(ui, t, ui.make_id("timeline"), *revision) : tl::show(ui, t);
        });
        std::vector<Corner> out;
        const ImDrawData* data = h.draw_data();
        for (int l = 0; l < data->CmdListsCount; ++l) {
            const ImDrawList* list = data->CmdLists[l];
            for (const ImDrawCmd& cmd : list->CmdBuffer)
                for (unsigned k = 0; k < cmd.ElemCount; ++k) {
                    const ImDrawVert& v = list->VtxBuffer[int(cmd.VtxOffset + list->IdxBuffer[int(cmd.IdxOffset + k)])];
                    out.push_back({v.pos.x, v.pos.y, v.uv.x, v.uv.y, v.col,
                                   {cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w}, cmd.TextureId});
                }
        }
        return out;
    };
    h.move_mouse(at(300 * ms, 1));
    const auto fresh = show();
    ASSERT_GT(h.draw_data()->TotalVtxCount, 70000);
    const auto hovered = last.hovered;
    revision = 1;
    EXPECT_TRUE(show() == fresh) << "drawn and kept";
    EXPECT_TRUE(show() == fresh) << "appended from the kept vertices";
    EXPECT_EQ(last.hovered, hovered);

    // Lanes that move are drawn again where they now are.
    above = 40;
    const auto moved = show();
    EXPECT_FALSE(moved == fresh);
    EXPECT_TRUE(show() == moved);
    revision.reset();
    EXPECT_TRUE(show() == moved) << "the same as drawn afresh";
}

TEST_F(TimelineFrames, SpansAndSelection) {
    // A span far shorter than a pixel is still drawn; one ending at its start is not.
    events = {span(500 * ms, 500 * ms + 1, 9, 0, tl::MarkStyle::Bad), span(200 * ms, 200 * ms, 8, 2, tl::MarkStyle::Accent)};
    h.move_mouse({-100, -100});
    frame(9);
    const auto bar = widget_test::bounds(widget_test::vertices(h, theme::DARK.bad));
    ASSERT_TRUE(bar);
    EXPECT_NEAR(bar->width(), 0.8f, 0.3f);
    EXPECT_FALSE(widget_test::painted(h, theme::DARK.accent));
    // The selected group is outlined.
    EXPECT_FALSE(widget_test::vertices_in(h, theme::DARK.text, Rect({at(500 * ms, 0).x - 3, 0}, {at(500 * ms, 0).x + 3, 30})).empty());
}

TEST_F(TimelineFrames, WheelZoomStopsAtTheDataAndAt100Microseconds) {
    events = {instant(0, 1, 0), instant(4000 * ms, 2, 0)};
    h.move_mouse(at(500 * ms, 1));
    frame();
    for (int i = 0; i < 40; ++i) {
        frame(std::nullopt, -1, true);
        ASSERT_TRUE(last.window || i > 0);
        if (!last.window) break;
        window = *last.window;
    }
    EXPECT_EQ(window.end - window.start, 4000 * ms);
    EXPECT_EQ(window.extra, 5u);
    for (int i = 0; i < 200; ++i) {
        frame(std::nullopt, 1, true);
        if (!last.window) break;
        window = *last.window;
    }
    EXPECT_EQ(window.end - window.start, 100u);
    // An ordinary wheel turn leaves the window alone (it scrolls the page).
    frame(std::nullopt, 1, false);
    EXPECT_FALSE(last.window);
}

TEST_F(TimelineFrames, AMarkDrawsTheSameAfterOthersOfItsKind) {
    // Later marks of one kind, style and lane reuse the first one's geometry, moved sideways: each
    // must come out as it does when drawn alone, whatever came before it in the lane.
    struct Case {
        tl::MarkKind kind;
        tl::MarkStyle style;
        float size;
        float first_size;  // of the mark before it: a bar of another height is another shape
    };
    const Case cases[] = {{tl::MarkKind::Circle, tl::MarkStyle::Bad, 0, 0}, {tl::MarkKind::Dot, tl::MarkStyle::Good, 0, 0},
                          {tl::MarkKind::Diamond, tl::MarkStyle::Warn, 0, 0}, {tl::MarkKind::Bar, tl::MarkStyle::Accent, 9, 9},
                          {tl::MarkKind::Bar, tl::MarkStyle::Accent, 9, 5}, {tl::MarkKind::Tick, tl::MarkStyle::Muted, 0, 0}};
    h.move_mouse({-100, -100});
    const Rect around({at(700 * ms, 1).x - 12, 0}, {at(700 * ms, 1).x + 12, 200});
    const auto drawn = [&] {
        std::vector<ImVec2> out;
        const ImDrawData* data = h.draw_data();
        for (int i = 0; i < data->CmdListsCount; ++i)
            for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
                if (around.contains(v.pos)) out.push_back(v.pos);
        return out;
    };
    for (const Case& c : cases) {
        const tl::Event mark{.mark = tl::Mark::instant(c.kind, c.size), .at = 700 * ms, .tooltip = std::nullopt, .id = 1,
                             .lane = 1, .style = c.style};
        events = {mark};
        frame();
        const std::vector<ImVec2> alone = drawn();
        ASSERT_FALSE(alone.empty());
        tl::Event first = mark;
        first.at = 123 * ms + 7;
        first.mark.size = c.first_size;
        events = {first, mark};
        frame();
        const std::vector<ImVec2> after = drawn();
        ASSERT_EQ(after.size(), alone.size()) << int(c.kind);
        for (std::size_t i = 0; i < alone.size(); ++i) {
            EXPECT_NEAR(after[i].x, alone[i].x, 1e-3) << int(c.kind) << " vertex " << i;
            EXPECT_NEAR(after[i].y, alone[i].y, 1e-3) << int(c.kind) << " vertex " << i;
        }
    }
}

}  // namespace

namespace {

TEST_F(TimelineFrames, DenseBarsOfOneHeightDrawOncePerPixelColumn) {
    // Forty bars of one height and style in one lane, all within one pixel column, then one of
    // another height there: the others add nothing, the taller one still shows.
    const auto bar = [&](tl::Time at, float size) {
        return tl::Event{.mark = tl::Mark::instant(tl::MarkKind::Bar, size), .at = at, .tooltip = std::nullopt,
                         .id = at, .lane = 1, .style = tl::MarkStyle::Bad};
    };
    const auto bad_vertices = [&] { return widget_test::vertices(h, theme::DARK.bad).size(); };
    h.move_mouse({-100, -100});
    events = {bar(500 * ms, 8)};
    frame();
    const std::size_t one = bad_vertices();
    ASSERT_GT(one, 0u);
    events.clear();
    for (tl::Time k = 0; k < 40; ++k) events.push_back(bar(500 * ms + k * 10, 8));  // 400 µs: under a pixel
    frame();
    EXPECT_EQ(bad_vertices(), one);
    events.push_back(bar(500 * ms + 500, 14));
    frame();
    EXPECT_EQ(bad_vertices(), 2 * one) << "a bar of another height is another shape";
}

}  // namespace
