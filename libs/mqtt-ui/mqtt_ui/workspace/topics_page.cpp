#include <mqtt_ui/workspace/topics_page.hpp>

#include <mqtt_ui/views/labels.hpp>
#include <mqtt_ui/views/text.hpp>
#include <mqtt_ui/workspace/chart_section.hpp>
#include <mqtt_ui/workspace/formatters.hpp>
#include <mqtt_ui/workspace/payload_rows.hpp>
#include <mqtt_ui/workspace/payload_view.hpp>
#include <mqtt_ui/workspace/publish_section.hpp>
#include <mqtt_ui/workspace/topics_model.hpp>
#include <mqtt_ui/workspace/value_texts.hpp>

#include <mqtt_core/sparkplug/explain.hpp>
#include <mqtt_core/sparkplug/topic.hpp>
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

namespace mqtt_ui::views::topics {
namespace {

using tessel_ui::FontId;
using tessel_ui::Id;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace widgets = tessel_ui::widgets;
namespace sp = mqtt_core::sparkplug;

constexpr std::string_view retained_glyph = "\uE259";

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

std::string preview(const mqtt_engine::TopicEntry& e) {
    return e.last ? mqtt_core::describe_payload(e.last->payload, e.topic, 120) : std::string();
}

void cell(const widgets::rich_grid::CellContext& cell, tessel_ui::Fonts& fonts, const mqtt_engine::TopicEntry& e,
          std::int64_t now_ms, const tessel_ui::theme::Colours& c) {
    const FontId mono = FontId::monospace(12.5f);
    switch (cell.column) {
    case 0:
        if (e.retained) widgets::rich_grid::cell_text(cell, fonts, retained_glyph, tessel_ui::FontId{12.5f, tessel_ui::FontFamily::Icons}, e.retained_command ? c.bad : c.text_muted);
        break;
    case 1: widgets::rich_grid::cell_job(cell, fonts, topic_job(TextJob{}, e.topic, c.text, c.text_muted)); break;
    case 2: widgets::rich_grid::cell_text(cell, fonts, preview(e), mono, c.text_secondary); break;
    case 3: widgets::rich_grid::cell_text(cell, fonts, std::to_string(e.last ? e.last->qos : 0), mono, c.text); break;
    case 4: widgets::rich_grid::cell_text(cell, fonts, rate_text(e, now_ms), mono, c.text); break;
    case 5: widgets::rich_grid::cell_text(cell, fonts, hvx_core::thousands::grouped(e.count), mono, c.text); break;
    case 6: {
        if (!e.last) break;
        const std::int64_t age = now_ms - std::int64_t(e.last->time_ms);
        const bool late = age > 30'000 && is_ddata(e.topic);
        widgets::rich_grid::cell_text(cell, fonts, format_duration_ms(age), FontId::proportional(12), late ? c.warn : c.text_muted);
        break;
    }
    default: break;
    }
}

std::pair<std::string, std::string> kind_lines(const mqtt_engine::TopicEntry& e) {
    const auto parsed = sp::SparkplugTopic::parse(e.topic);
    if (parsed && parsed->as_message()) {
        const auto* m = parsed->as_message();
        return {fmt::format("{} · {}", sp::message_type_text(m->message_type), m->device_id ? "device" : "edge node"),
                "Sparkplug B · spBv1.0"};
    }
    std::string first = parsed ? std::string("STATE · host") : fmt::format("QoS {}", e.last ? e.last->qos : 0);
    std::string second = "Payload format unspecified";
    if (e.last) {
        if (const auto type = e.last->properties.first<mqtt_core::ContentType>()) second = fmt::format("Content Type {}", *type);
    }
    return {std::move(first), std::move(second)};
}

void detail(Ui& ui, const mqtt_engine::TopicEntry& e, const PageContext& page, const PageEnv& env, TopicsViewState& state) {
    const auto& c = ui.colours();
    const auto mono = [&](std::string_view text, tessel_ui::Colour colour) { return TextJob::simple(text, FontId::monospace(12), colour); };
    const auto [first, second] = kind_lines(e);
    field_row(ui, "topic", mono(e.topic, c.text), 110);
    field_row(ui, "kind", mono(first, c.text), 110);
    field_row(ui, "format", mono(second, c.text_secondary), 110);
    field_row(ui, "retained", mono(e.retained ? (e.retained_command ? "yes · a Sparkplug command" : "yes") : "no", e.retained_command ? c.bad : c.text), 110);
    field_row(ui, "messages", mono(hvx_core::thousands::grouped(e.count), c.text), 110);
    if (!e.last) return;
    field_row(ui, "last", mono(fmt::format("{} · {} ago", format_clock_ms(std::int64_t(e.last->time_ms)),
                                           format_duration_ms(page.now_ms - std::int64_t(e.last->time_ms))), c.text), 110);
    field_row(ui, "payload", mono(mqtt_core::describe_payload(e.last->payload, e.topic, 200), c.text_secondary), 110);
    const mqtt_engine::EdgeNodeState* node = page.session ? topic_node(*page.session, e.topic) : nullptr;
    payload_section(ui, {e.topic, *e.last, page.notation, node, env.maps, page.actions});
    chart_section(ui, {e, page.session ? topic_device(*page.session, e.topic) : nullptr, env.maps, page.now_ms, state.chart_metrics});
    publish_section(ui, {page.profile, e, node, state.publish_forms, page.actions});
}

std::string_view last_level(std::string_view topic) {
    const auto slash = topic.rfind('/');
    return slash == std::string_view::npos ? topic : topic.substr(slash + 1);
}

// This frame's visible list and chip counts: the last frame's while nothing changed.
const TopicsViewState::Listing& listing(const PageContext& page, const mqtt_engine::ConnState& s, TopicsViewState& state) {
    TopicsViewState::Listing& l = state.listing;
    const bool same = l.valid && l.version == page.shared.version && l.generation == s.generation;
    // The rate goes down as time passes without messages: it is counted again every second.
    if (!same || l.rate_second != page.now_ms / 1000) {
        l.rate = mqtt_engine::topic_rate(s, page.now_ms);
        l.rate_second = page.now_ms / 1000;
    }
    // The chip counts do not depend on the search.
    if (!same) l.counts = kind_counts(s.topics);
    if (same && l.search == state.search && l.kind == state.kind) return l;
    l.version = page.shared.version;
    l.generation = s.generation;
    l.search = state.search;
    l.kind = state.kind;
    l.visible = visible_topics(s.topics, KindFilter(state.kind <= 4 ? state.kind : 0), Search(state.search));
    l.valid = true;
    return l;
}

}  // namespace

void show(Ui& ui, const PageContext& page, TopicsViewState& state, const PageEnv& env) {
    const mqtt_engine::ConnState* s = page.session;
    const bool up = s && std::holds_alternative<mqtt_engine::SessionStatus::Up>(s->status.value);
    if (!s || (!up && s->topics.empty())) {
        connection_banner(ui, page.profile.name, page.profile.url, s);
        return;
    }
    const auto& c = ui.colours();
    const auto& counts = listing(page, *s, state).counts;
    bool export_asked = false;

    ui.child(Rect{{ui.max_rect().min.x + 12, ui.cursor().y + 8}, {ui.max_rect().max.x - 12, ui.cursor().y + 40}}, [&](Ui& bar) {
        bar.horizontal([&](Ui& row) {
            row.set_spacing({8, 0});
            static constexpr std::array<std::string_view, 5> labels{"All", "Sparkplug", "JSON", "Retained", "$SYS"};
            std::vector<widgets::seg::Segment<std::uint8_t>> chips;
            for (std::uint8_t i = 0; i < 5; ++i)
                chips.push_back({std::string(labels[i]), std::nullopt, hvx_core::thousands::grouped(counts[i]), std::nullopt, i, true});
            widgets::seg::show<std::uint8_t>(row, chips, state.kind);
            if (widgets::button(row, badge(tessel_ui::icons::download, "Export CSV")).clicked_or_activated()) export_asked = true;
            if (widgets::button(row, badge("\uE24A", "Packets")).clicked_or_activated())
                page.actions.push_back(proto::action::Open{proto::TabFocus{1, 0, {}}, page.profile.id, WorkspaceTab::Packets});
        });
    });
    ui.advance({0, 44});
    const bool can_publish = page.profile.safety != Safety::ReadOnly;
    ui.child(Rect{{ui.max_rect().min.x + 12, ui.cursor().y}, {ui.max_rect().max.x - 12, ui.cursor().y + 32}}, [&](Ui& bar) {
        bar.horizontal([&](Ui& row) {
            row.set_spacing({8, 0});
            const float room = row.max_rect().width() - (can_publish ? 112.f : 0.f);
            widgets::search_field(row, state.search, "filter", std::clamp(room, 120.f, 520.f));
            if (can_publish) {
                widgets::ButtonSpec publish{.icon = tessel_ui::icons::send, .label = "Publish…", .kind = widgets::ButtonKind::Primary, .small = true};
                if (widgets::button(row, publish).clicked_or_activated())
                    page.actions.push_back(proto::action::PrepareCommand{.conn = page.profile.id});
            }
        });
    });
    ui.advance({0, 36});

    const Search search(state.search);
    const std::vector<const mqtt_engine::TopicEntry*>& visible = listing(page, *s, state).visible;
    if (export_asked) {
        const auto written = export_csv(visible, env.export_folder, page.profile.id, page.now_ms);
        if (written) page.actions.push_back(proto::action::Notice{fmt::format("{} topics exported", visible.size()), written->string(),
                                                                  std::string(tessel_ui::icons::download)});
        else page.actions.push_back(proto::action::Notice{"Export failed", written.error(), std::string(tessel_ui::icons::x_circle)});
    }

    ui.child(Rect{{ui.max_rect().min.x + 12, ui.cursor().y}, {ui.max_rect().max.x - 12, ui.cursor().y + 22}}, [&](Ui& bar) {
        bar.horizontal([&](Ui& row) {
            row.set_spacing({12, 0});
            std::string status = fmt::format("{:.1f} msg/s in · {} subscriptions", state.listing.rate, s->subscriptions.size());
            if (search.wildcard()) status += "   MQTT wildcards: + one level, # the rest";
            text_label_owned(row, std::move(status), FontId::proportional(12), c.text_secondary);
        });
    });
    ui.advance({0, 24});
    ui.child(Rect{{ui.max_rect().min.x + 12, ui.cursor().y}, {ui.max_rect().max.x - 12, ui.cursor().y + 24}}, [&](Ui& bar) {
        bar.horizontal([&](Ui& row) {
            row.set_spacing({12, 0});
            count_caption(row, hvx_core::thousands::grouped(visible.size()), "topics");
            icon_text(row, retained_glyph, "retained on the broker", c.text_muted);
        });
    });
    ui.advance({0, 28});

    state.selected = settle_selection(visible, state.selected);
    if (visible.empty()) {
        widgets::empty_state(ui, "\uE14A", "No topic matches",
                             search.text().empty() ? std::string("Nothing arrived on this view yet.")
                                                   : fmt::format("Nothing received matches {}.", search.text()));
        return;
    }
    const auto found = std::find_if(visible.begin(), visible.end(), [&](const auto* e) { return e->topic == *state.selected; });
    const std::size_t selected = std::size_t(found - visible.begin());
    const mqtt_engine::TopicEntry& chosen = **found;

    const Id panel_id = Id::global("mq-topic-insp").with(page.profile.id);
    const Rect rest = widgets::inspector::panel(ui, panel_id, [&](Ui& pane) {
        widgets::inspector::Header header{last_level(chosen.topic), kind_lines(chosen).first, chosen.topic};
        widgets::inspector::frame(pane, panel_id, header, [&](Ui& body) { detail(body, chosen, page, env, state); });
    });
    const Id grid_id = Id::global("mq-topics").with(page.profile.id);
    widgets::GridOutput grid;
    ui.child(rest, [&](Ui& area) {
        grid = widgets::rich_grid::show(area, grid_id, grid_id.with("scroll"), columns(), visible.size(), selected, std::nullopt, nullptr,
                                        [&](Ui& body, const widgets::rich_grid::CellContext& cx) {
                                            cell(cx, body.fonts(), *visible[cx.row], page.now_ms, c);
                                        });
    });
    if (grid.clicked && *grid.clicked < visible.size()) state.selected = visible[*grid.clicked]->topic;
    if (grid.double_clicked && *grid.double_clicked < visible.size())
        page.actions.push_back(proto::action::Open{proto::TabFocus{1, 0, visible[*grid.double_clicked]->topic}, page.profile.id, WorkspaceTab::Packets});
}

}  // namespace mqtt_ui::views::topics
