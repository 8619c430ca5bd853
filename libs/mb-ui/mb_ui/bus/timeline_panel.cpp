// The Bus page's top panel: the metrics strip, the unit cards and the adapter panel, then the
// timeline's header (title, window caption, legend, window toggle) and the timeline of the recent
// transactions with one lane for the bus and one per unit.
#include <mb_ui/bus/panel.hpp>
#include <mb_ui/bus/timeline_model.hpp>
#include <mb_ui/plugin/view_ctx.hpp>

#include <hvx_core/host_port.hpp>

#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui/widgets/timeline.hpp>

#include <fmt/format.h>

#include <array>

namespace mb_ui::bus {
namespace {

namespace tl = tessel_ui::widgets::timeline;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::Ui;

constexpr float toggle_width = 132;
constexpr float header_height = 32;

// The label is a view, so it must refer to text that outlives the table, as the literals below do.
struct LegendEntry {
    SegmentKind kind;
    std::string_view label;
};
// Right to left, so that they read TX, wait, RX, timeout, exception, CRC.
constexpr std::array<LegendEntry, 6> legend{{{SegmentKind::Crc, "CRC"},
                                             {SegmentKind::Exception, "exception"},
                                             {SegmentKind::Timeout, "timeout"},
                                             {SegmentKind::Rx, "RX"},
                                             {SegmentKind::Wait, "wait"},
                                             {SegmentKind::Tx, "TX"}}};

// Lays the text out only to measure it; the colour is left empty because it does not affect the
// width.
float text_width(Ui& ui, std::string_view text, FontId font) {
    return ui.fonts().layout(tessel_ui::TextJob::simple(text, font, {}))->size.x;
}

// "ttyUSB0 · 19200 8E1", "10.0.0.7:4001 · 9600 8N1", "127.0.0.1:5020 · 19200 8E1".
std::string where_text(const BusFrame& f) {
    // Default settings stand in when the frame has no line, so the text can be built for every
    // transport.
    const std::string line = line_text(f.line.value_or(mb_core::LineSettings{}));
    return std::visit(
        [&](const auto& t) -> std::string {
            using T = std::decay_t<decltype(t)>;
            // The device of the followed adapter is preferred; until there is one, the path from
            // the profile is shown.
            if constexpr (std::is_same_v<T, mb_engine::RtuTransport>)
                return fmt::format("{} · {}", f.state.adapter.adapter ? f.state.adapter.adapter->device : t.path, line);
            else if constexpr (std::is_same_v<T, mb_engine::RtuOverTcpTransport>)
                return fmt::format("{} · {}", hvx_core::host_port(t.host, t.port), line);
            else if constexpr (std::is_same_v<T, mb_engine::SimulatorTransport>)
                return fmt::format("{} · {}", t.tcp_bind, line);
            else return line;
        },
        f.connection.profile.transport.value);
}

// Measures the texts first and drops what does not fit as the row narrows: the legend goes first,
// then the caption, then the title. The window toggle is drawn at any width.
void header_row(Ui& ui, BusFrame& f) {
    const auto& c = ui.colours();
    const auto row = ui.allocate({ui.available_width(), header_height}, tessel_ui::Sense::Hover, "bus-tl-head");
    const float width = row.rect.width();
    const FontId title_font = tessel_ui::theme::semibold(11), caption_font = FontId::proportional(11);
    const float title = text_width(ui, "Bus timeline", title_font);
    float legend_width = 0;
    // Each entry takes its label plus 14, and 4 for the gap after it. The last entry has no gap,
    // so 4 is taken off again below.
    for (const auto& e : legend) legend_width += text_width(ui, e.label, caption_font) + 14 + 4;
    legend_width -= 4;
    // With a title of 70 and a legend of 260 the row must be 562 wide. Of the 232 beyond those
    // two, the toggle and the gaps use 152, which leaves the caption at least 80 whenever the
    // legend shows.
    const bool show_legend = width >= title + legend_width + 232;
    // 138 is the left inset of 6 plus the toggle's 132, the narrowest row in which the title
    // clears the toggle.
    const bool show_title = width >= title + 138;
    const std::string caption = fmt::format("{} · {}", f.state.timeline_last_cycle ? "last full cycle" : "last 2 s", where_text(f));
    // What remains between title and toggle, or legend if shown: 600 wide with a title of 70 and a
    // legend of 260 leaves 118. It can turn negative in a narrow row, which the check against 24
    // below also covers.
    const float caption_room = width - title - 6 - toggle_width - 6 - (show_legend ? legend_width + 8 : 0);
    const auto p = ui.painter();
    const float cy = row.rect.centre().y;
    if (show_title) {
        float x = row.rect.min.x + 6;
        auto g = ui.fonts().layout(tessel_ui::TextJob::simple("Bus timeline", title_font, c.text_secondary));
        p.galley_in({x, cy - g->size.y / 2}, *g, c.text_secondary);
        x += g->size.x + 6;
        if (caption_room > 24) {
            auto cg = ui.fonts().layout(tessel_ui::TextJob::simple(caption, caption_font, c.text_muted));
            p.galley_in({x, cy - cg->size.y / 2}, *cg, c.text_muted);
        }
    }
    ui.child(Rect({row.rect.max.x - toggle_width, row.rect.min.y + 2}, {row.rect.max.x, row.rect.max.y}), [&](Ui& box) {
        const std::array<tessel_ui::widgets::seg::Segment<bool>, 2> chips{{{"2 s", {}, {}, {}, false}, {"Last cycle", {}, {}, {}, true}}};
        // The toggle changes the view state in place. The timeline is drawn after this header and
        // so uses the new window at once, while the caption, already built above, follows in the
        // next frame.
        tessel_ui::widgets::seg::show<bool>(box, chips, f.state.timeline_last_cycle);
    });
    if (!show_legend) return;
    const float right = row.rect.max.x - toggle_width - 8;
    ui.child(Rect({right - legend_width, row.rect.min.y + (header_height - 16) / 2}, {right, row.rect.max.y}), [&](Ui& box) {
        box.horizontal([&](Ui& items) {
            // The table is stored right to left, so it is walked from its end to put TX first; the
            // last item drawn, index 0, gets no gap after it.
            for (std::size_t i = legend.size(); i-- > 0;) {
                tl::legend_item(items, {true, tl::MarkKind::Tick, segment_style(legend[i].kind)}, legend[i].label);
                if (i > 0) items.add_space(4);
            }
        });
    });
}

void timeline(Ui& ui, BusFrame& f) {
    const TimelineWindow window = timeline_window(f.connection, f.state.timeline_last_cycle, f.now_us);
    // Must live until the widget has drawn, because the lane labels point into its texts.
    TimelineLanes lanes;
    timeline_lanes(f.connection, lanes);
    std::vector<tl::Event> events;
    // Needs the window computed above, and numbers its lanes in the order timeline_lanes has just
    // built.
    timeline_events(f.connection, f.line, window, events);
    tl::Timeline t;
    t.window = {window.start, window.end, window.follows_now, 0};
    t.lanes = lanes.lanes;
    t.events = events;
    t.style.lane_height = 24;
    t.style.axis_height = 20;
    t.style.label_width = 150;
    const Rect area({ui.cursor().x + 12, ui.cursor().y + 2}, {ui.max_rect().max.x - 12, ui.max_rect().max.y});
    tl::TimelineResponse out;
    // Follows from the number of lanes: three units make four lanes, so 96 plus the top margin and
    // the axis's 20.
    const float height = t.style.lane_height * float(t.lanes.size()) + t.style.top_margin + t.style.axis_height;
    ui.child(area, [&](Ui& inner) { out = tl::show(inner, t); });
    // Reserves the timeline's real height, as the area above simply runs to the bottom of the
    // space. The 2 is that area's top offset and the 8 is space below. top_panel measures the
    // content after this and sizes itself from it.
    ui.advance({ui.available_width(), height + 2 + 8});
    // The hovered id is the index that timeline_events put on the bar; it is checked against the
    // log before the text is built.
    if (out.hovered && *out.hovered < f.connection.frames.size())
        tessel_ui::chrome::tooltip(out.response, transaction_tooltip(f.connection, std::size_t(*out.hovered), f.line, f.view.notation()),
                                   tessel_ui::chrome::TooltipPlacement::below());
}

}  // namespace

// The order of the calls is the order on screen, and header_row must precede timeline so that a
// change of window applies in the same frame.
void timeline_panel(Ui& ui, BusFrame& f) {
    metrics_strip(ui, f);
    unit_cards(ui, f);
    adapter_panel(ui, f);
    header_row(ui, f);
    timeline(ui, f);
}

}  // namespace mb_ui::bus
