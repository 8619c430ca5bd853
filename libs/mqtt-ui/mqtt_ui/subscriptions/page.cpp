/*
 * Shows a session's subscriptions as a grid with an inspector for the selected row. Each frame has
 * two steps: the figures are computed from the session first, which also settles the selection,
 * and then drawing uses those figures without searching the topics again. The figures are matched
 * to the subscriptions by index, so both must describe the same list. The selection is remembered
 * as filter text, which survives a reordering of rows. Requests to open a topic, subscribe or
 * unsubscribe are queued as page actions and not carried out here.
 */
#include <mqtt_ui/subscriptions/page.hpp>

#include <mqtt_ui/subscriptions/detail.hpp>
#include <mqtt_ui/views/labels.hpp>

#include <mqtt_core/topic.hpp>
#include <mqtt_engine/engine_command.hpp>
#include <mqtt_engine/topic_table.hpp>

#include <hvx_core/thousands.hpp>

#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace mqtt_ui::subscriptions {
namespace {

using tessel_ui::FontId;
using tessel_ui::Id;
using tessel_ui::Rect;
using tessel_ui::Ui;
namespace widgets = tessel_ui::widgets;
using Item = mqtt_engine::SubscriptionItem;

constexpr float bar_height = 32;

// Reads page.session without a check, so it may be called only after draw() has ruled out a null
// session.
void top_bar(Ui& ui, const views::PageContext& page) {
    const auto& c = ui.colours();
    const Rect area{{ui.max_rect().min.x, ui.cursor().y}, {ui.max_rect().max.x, ui.cursor().y + bar_height}};
    ui.child(Rect{{area.min.x + 12, area.min.y + 2}, {area.max.x - 12, area.max.y - 1}}, [&](Ui& inner) {
        inner.horizontal([&](Ui& row) {
            row.set_spacing({12, 0});
            views::count_caption(row, std::to_string(page.session->subscriptions.size()), "subscriptions");
            views::text_label(row, "one SUBSCRIBE per Subscription Identifier · the broker tags each PUBLISH with the ids it matched",
                       FontId::proportional(12), c.text_secondary);
            if (page.profile.safety != store::Safety::ReadOnly) {
                widgets::ButtonSpec subscribe{.icon = "\uE13D", .label = "Subscribe…", .kind = widgets::ButtonKind::Quiet};
                if (widgets::button(row, subscribe).clicked_or_activated()) page.actions.push_back(plugin::action::Subscribe{page.profile.id});
            }
        });
    });
    // The line lies on the last pixel row of the bar, which the content rectangle above leaves
    // free by ending one unit earlier. Rounding to a pixel centre keeps a line of width 1 sharp.
    const tessel_ui::Painter p = ui.painter();
    p.hline(area.min.x, area.max.x, p.round_to_pixel_centre(area.max.y - 0.5f), tessel_ui::Stroke{1, c.border});
    // The content went into a rectangle of its own, so the height of the bar is reserved here for
    // what follows.
    ui.advance({area.width(), bar_height});
}

// Built once and returned by reference. The position in this list is the column number that cell()
// switches on, so inserting or moving a column means renumbering the cases there.
const std::vector<widgets::GridColumn>& columns() {
    static const std::vector<widgets::GridColumn> list{
        {"id", std::nullopt, 44, false, false},       {"filter", std::nullopt, 240, false, true},
        {"QoS", "asked", 78, true, false},            {"granted", std::nullopt, 70, true, false},
        {"NL", std::nullopt, 40, false, false},       {"RAP", std::nullopt, 44, false, false},
        {"RH", std::nullopt, 40, false, false},       {"shared", std::nullopt, 80, false, false},
        {"topics", std::nullopt, 64, true, false},    {"msg/min", std::nullopt, 70, true, false},
    };
    return list;
}

void cell(const widgets::rich_grid::CellContext& cell, tessel_ui::Fonts& fonts, const Item& item, const RowStats& stats,
          const tessel_ui::theme::Colours& c) {
    const FontId f = FontId::monospace(12.5f);
    // A cleared flag is drawn muted, so that the set ones stand out in the column.
    const auto flag = [&](bool on) { widgets::rich_grid::cell_text(cell, fonts, on ? "1" : "0", f, on ? c.text : c.text_muted); };
    const std::uint8_t asked = static_cast<std::uint8_t>(item.opts.qos);
    switch (cell.column) {
    case 0: widgets::rich_grid::cell_text(cell, fonts, item.id ? std::to_string(*item.id) : "—", f, c.text_muted); break;
    case 1: widgets::rich_grid::cell_text(cell, fonts, item.filter, f, c.text); break;
    case 2: widgets::rich_grid::cell_text(cell, fonts, std::to_string(asked), f, c.text_muted); break;
    case 3:
        // A grant below the request, such as 1 when 2 was asked, gets the warning colour. For
        // refusals, "not sent" is tested before the code because such an item has none; otherwise
        // the code is shown in hex, with 0x80 standing in when none was recorded. What remains
        // shows "…" while the SUBSCRIBE is sent and unanswered, and a dash in other states.
        if (item.state == Item::granted && item.code)
            widgets::rich_grid::cell_text(cell, fonts, std::to_string(*item.code), f, *item.code < asked ? c.warn : c.text);
        else if (item.state == Item::refused && item.unsent_reason)
            widgets::rich_grid::cell_text(cell, fonts, "not sent", f, c.bad);
        else if (item.state == Item::refused)
            widgets::rich_grid::cell_text(cell, fonts, fmt::format("0x{:02X}", item.code.value_or(0x80)), f, c.bad);
        else widgets::rich_grid::cell_text(cell, fonts, item.state == Item::sent ? "…" : "—", f, c.text_muted);
        break;
    case 4: flag(item.opts.no_local); break;
    case 5: flag(item.opts.retain_as_published); break;
    case 6:
        widgets::rich_grid::cell_text(cell, fonts, std::to_string(item.opts.retain_handling), f,
                                      item.opts.retain_handling ? c.text : c.text_muted);
        break;
    case 7: {
        const auto parsed = mqtt_core::topic::parse_filter(item.filter);
        if (parsed && parsed->share_group) widgets::rich_grid::cell_text(cell, fonts, *parsed->share_group, f, c.text);
        else widgets::rich_grid::cell_text(cell, fonts, "—", f, c.text_muted);
        break;
    }
    case 8: widgets::rich_grid::cell_text(cell, fonts, std::to_string(stats.topics), f, c.text); break;
    case 9: widgets::rich_grid::cell_text(cell, fonts, hvx_core::thousands::grouped(stats.per_minute), f, c.text); break;
    default: break;
    }
}

}  // namespace

// The returned views point at the keys of session.topics and are valid only while those entries
// exist. A filter that does not parse matches nothing.
std::vector<std::string_view> matching_topics(const mqtt_engine::ConnState& session, std::string_view filter) {
    std::vector<std::string_view> out;
    const auto parsed = mqtt_core::topic::parse_filter(filter);
    if (!parsed) return out;
    for (const auto& [name, entry] : session.topics)
        if (mqtt_core::topic::filter_matches(parsed->filter, name)) out.push_back(name);
    return out;
}

// Walks through all topics of the session once per call, and take_figures() calls it for each
// subscription. A topic matched by two filters counts fully in both rows, so the column does not
// add up to the session's total.
RowStats row_stats(const mqtt_engine::ConnState& session, std::string_view filter, std::int64_t now_ms) {
    RowStats stats;
    for (const std::string_view name : matching_topics(session, filter)) {
        ++stats.topics;
        // The name was just taken from this same map, so the lookup cannot miss. The window of
        // 60'000 ms makes the sum a count per minute.
        stats.per_minute += mqtt_engine::topic_arrivals(session.topics.find(name)->second, now_ms, 60'000);
    }
    return stats;
}

// Picks the row in three steps: a requested id, then the remembered filter, then the first row.
// With three rows and a remembered filter that has gone, the result is 0. An empty list returns
// before the state is touched, so a requested id waits until there are rows.
std::optional<std::size_t> settle_selection(const std::vector<Item>& rows, views::SubsViewState& state) {
    if (rows.empty()) return std::nullopt;
    std::optional<std::size_t> row;
    if (state.selected_id) {
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const Item& i) { return i.id == state.selected_id; });
        if (found != rows.end()) row = std::size_t(found - rows.begin());
        // The id is a request for one use and is cleared even when no row has it; otherwise it
        // would override each later click in the grid.
        state.selected_id.reset();
    }
    if (!row && state.selected_filter) {
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const Item& i) { return i.filter == *state.selected_filter; });
        if (found != rows.end()) row = std::size_t(found - rows.begin());
    }
    if (!row) row = 0;
    // Stores the filter of the row really chosen, so a selection made by id or by fallback also
    // holds in the next frame.
    state.selected_filter = rows[*row].filter;
    return row;
}

// Puts QoS in bits 0 and 1, No Local in bit 2, Retain As Published in bit 3 and Retain Handling in
// bits 4 and 5. QoS 1 with both flags and handling 1 gives 1 + 4 + 8 + 16 = 29, or 0x1D. The mask
// keeps a larger handling value out of the two reserved bits.
std::uint8_t options_byte(const mqtt_core::SubOptions& opts) {
    return std::uint8_t(static_cast<std::uint8_t>(opts.qos) + (opts.no_local ? 4 : 0) + (opts.retain_as_published ? 8 : 0) +
                        ((opts.retain_handling * 16) & 0x30));
}

// Changes state through settle_selection(), so it is more than a query. With no subscriptions it
// returns without a selection, which draw() takes as the sign for the empty page.
SubsFigures take_figures(const mqtt_engine::ConnState& session, views::SubsViewState& state, std::int64_t now_ms) {
    SubsFigures f;
    f.stats.reserve(session.subscriptions.size());
    for (const Item& item : session.subscriptions) f.stats.push_back(row_stats(session, item.filter, now_ms));
    f.selected = settle_selection(session.subscriptions, state);
    if (!f.selected) return f;
    const Item& item = session.subscriptions[*f.selected];
    const auto matching = matching_topics(session, item.filter);
    f.matching_count = matching.size();
    // Only the first topics_listed names are copied, while matching_count above keeps the full
    // number for the "+N more" line.
    f.matching.assign(matching.begin(), matching.begin() + std::ptrdiff_t(std::min(matching.size(), topics_listed)));
    // The packet record is copied, so the figures do not depend on how long the packet log keeps
    // it.
    if (const auto* logged = logged_subscribe(session, item)) f.subscribe = *logged;
    return f;
}

// Takes the figures and draws them in one go. Without a session the figures stay empty and draw()
// shows only the connection banner.
void show(Ui& ui, const views::PageContext& page, views::SubsViewState& state) {
    draw(ui, page, state, page.session ? take_figures(*page.session, state, page.now_ms) : SubsFigures{});
}

// The figures must come from the current subscriptions: the selected index and the row statistics
// are used below without a range check.
void draw(Ui& ui, const views::PageContext& page, views::SubsViewState& state, const SubsFigures& figures) {
    if (!page.session) {
        views::connection_banner(ui, page.profile.name, page.profile.url, nullptr);
        return;
    }
    const mqtt_engine::ConnState& s = *page.session;
    ui.set_spacing({0, 0});
    top_bar(ui, page);
    if (s.subscriptions.empty() || !figures.selected) {
        widgets::empty_state(ui, "\uE460", "No subscriptions", "Subscribe to a filter to see what it brings in.");
        return;
    }
    const std::size_t selected = *figures.selected;
    const auto& stats = figures.stats;

    const Item& item = s.subscriptions[selected];
    // Holds references to the item, the session and the profile, so it must not outlive this call.
    DetailInput in{item,    s, figures.matching, figures.matching_count, figures.subscribe ? &*figures.subscribe : nullptr,
                   page.profile, page.now_ms};
    DetailOutput out;
    const Id panel_id = Id::global("mq-sub-insp").with(page.profile.id);
    // The panel is laid out first because it returns the area left over, which the grid then
    // fills.
    const Rect rest = widgets::inspector::panel(ui, panel_id, [&](Ui& pane) {
        const std::string id_line = item.id ? fmt::format("id {}", *item.id) : std::string();
        widgets::inspector::Header header{item.filter, id_line, item.filter};
        widgets::inspector::frame(pane, panel_id, header, [&](Ui& body) { detail(body, in, out); },
                                  [&](Ui& footer) {
                                      views::text_label(footer, "Unsubscribe sends UNSUBSCRIBE with the same filter", FontId::proportional(11),
                                                 footer.colours().text_muted);
                                  });
    });
    if (out.open_topic)
        page.actions.push_back(plugin::action::Open{plugin::TabFocus{plugin::FocusKind::Topic, 0, *out.open_topic}, page.profile.id, plugin::WorkspaceTab::Topics});
    // Two actions with the same profile id and filter: the first has the engine send UNSUBSCRIBE,
    // the second concerns the subscription remembered for the profile. They are queued in this
    // order.
    if (out.unsubscribe) {
        page.actions.push_back(
            plugin::action::Engine{mqtt_engine::EngineCommand{mqtt_engine::EngineCommand::Unsubscribe{page.profile.id, item.filter}}});
        page.actions.push_back(plugin::action::ForgetSubscription{page.profile.id, item.filter});
    }

    const Id grid_id = Id::global("mq-subs").with(page.profile.id);
    const auto& c = ui.colours();
    widgets::GridOutput grid;
    ui.child(rest, [&](Ui& area) {
        grid = widgets::rich_grid::show(area, grid_id, grid_id.with("scroll"), columns(), s.subscriptions.size(), selected, std::nullopt,
                                        nullptr, [&](Ui& body, const widgets::rich_grid::CellContext& cx) {
                                            cell(cx, body.fonts(), s.subscriptions[cx.row], stats[cx.row], c);
                                        });
    });
    // The inspector has already been drawn by now, so a click shows its subscription when the
    // figures are next taken.
    if (grid.clicked && *grid.clicked < s.subscriptions.size()) state.selected_filter = s.subscriptions[*grid.clicked].filter;
}

}  // namespace mqtt_ui::subscriptions
