/*
 * Turns a publishing model into a timeline with one lane for the session's publish requests and
 * one per subscription. publish_timeline draws the header, builds lanes, ticks and marks, shows
 * them and makes a tooltip for the hovered mark. Marks and tooltips are tied together by event_id,
 * which packs lane and list position into the number that tooltip_of unpacks again. Lane 0 is the
 * request lane, so entry i of model.lanes is drawn as lane i + 1 throughout.
 */
#include <opc_ui/views/publishing/timeline.hpp>

#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/text.hpp>

#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace opc_ui::views::publishing {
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
constexpr std::uint64_t requests_lane = 0;

void label(Ui& row, std::string_view text, FontId font, tessel_ui::Colour colour) {
    const auto g = row.fonts().layout(TextJob::simple(text, font, colour));
    const tessel_ui::Response r = row.allocate(g->size, tessel_ui::Sense::Hover);
    if (r.visible) row.painter().galley(r.rect.min, *g, colour);
}

// Empty without a latency; a measured latency of zero still prints. The cast drops fractions, so
// 12.9 ms reads as 12 ms.
std::string latency_part(const LaneEvent& e) {
    if (!e.latency) return {};
    return fmt::format(" · {} ms", std::chrono::duration_cast<std::chrono::milliseconds>(*e.latency).count());
}

// A keep-alive says "next seq" because in OPC UA it carries the number the next notification will
// have, without using it up. A data change with 3 values, 1 overflow and 12 ms latency reads "seq
// 42 · 3 values · 1 overflow · 12 ms".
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

// The lane fills the upper 32 bits and the position the lower 32, so a position has to stay below
// 2^32. Lane 2, position 5 gives 2 * 4294967296 + 5 = 8589934597.
std::uint64_t event_id(std::size_t lane, std::size_t position) { return (std::uint64_t{lane} << 32) | position; }

// The events of one lane, oldest first, from the first one inside the shown window.
template <class T, class At>
void add_visible(const std::vector<T>& list, Instant now, At at, const auto& add) {
    const Instant oldest = now - std::chrono::microseconds(axis_span);
    // The binary search needs the list in ascending time order. An event exactly at the window's
    // start is included.
    const auto first = std::ranges::lower_bound(list, oldest, {}, at);
    // The position counts from the start of the whole list, not from the first visible event,
    // because tooltip_of indexes the full list with it.
    for (auto it = first; it != list.end(); ++it) add(*it, static_cast<std::size_t>(it - list.begin()));
}

std::string tooltip_of(const PublishingModel& model, std::uint64_t id) {
    const std::size_t lane = id >> 32;
    const std::size_t position = id & 0xFFFF'FFFFu;
    if (lane == requests_lane) return "PublishRequest";
    // The request lane has returned above, so lane - 1 cannot wrap around. An id beyond the model
    // yields an empty text, for which publish_timeline shows no tooltip.
    if (lane - 1 >= model.lanes.size() || position >= model.lanes[lane - 1].events.size()) return {};
    return event_tooltip(model.lanes[lane - 1].events[position]);
}

// Prefers the display name over the name and shortens either through lane_label; a subscription
// without a row in the snapshot appears by its id, as in "sub 7".
std::string sub_name(const live::ConnSnapshot& conn, opc_engine::SubId sub) {
    const live::SubscriptionRow* row = live::subscription(conn, sub);
    if (!row) return fmt::format("sub {}", sub.value);
    return lane_label(row->display_name.value_or(row->name));
}

void header(Ui& ui, const PublishingModel& model, const live::ConnSnapshot& conn) {
    const auto& c = ui.colours();
    const std::string caption = fmt::format("last 10 s · session {}, all subscriptions", conn.name);
    ui.horizontal([&](Ui& row) {
        row.add_space(12);
        label(row, "Publish timeline", title_font, c.text_secondary);
        const auto g = row.fonts().layout(TextJob::simple(caption, caption_font, c.text_muted));
        // The caption is dropped when it does not fit with 24 to spare. That leaves at least 12
        // between title and caption once the right margin of 12 is taken off; the return ends only
        // this row, and the legend still follows.
        if (row.available_width() < g->size.x + 24) return;
        row.add_space(row.available_width() - g->size.x - 12);
        label(row, caption, caption_font, c.text_muted);
    });
    // Both flags look at all events held in the model's lanes, not just those inside the window.
    bool status_change = false;
    bool republished = false;
    for (const TimelineLane& lane : model.lanes)
        for (const LaneEvent& e : lane.events) {
            status_change |= e.kind == MessageKind::StatusChange;
            republished |= e.republished == 1;
        }
    const std::vector<LegendEntry> legend = timeline_legend(status_change, republished);
    ui.right_to_left([&](Ui& row) {
        row.set_spacing({12, 0});
        row.add_space(12);
        // The row fills from the right edge, so going through the legend backwards leaves its
        // first entry leftmost.
        for (auto it = legend.rbegin(); it != legend.rend(); ++it) timeline::legend_item(row, it->marker, it->label);
    });
}

}  // namespace

// Maps an instant onto the axis in microseconds, with now at axis_now. An event 3 s old lands at
// axis_now - 3,000,000; a future instant is held at axis_now, and one too old for the axis at 0,
// which also keeps the subtraction from wrapping.
timeline::Time axis_time(Instant at, Instant now) {
    const auto age = at >= now ? 0 : std::chrono::duration_cast<std::chrono::microseconds>(now - at).count();
    return static_cast<timeline::Time>(age) > axis_now ? 0 : axis_now - static_cast<timeline::Time>(age);
}

// Republished and status change appear only on request, between the three fixed entries and
// PublishRequest, which stays last: four entries with neither flag, six with both.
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

// Counts Unicode scalars rather than bytes, so no character is cut inside its encoding. A name of
// 14 is kept whole; one of 15 becomes its first 13 and the ellipsis, again 14.
std::string lane_label(std::string_view name) {
    if (hvx_core::utf8::take_scalars(name, 14).size() == name.size()) return std::string(name);
    return std::string(hvx_core::utf8::take_scalars(name, 13)) + "…";
}

// Republishing is tested before the kind, so a republished status change is drawn as a diamond and
// not as a dot.
MarkShape mark_of(const LaneEvent& e) {
    if (e.republished == 1) return {MarkKind::Diamond, 0, MarkStyle::Accent};
    switch (e.kind) {
    case MessageKind::KeepAlive: return {MarkKind::Circle, 0, MarkStyle::Muted};
    case MessageKind::StatusChange: return {MarkKind::Dot, 0, MarkStyle::Bad};
    case MessageKind::DataChange: break;
    }
    // Bars grow with the number of values: 1 value gives 6.2 and 10 give 17, with no upper limit
    // here.
    return {MarkKind::Bar, 1.2f * static_cast<float>(e.values) + 5, e.overflow_values > 0 ? MarkStyle::Warn : MarkStyle::Accent};
}

std::string event_tooltip(const LaneEvent& e) {
    return e.republished == 1 ? "republished · " + kind_text(e) : kind_text(e);
}

TimelineMarks timeline_marks(const PublishingModel& model) {
    TimelineMarks out;
    std::size_t total = model.sends.size();
    for (const TimelineLane& lane : model.lanes) total += lane.events.size();
    // An upper bound, since events older than the window are counted here but get no mark.
    out.events.reserve(total);
    add_visible(model.sends, model.now, std::identity{}, [&](Instant sent, std::size_t position) {
        out.events.push_back({timeline::Mark::instant(MarkKind::Tick), axis_time(sent, model.now), std::nullopt,
                              event_id(requests_lane, position), requests_lane, MarkStyle::TextFaint});
    });
    for (std::size_t lane = 0; lane < model.lanes.size(); ++lane)
        add_visible(model.lanes[lane].events, model.now, &LaneEvent::at, [&](const LaneEvent& e, std::size_t position) {
            const MarkShape shape = mark_of(e);
            out.events.push_back({timeline::Mark::instant(shape.kind, shape.size), axis_time(e.at, model.now), std::nullopt,
                                  event_id(lane + 1, position), lane + 1, shape.style});
        });
    return out;
}

void publish_timeline(Ui& ui, const PublishingModel& model, const live::ConnSnapshot& conn, opc_engine::SubId own) {
    header(ui, model, conn);
    std::vector<std::string> labels;
    std::vector<std::string> sublabels;
    labels.reserve(model.lanes.size());
    sublabels.reserve(model.lanes.size());
    for (const TimelineLane& lane : model.lanes) {
        labels.push_back(sub_name(conn, lane.sub));
        sublabels.push_back(fmt::format("sub {}", lane.sub.value));
    }
    // The request lane must stay first: the marks use lane 0 for requests and lane + 1 for
    // subscriptions.
    std::vector<timeline::Lane> lanes{{std::nullopt, std::nullopt, "session", "requests", false}};
    for (std::size_t i = 0; i < model.lanes.size(); ++i)
        lanes.push_back({std::nullopt, std::nullopt, labels[i], sublabels[i], model.lanes[i].sub == own});
    // Filled from the back so that times ascend: ticks[10] is "now" and ticks[0] is "-10 s" at
    // axis_now - 10,000,000. The ten seconds are written out here and in the header's caption, so
    // a change of axis_span has to be carried over to both.
    std::array<timeline::Tick, 11> ticks;
    for (std::size_t i = 0; i <= 10; ++i)
        ticks[10 - i] = {i == 0 ? std::string("now") : fmt::format("-{} s", i), axis_now - i * 1'000'000};
    // Tooltips are made for the hovered mark only: a busy session has tens of thousands of marks.
    const TimelineMarks marks = timeline_marks(model);
    timeline::Timeline t;
    t.style.lane_height = lane_height;
    t.style.axis_height = 32;  // with the top margin, 36 below the lanes
    // The same span that add_visible filters by, so the marks handed over cover the window shown.
    t.window = {axis_now - axis_span, axis_now, true, 0};
    t.lanes = lanes;
    t.events = marks.events;
    t.ticks = std::span<const timeline::Tick>(ticks);
    const timeline::TimelineResponse answer = timeline::show(ui, t);
    if (answer.hovered)
        if (const std::string text = tooltip_of(model, *answer.hovered); !text.empty())
            tessel_ui::chrome::tooltip(answer.response, text, t.tooltip);
}

}  // namespace opc_ui::views::publishing
