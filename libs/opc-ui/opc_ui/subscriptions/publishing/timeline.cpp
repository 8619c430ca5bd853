/*
 * Turns the session's request and message lists into marks on a fixed time axis and draws them in
 * lanes with a header, a legend and a tooltip. Each frame walks the lists, gives each event a
 * shape, merges marks that share a pixel column and hands the rest to the timeline widget. The
 * walk also sets the flags that the legend reads, so it must run before the header is drawn. Each
 * mark's id packs its lane and its position in the model's list, and the tooltip unpacks it again,
 * so an id is good only with the model it was made from.
 */
#include <opc_ui/subscriptions/publishing/pane.hpp>

#include <hvx_core/utf8.hpp>

#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/memory.hpp>
#include <tessel_ui/text.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace opc_ui::subscriptions::publishing {
namespace {

using tessel_ui::FontId;
using tessel_ui::TextJob;
using tessel_ui::Ui;
using timeline::MarkKind;
using timeline::MarkStyle;
using namespace std::chrono_literals;

constexpr float lane_height = 26;
constexpr FontId caption_font = FontId::proportional(11);
constexpr FontId title_font = FontId::proportional(12);
// The requests take lane 0, so the model's lane i is lane i + 1 in mark ids, in marks and in the
// widget's list of lanes.
constexpr std::uint64_t requests_lane = 0;
constexpr float sublabel_x = 100;  // past a label of 13 characters and "…"

// The space is claimed even when the text is out of view, so the layout does not depend on what is
// visible.
void label(Ui& row, std::string_view text, FontId font, tessel_ui::Colour colour) {
    const auto g = row.fonts().layout(TextJob::simple(text, font, colour));
    const tessel_ui::Response r = row.allocate(g->size, tessel_ui::Sense::Hover);
    if (r.visible) row.painter().galley(r.rect.min, *g, colour);
}

// Whole milliseconds, cut and not rounded: 4.9 ms reads " · 4 ms". A message without a latency
// adds nothing.
std::string latency_part(const LaneEvent& e) {
    if (!e.latency) return {};
    return fmt::format(" · {} ms", std::chrono::duration_cast<std::chrono::milliseconds>(*e.latency).count());
}

// A keep-alive carries the sequence number that the next real message will have, hence "next seq".
// Data changes leave the switch for the longer text, such as "seq 42 · 1 value".
std::string kind_text(const LaneEvent& e) {
    switch (e.kind) {
    case MessageKind::KeepAlive: return fmt::format("keep-alive · next seq {}{}", e.sequence, latency_part(e));
    case MessageKind::StatusChange: return fmt::format("status change · seq {}{}", e.sequence, latency_part(e));
    case MessageKind::DataChange: break;
    }
    const std::string overflow = e.overflow_values > 0 ? fmt::format(" · {} overflow", e.overflow_values) : std::string();
    return fmt::format("seq {} · {} {}{}{}", e.sequence, e.values, e.values == 1 ? "value" : "values", overflow,
                       latency_part(e));
}

// Lane 2, position 5 becomes 2 × 4,294,967,296 + 5 = 8,589,934,597. A position has to stay below
// 2^32, or it would run into the lane's bits.
std::uint64_t event_id(std::size_t lane, std::size_t position) { return (std::uint64_t{lane} << 32) | position; }

// The events of one lane, oldest first, from the first one inside the shown window.
// The events before the window go to `before`; the caller copies each list once a frame, so one
// walk serves the marks and the legend.
template <class T, class At>
void add_visible(const std::vector<T>& list, Instant now, At at, const auto& add, const auto& before) {
    // The binary search needs the list sorted by time, oldest first. An event exactly 10 s old
    // counts as inside the window.
    const Instant oldest = now - std::chrono::microseconds(axis_span);
    const auto first = std::ranges::lower_bound(list, oldest, {}, at);
    for (auto it = list.begin(); it != first; ++it) before(*it);
    // The position counts from the start of the whole list, not of the window, because tooltip_of
    // looks the event up in the whole list.
    for (auto it = first; it != list.end(); ++it) add(*it, static_cast<std::size_t>(it - list.begin()));
}

// Inlined into the walk over every mark of the window: returning the small shape through the
// stack stalls on each mark.
[[gnu::always_inline]] inline MarkShape shape_of(const LaneEvent& e) {
    // Republished wins over the kind, so a republished status change is a diamond as well.
    if (e.republished == 1) return {MarkKind::Diamond, 0, MarkStyle::Accent};
    switch (e.kind) {
    case MessageKind::KeepAlive: return {MarkKind::Circle, 0, MarkStyle::Muted};
    case MessageKind::StatusChange: return {MarkKind::Dot, 0, MarkStyle::Bad};
    case MessageKind::DataChange: break;
    }
    // Ten values give a height of 17, and a message with none still gets 5, so it can be seen.
    // Height shows the number of values, colour the overflow.
    return {MarkKind::Bar, 1.2f * static_cast<float>(e.values) + 5, e.overflow_values > 0 ? MarkStyle::Warn : MarkStyle::Accent};
}

// Keeps one mark per shape and style in each pixel column of a lane; a lane's marks come oldest
// first, so a shape's and style's last mark is the only one its column can join.
class ColumnMerge {
public:
    // The scale is the column count divided by the window's length in clock ticks: 1,000 columns
    // make each one 10 ms wide. A count of zero or less turns the pixel columns off. `out` is held
    // by reference and must outlive this object, and nobody else may reorder it meanwhile, since
    // kept marks are remembered by index.
    ColumnMerge(std::vector<timeline::Event>& out, Instant now, float columns)
        : out_(out), now_(now), merging_(columns > 0),
          scale_(double(columns) / double(std::chrono::duration_cast<Duration>(std::chrono::microseconds(axis_span)).count())) {}

    // Without this reset a lane's first marks could join marks of the lane before it that lie in
    // the same column. The smallest integer serves as "no column yet". The kept indices need no
    // reset, as they are read only after a column has matched.
    void next_lane() { seen_columns_.fill(std::numeric_limits<std::int64_t>::min()); }

    // With 1,000 columns, marks 25 ms and 29 ms old both fall into column 2 and become one if
    // shape and style agree. With pixel columns off, the age in ticks takes the column's place, so
    // just marks of the very same instant merge.
    void add(Instant at, MarkShape shape, std::uint64_t id, std::size_t lane) {
        // Columns counted back from now, by multiplication: this runs for every mark of the window.
        const std::int64_t column =
            merging_ ? static_cast<std::int64_t>(std::floor(double((now_ - at).count()) * scale_)) : (now_ - at).count();
        // One slot per pair of shape and style, so an overflow bar is never swallowed by a taller
        // ordinary one. The shape's value must be below 5 to stay inside the arrays; a new shape
        // beyond that needs larger ones.
        const std::size_t slot = std::size_t(shape.kind) * styles + std::size_t(shape.style) % styles;
        if (seen_columns_[slot] == column) {
            timeline::Event& kept = out_[kept_[slot]];
            // The taller mark brings its time and id along, so that place, height and tooltip all
            // belong to the same event: of bars for 3 and 10 values the second remains, at 17. On
            // equal heights the older mark stays.
            if (shape.size > kept.mark.size) {
                kept.mark.size = shape.size;
                kept.at = axis_time(at, now_);
                kept.id = id;
            }
            return;
        }
        seen_columns_[slot] = column;
        // The size before the push is the new mark's index. An index stays good when the vector
        // grows and moves its elements, where a pointer would not.
        kept_[slot] = out_.size();
        out_.push_back(
            {timeline::Mark::instant(shape.kind, shape.size), axis_time(at, now_), std::nullopt, id, lane, shape.style});
    }

private:
    std::vector<timeline::Event>& out_;
    Instant now_;
    bool merging_ = false;
    double scale_ = 0;  // columns per clock tick
    // Per shape and style of the lane: the column of its last mark and where that mark is.
    static constexpr std::size_t styles = 10;
    // Starts out filled so that the first lane, the requests, can be added without a call to
    // next_lane.
    std::array<std::int64_t, 5 * styles> seen_columns_ = filled();
    std::array<std::size_t, 5 * styles> kept_{};

    static std::array<std::int64_t, 5 * styles> filled() {
        std::array<std::int64_t, 5 * styles> out;
        out.fill(std::numeric_limits<std::int64_t>::min());
        return out;
    }
};

// Undoes event_id. The requests lane has to return first, because lane - 1 would wrap around for
// 0. An id that fits no event gives an empty text, for which the caller shows no tooltip.
std::string tooltip_of(const PublishingModel& model, std::uint64_t id) {
    const std::size_t lane = id >> 32;
    const std::size_t position = id & 0xFFFF'FFFFu;
    if (lane == requests_lane) return "PublishRequest";
    if (lane - 1 >= model.lanes.size() || position >= model.lanes[lane - 1].events.size()) return {};
    return event_tooltip(model.lanes[lane - 1].events[position]);
}

// A subscription that the connection's snapshot does not list is still named by its number.
std::string sub_name(const live::ConnSnapshot& conn, opc_engine::SubId sub) {
    const items::SubscriptionRow* row = live::subscription(conn, sub);
    if (!row) return fmt::format("sub {}", sub.value);
    return lane_label(row->display_name.value_or(row->name));
}

void header(Ui& ui, const TimelineMarks& marks, const live::ConnSnapshot& conn) {
    const auto& c = ui.colours();
    const std::string caption = fmt::format("last 10 s · session {}, all subscriptions", conn.name);
    ui.horizontal([&](Ui& row) {
        row.add_space(12);
        label(row, "Publish timeline", title_font, c.text_secondary);
        const auto g = row.fonts().layout(TextJob::simple(caption, caption_font, c.text_muted));
        // The caption is dropped when it would not fit with 12 units on either side. Otherwise the
        // gap pushes it to the right edge: with 400 left and a caption of 200 the gap is 188,
        // which leaves 12 after it.
        if (row.available_width() < g->size.x + 24) return;
        row.add_space(row.available_width() - g->size.x - 12);
        label(row, caption, caption_font, c.text_muted);
    });
    const std::vector<LegendEntry> legend = timeline_legend(marks.status_change, marks.republished);
    ui.right_to_left([&](Ui& row) {
        row.set_spacing({12, 0});
        row.add_space(12);
        // The row fills from the right, so walking the list backwards makes it read in its own
        // order from left to right.
        for (auto it = legend.rbegin(); it != legend.rend(); ++it) timeline::legend_item(row, it->marker, it->label);
    });
}

}  // namespace

// An instant 2.5 s before now lies at 3,597,500,000. The age is compared with the axis before it
// is subtracted, so the result cannot pass below 0.
timeline::Time axis_time(Instant at, Instant now) {
    const auto age = at >= now ? 0 : std::chrono::duration_cast<std::chrono::microseconds>(now - at).count();
    return static_cast<timeline::Time>(age) > axis_now ? 0 : axis_now - static_cast<timeline::Time>(age);
}

std::vector<LegendEntry> timeline_legend(bool status_change, bool republished) {
    std::vector<LegendEntry> out{
        {"data change", {false, MarkKind::Bar, MarkStyle::Accent}},
        {"keep-alive", {false, MarkKind::Circle, MarkStyle::Muted}},
        {"overflow", {false, MarkKind::Bar, MarkStyle::Warn}},
    };
    if (republished) out.push_back({"republished", {false, MarkKind::Diamond, MarkStyle::Accent}});
    if (status_change) out.push_back({"status change", {false, MarkKind::Dot, MarkStyle::Bad}});
    out.push_back({"PublishRequest", {false, MarkKind::Tick, MarkStyle::TextFaint}});
    return out;
}

// Counts Unicode scalars, not bytes, so a multi-byte character is not cut in half.
// "Line4.Pressures" has 15 and becomes "Line4.Pressur…", 14 with the ellipsis.
std::string lane_label(std::string_view name) {
    if (hvx_core::utf8::take_scalars(name, 14).size() == name.size()) return std::string(name);
    return std::string(hvx_core::utf8::take_scalars(name, 13)) + "…";
}

MarkShape mark_of(const LaneEvent& e) { return shape_of(e); }

std::string event_tooltip(const LaneEvent& e) {
    return e.republished == 1 ? "republished · " + kind_text(e) : kind_text(e);
}

TimelineMarks timeline_marks(const PublishingModel& model, float columns) {
    TimelineMarks out;
    fill_timeline_marks(model, columns, out);
    return out;
}

void fill_timeline_marks(const PublishingModel& model, float columns, TimelineMarks& out) {
    // Clearing keeps the vector's capacity. The flags need the reset because the walk below can
    // set them but not unset them.
    out.events.clear();
    out.status_change = false;
    out.republished = false;
    ColumnMerge merge(out.events, model.now, columns);
    // The requests are plain instants, so they are their own sort key, and those before the window
    // are ignored since they have no say in the legend's flags.
    add_visible(model.sends, model.now, std::identity{}, [&](Instant sent, std::size_t position) {
        merge.add(sent, {MarkKind::Tick, 0, MarkStyle::TextFaint}, event_id(requests_lane, position), requests_lane);
    }, [](Instant) {});
    // Runs for the events before the window too, and ahead of the merge, so the legend also names
    // a kind whose mark is not drawn or was joined to another.
    const auto note = [&](const LaneEvent& e) {
        out.status_change |= e.kind == MessageKind::StatusChange;
        out.republished |= e.republished == 1;
    };
    for (std::size_t lane = 0; lane < model.lanes.size(); ++lane) {
        merge.next_lane();
        add_visible(model.lanes[lane].events, model.now, &LaneEvent::at, [&](const LaneEvent& e, std::size_t position) {
            note(e);
            merge.add(e.at, shape_of(e), event_id(lane + 1, position), lane + 1);
        }, note);
    }
}

void publish_timeline(Ui& ui, const PublishingModel& model, const live::ConnSnapshot& conn, opc_engine::SubId own) {
    // Both lists are complete before the lanes are built from them and live until the widget has
    // drawn, so no label moves or goes away while in use.
    std::vector<std::string> labels;
    std::vector<std::string> sublabels;
    labels.reserve(model.lanes.size());
    sublabels.reserve(model.lanes.size());
    for (const TimelineLane& lane : model.lanes) {
        labels.push_back(sub_name(conn, lane.sub));
        sublabels.push_back(fmt::format("sub {}", lane.sub.value));
    }
    // The order is part of the ids' meaning: requests first, then the model's lanes in their own
    // order.
    std::vector<timeline::Lane> lanes{{sublabel_x, std::nullopt, "session", "requests", false}};
    for (std::size_t i = 0; i < model.lanes.size(); ++i)
        lanes.push_back({sublabel_x, std::nullopt, labels[i], sublabels[i], model.lanes[i].sub == own});
    std::array<timeline::Tick, 11> ticks;
    // Fills from the back so that the ticks run oldest to newest: index 0 is "-10 s" at
    // 3,590,000,000 and index 10 is "now" at 3,600,000,000.
    for (std::size_t i = 0; i <= 10; ++i)
        ticks[10 - i] = {i == 0 ? std::string("now") : fmt::format("-{} s", i), axis_now - i * 1'000'000};
    timeline::Timeline t;
    t.style.lane_height = lane_height;
    t.style.label_width = 170;  // a cut name and its "sub {}" side by side
    t.style.axis_height = 32;  // with the top margin, 36 below the lanes
    // Tooltips are made for the hovered mark only: a busy session has tens of thousands of marks.
    const float plot_width = ui.available_width() - t.style.label_width - t.style.right_margin;
    // Kept in the widget memory between frames, so a busy session's list is not allocated anew each frame.
    TimelineMarks& marks = ui.ctx().memory().get_or_insert(tessel_ui::Id::global("publish-timeline-marks"), TimelineMarks{});
    // Columns are physical pixels: a plot 800 points wide at two pixels per point has 1,600. A
    // scale below 1 counts as 1. If the ui is narrower than the labels and margin, the width is
    // not positive and the pixel columns are off.
    fill_timeline_marks(model, plot_width * std::max(ui.ctx().viewport().pixels_per_point, 1.0f), marks);
    header(ui, marks, conn);
    t.window = {axis_now - axis_span, axis_now, true, 0};
    t.lanes = lanes;
    t.events = marks.events;
    t.ticks = std::span<const timeline::Tick>(ticks);
    const timeline::TimelineResponse answer = timeline::show(ui, t);
    // The widget answers with a mark's id, which is still good here because the model has not
    // changed since the marks were filled.
    if (answer.hovered)
        if (const std::string text = tooltip_of(model, *answer.hovered); !text.empty())
            tessel_ui::chrome::tooltip(answer.response, text, t.tooltip);
}

}  // namespace opc_ui::subscriptions::publishing
