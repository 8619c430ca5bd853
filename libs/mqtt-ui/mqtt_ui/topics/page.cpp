/*
 * Draws the topics page anew each frame: the kind chips, the search field, status lines, the
 * inspector of the selected topic and the grid beside it. What lasts between frames, such as the
 * search, the chip, the selection and the cached listing, lives in the TopicsViewState passed in.
 * The listing is fetched once for the chip counts and again after the controls, which may have
 * changed the filter. The selection is then settled against that list before inspector and grid
 * use it. Clicks that reach beyond the page are pushed to page.actions and not carried out here.
 */
#include <mqtt_ui/topics/page.hpp>

#include <mqtt_ui/views/labels.hpp>
#include <mqtt_ui/views/text.hpp>
#include <mqtt_ui/views/formatters.hpp>
#include <mqtt_ui/views/payload_preview.hpp>
#include <mqtt_ui/topics/inspector_caption.hpp>
#include <mqtt_ui/topics/payload_rows.hpp>
#include <mqtt_ui/topics/detail.hpp>
#include <mqtt_ui/topics/model.hpp>
#include <mqtt_ui/views/value_texts.hpp>

#include <mqtt_core/sparkplug/explain.hpp>
#include <mqtt_core/sparkplug/topic.hpp>
#include <mqtt_core/topic.hpp>
#include <mqtt_engine/topic_table.hpp>

#include <hvx_core/thousands.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>
#include <tessel_ui/widgets/text_input.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::topics {
namespace {

using tessel_ui::FontId;
using tessel_ui::Id;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace widgets = tessel_ui::widgets;
namespace sp = mqtt_core::sparkplug;

constexpr std::string_view retained_glyph = "\uE259";

// The position in this list is the column number that grid_cell switches on, so a column added or
// moved here needs its case changed there.
const std::vector<widgets::GridColumn>& columns() {
    static const std::vector<widgets::GridColumn> list{
        {"", std::nullopt, 30, false, false},        {"topic", std::nullopt, 250, false, false},
        {"last payload", std::nullopt, 170, false, true}, {"QoS", std::nullopt, 46, true, false},
        {"msg/s", std::nullopt, 60, true, false},    {"messages", std::nullopt, 80, true, false},
        {"age", std::nullopt, 64, false, false},
    };
    return list;
}

bool is_ddata(std::string_view topic) {
    const auto parsed = sp::SparkplugTopic::parse(topic);
    const auto* m = parsed ? parsed->as_message() : nullptr;
    return m && m->message_type == sp::MessageType::DData;
}

// A DDATA topic silent this long is drawn late: its device publishes on change or on a timer, and
// half a minute without either is worth a look.
constexpr std::int64_t late_data_ms = 30'000;

// Draws one cell. A topic without a last message leaves the payload and age cells blank and shows
// QoS 0.
void grid_cell(const widgets::rich_grid::CellContext& cell, tessel_ui::Fonts& fonts, const mqtt_engine::TopicEntry& e,
               const mqtt_engine::SparkplugTracker& nodes, std::int64_t now_ms, const tessel_ui::theme::Colours& c,
               PayloadFactsByTopic& facts) {
    const FontId mono = FontId::monospace(12.5f);
    switch (cell.column) {
    case 0:
        if (e.retained) cell.painter.glyph(cell.rect.centre(), 12, retained_glyph, e.retained_command ? c.bad : c.text_muted);
        break;
    case 1: widgets::rich_grid::cell_job(cell, fonts, views::topic_job(TextJob{}, e.topic, c.text, c.text_muted)); break;
    case 2:
        if (e.last)
            widgets::rich_grid::cell_job(cell, fonts, views::payload_preview(&nodes, e.topic, e.last->payload, c, facts.facts(e.topic, *e.last)));
        break;
    case 3: widgets::rich_grid::cell_text(cell, fonts, std::to_string(e.last ? e.last->qos : 0), mono, c.text); break;
    case 4: {
        const RateText rate = rate_text(e, now_ms);
        widgets::rich_grid::cell_text(cell, fonts, rate.text, mono, rate.active ? c.text : c.text_muted);
        break;
    }
    case 5: widgets::rich_grid::cell_text(cell, fonts, hvx_core::thousands::grouped(e.count), mono, c.text); break;
    case 6: {
        if (!e.last) break;
        // The cast makes the subtraction signed: a message stamped later than this frame's clock
        // gives a negative age, which is not late.
        const std::int64_t age = now_ms - std::int64_t(e.last->time_ms);
        // Exactly 30,000 ms is not yet late, 30,001 ms is. The age is tested first, so the topic
        // name is parsed only for rows that are old enough.
        const bool late = age > late_data_ms && is_ddata(e.topic);
        widgets::rich_grid::cell_text(cell, fonts, views::format_duration_ms(age), mono, late ? c.warn : c.text_muted);
        break;
    }
    default: break;
    }
}

// The inspector's subtitle: the Sparkplug message type and level, "STATE · host", or the QoS.
std::string kind_line(const mqtt_engine::TopicEntry& e) {
    const auto parsed = sp::SparkplugTopic::parse(e.topic);
    if (parsed && parsed->as_message()) {
        const auto* m = parsed->as_message();
        return fmt::format("{} · {}", sp::message_type_text(m->message_type), m->device_id ? "device" : "edge node");
    }
    // The message case has returned above, so a topic that still parsed is a STATE topic.
    return parsed ? std::string("STATE · host") : fmt::format("QoS {}", e.last ? e.last->qos : 0);
}

// This frame's visible list and chip counts: the last frame's while nothing changed, brought up to
// date with the topics that changed when something did.
const views::TopicsViewState::Listing& listing(const views::PageContext& page, const mqtt_engine::ConnState& s, views::TopicsViewState& state) {
    views::TopicsViewState::Listing& l = state.listing;
    // This speaks for the topics only. A new search or chip alone rebuilds the list below but
    // leaves the counts as they are.
    const bool same = l.valid && l.version == page.shared.version && l.generation == s.generation;
    // The rate goes down as time passes without messages: it is counted again every second, and
    // not for every message, which would walk every topic each time the engine's state moves on.
    if (l.generation != s.generation || l.rate_second != page.now_ms / 1000) {
        // This stands before the early return, so the rate falls even while the list is unchanged.
        // The division names the second: 5,000 and 5,999 ms are both second 5, and 6,000 starts
        // the next. It must also come before l.generation is overwritten below.
        l.rate = mqtt_engine::topic_rate(s, page.now_ms);
        l.rate_second = page.now_ms / 1000;
    }
    // The chip counts do not depend on the search.
    if (!same) {
        // The index has to follow the session before it is asked for the counts here or for the
        // list further down.
        state.index.follow(s);
        l.counts = state.index.kind_counts();
    }
    // The search and chip compared here are those the list was last built with; they are replaced
    // only when it is built again.
    if (same && l.search == state.search && l.kind == state.kind) return l;
    l.version = page.shared.version;
    l.generation = s.generation;
    l.search = state.search;
    l.kind = state.kind;
    // state.kind is a plain byte, so a number above 4, which no KindFilter has, is treated as All.
    state.index.refresh(l.visible, KindFilter(state.kind <= 4 ? state.kind : 0), Search(state.search));
    l.valid = true;
    return l;
}

}  // namespace

widgets::GridOutput grid_rows(Ui& ui, Id grid_id, std::span<const mqtt_engine::TopicEntry* const> visible,
                              const mqtt_engine::SparkplugTracker& nodes, std::int64_t now_ms, std::optional<std::size_t> selected,
                              PayloadFactsByTopic& facts, std::vector<std::string>* drawn) {
    const auto& c = ui.colours();
    // The callback runs per cell, so the row last seen is kept to add each topic to `drawn` once
    // and not for each of its seven columns. This relies on a row's cells coming one after
    // another. `drawn` may be null when the caller does not want the names.
    std::optional<std::size_t> last_row;
    return widgets::rich_grid::show(ui, grid_id, grid_id.with("scroll"), columns(), visible.size(), selected, std::nullopt, nullptr,
                                    [&](Ui& body, const widgets::rich_grid::CellContext& cx) {
                                        if (drawn && last_row != cx.row) drawn->push_back(visible[cx.row]->topic);
                                        last_row = cx.row;
                                        grid_cell(cx, body.fonts(), *visible[cx.row], nodes, now_ms, c, facts);
                                    });
}

void show(Ui& ui, const views::PageContext& page, views::TopicsViewState& state, const PageEnv& env) {
    // Cleared before the early returns, so a frame that shows only the banner or the empty state
    // leaves no names from the frame before.
    state.drawn_topics.clear();
    const mqtt_engine::ConnState* s = page.session;
    const bool up = s && std::holds_alternative<mqtt_engine::SessionStatus::Up>(s->status.value);
    // A session that is not up still gets the full page while it holds topics; the banner replaces
    // it only when there is no session or nothing to list.
    if (!s || (!up && s->topics.empty())) {
        views::connection_banner(ui, page.profile.name, page.profile.url, s);
        return;
    }
    const auto& c = ui.colours();
    // A reference into state.listing, which the second call of listing() below updates in place.
    // The chips use it before that.
    const auto& counts = listing(page, *s, state).counts;
    // The click is only noted at the button. The export waits until the search field has been
    // drawn, so it holds the list that this frame's chip and text give.
    bool export_asked = false;

    ui.child(Rect{{ui.max_rect().min.x + 12, ui.cursor().y + 8}, {ui.max_rect().max.x - 12, ui.cursor().y + 40}}, [&](Ui& bar) {
        bar.horizontal([&](Ui& row) {
            row.set_spacing({8, 0});
            // Labels, counts and KindFilter share one numbering: the place of a chip is the value
            // written to state.kind, so the three must be reordered together.
            static constexpr std::array<std::string_view, 5> labels{"All", "Sparkplug", "JSON", "Retained", "$SYS"};
            std::vector<widgets::seg::Segment<std::uint8_t>> chips;
            for (std::uint8_t i = 0; i < 5; ++i)
                chips.push_back({std::string(labels[i]), std::nullopt, hvx_core::thousands::grouped(counts[i]), std::nullopt, i, true});
            widgets::seg::show<std::uint8_t>(row, chips, state.kind);
            if (widgets::button(row, views::badge(tessel_ui::icons::download, "Export CSV")).clicked_or_activated()) export_asked = true;
            if (widgets::button(row, views::badge("\uE24A", "Packets")).clicked_or_activated())
                page.actions.push_back(plugin::action::Open{plugin::TabFocus{plugin::FocusKind::PacketUnfiltered, 0, {}}, page.profile.id, plugin::WorkspaceTab::Packets});
        });
    });
    // The bar's rectangle is set by hand, and so is the step past it: 8 points above, 32 of bar
    // and 4 below make 44. The rows further down do the same with 32 + 4, 22 + 2 and 24 + 4.
    ui.advance({0, 44});
    const bool can_publish = page.profile.safety != store::Safety::ReadOnly;
    ui.child(Rect{{ui.max_rect().min.x + 12, ui.cursor().y}, {ui.max_rect().max.x - 12, ui.cursor().y + 32}}, [&](Ui& bar) {
        bar.horizontal([&](Ui& row) {
            row.set_spacing({8, 0});
            // The button's 112 points are held back only when it is drawn. With it, a row 700 wide
            // leaves 588, cut to 520, and one 200 wide leaves 88, raised to 120.
            const float room = row.max_rect().width() - (can_publish ? 112.f : 0.f);
            widgets::search_field(row, state.search, "filter", std::clamp(room, 120.f, 520.f));
            if (can_publish) {
                widgets::ButtonSpec publish{.icon = tessel_ui::icons::send, .label = "Publish…", .kind = widgets::ButtonKind::Primary, .small = true};
                // This asks for a command to be prepared for the connection; the page itself
                // publishes nothing.
                if (widgets::button(row, publish).clicked_or_activated())
                    page.actions.push_back(plugin::action::PrepareCommand{.conn = page.profile.id});
            }
        });
    });
    ui.advance({0, 36});

    // Made after the field is drawn, so the hint and the empty text below speak of what is typed
    // in this frame.
    const Search search(state.search);
    // If neither chip nor text changed since the call above, this returns the same list without
    // building it again.
    const std::vector<const mqtt_engine::TopicEntry*>& visible = listing(page, *s, state).visible;
    if (export_asked) page.actions.push_back(export_csv(visible, env.export_folder, page.profile.id, page.now_ms));

    ui.child(Rect{{ui.max_rect().min.x + 12, ui.cursor().y}, {ui.max_rect().max.x - 12, ui.cursor().y + 22}}, [&](Ui& bar) {
        bar.horizontal([&](Ui& row) {
            row.set_spacing({12, 0});
            std::string status = fmt::format("{:.1f} msg/s in · {} subscriptions", state.listing.rate, s->subscriptions.size());
            if (search.wildcard()) status += "   MQTT wildcards: + one level, # the rest";
            views::text_label_owned(row, std::move(status), FontId::proportional(12), c.text_secondary);
        });
    });
    ui.advance({0, 24});
    ui.child(Rect{{ui.max_rect().min.x + 12, ui.cursor().y}, {ui.max_rect().max.x - 12, ui.cursor().y + 24}}, [&](Ui& bar) {
        bar.horizontal([&](Ui& row) {
            row.set_spacing({12, 0});
            views::count_caption(row, hvx_core::thousands::grouped(visible.size()), "topics");
            views::icon_text(row, retained_glyph, "retained on the broker", c.text_muted);
        });
    });
    ui.advance({0, 28});

    // Settled before anything below uses it, as the kept topic may have been filtered out in this
    // frame.
    state.selected = settle_selection(visible, state.selected);
    if (visible.empty()) {
        widgets::empty_state(ui, "\uE14A", "No topic matches",
                             search.text().empty() ? std::string("Nothing arrived on this view yet.")
                                                   : fmt::format("Nothing received matches {}.", search.text()));
        return;
    }
    // Both dereferences rest on the early return above: for a list that is not empty
    // settle_selection gives a name taken from it or found in it, so position_of finds it too.
    const std::size_t selected = *position_of(visible, *state.selected);
    const mqtt_engine::TopicEntry& chosen = *visible[selected];
    // The inspector shows this topic even when its row is scrolled out of the grid. When the row
    // is drawn as well, the name is in the list twice.
    state.drawn_topics.push_back(chosen.topic);

    // The profile's id is part of the panel's and the grid's id, so each connection has its own.
    const Id panel_id = Id::global("mq-topic-insp").with(page.profile.id);
    // The panel comes first because it returns the rectangle it leaves free, which the grid then
    // fills.
    const Rect rest = widgets::inspector::panel(ui, panel_id, [&](Ui& pane) {
        const std::string subtitle = kind_line(chosen);
        widgets::inspector::Header header{mqtt_core::topic::last_level(chosen.topic), subtitle, chosen.topic};
        widgets::inspector::frame(pane, panel_id, header, [&](Ui& body) {
            inspector_caption(body, payload_format_text(chosen), chosen.retained);
            topic_detail(body, page, state, *s, chosen, env.maps);
        });
    });
    const Id grid_id = Id::global("mq-topics").with(page.profile.id);
    widgets::GridOutput grid;
    ui.child(rest, [&](Ui& area) {
        grid = grid_rows(area, grid_id, visible, s->sparkplug, page.now_ms, selected, state.preview_facts, &state.drawn_topics);
    });
    // Called once the grid is done, as its payload cells ask preview_facts while they are drawn.
    state.preview_facts.end_frame();
    // The inspector is already drawn by now, so it turns to the clicked topic in the next frame.
    if (grid.clicked && *grid.clicked < visible.size()) state.selected = visible[*grid.clicked]->topic;
    // The focus carries the row's topic, where the Packets button above leaves it empty.
    if (grid.double_clicked && *grid.double_clicked < visible.size())
        page.actions.push_back(plugin::action::Open{plugin::TabFocus{plugin::FocusKind::PacketUnfiltered, 0, visible[*grid.double_clicked]->topic}, page.profile.id, plugin::WorkspaceTab::Packets});
}

}  // namespace mqtt_ui::topics
