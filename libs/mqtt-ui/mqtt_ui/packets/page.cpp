#include <mqtt_ui/packets/page.hpp>

#include <mqtt_ui/views/labels.hpp>
#include <mqtt_ui/packets/inspector.hpp>
#include <mqtt_ui/packets/rows.hpp>
#include <mqtt_ui/views/text.hpp>

#include <hvx_core/thousands.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace mqtt_ui::packets {
namespace {

using tessel_ui::FontId;
using tessel_ui::Id;
using tessel_ui::Rect;
using tessel_ui::Ui;
namespace widgets = tessel_ui::widgets;

constexpr float toolbar_height = 44;
constexpr float caption_height = 30;

// A full-width band of `height` with a line along its bottom; `body` draws inside, inset 12, its
// `content` high row centred vertically.
template <class Body>
void band(Ui& ui, float height, float content, Body&& body) {
    const Rect area{{ui.max_rect().min.x, ui.cursor().y}, {ui.max_rect().max.x, ui.cursor().y + height}};
    const float top = std::floor(std::max(0.0f, (height - 1 - content) / 2));
    ui.child(Rect{{area.min.x + 12, area.min.y + top}, {area.max.x - 12, area.max.y - 1}}, body);
    const tessel_ui::Painter p = ui.painter();
    p.hline(area.min.x, area.max.x, p.round_to_pixel_centre(area.max.y - 0.5f), tessel_ui::Stroke{1, ui.colours().border});
    ui.advance({area.width(), height});
}

void toolbar(Ui& ui, const PacketsPage& page, PacketsViewState& state) {
    const auto& counts = state.visible.counts;
    band(ui, toolbar_height, 28, [&](Ui& area) {
        area.horizontal([&](Ui& row) {
            row.set_spacing({8, 0});
            static constexpr std::array<std::string_view, 4> labels{"All", "PUBLISH", "Acknowledgements", "Session"};
            std::array<widgets::seg::Segment<packets::PacketClass>, 4> segments;
            for (std::size_t i = 0; i < segments.size(); ++i) {
                segments[i].label = labels[i];
                segments[i].count = hvx_core::thousands::grouped(counts[i]);
                segments[i].value = packets::PacketClass(i);
            }
            widgets::seg::show<packets::PacketClass>(row, segments, state.kind_filter);
            if (widgets::button(row, views::badge(tessel_ui::icons::alert_triangle, "Problems only", state.problems_only)).clicked_or_activated())
                state.problems_only = !state.problems_only;
            if (state.topic_filter) {
                const std::string shown = views::short_topic(*state.topic_filter);
                if (widgets::button(row, views::badge(tessel_ui::icons::x, shown, true)).clicked_or_activated()) state.topic_filter.reset();
            }
            if (widgets::button(row, views::badge(tessel_ui::icons::download, "Export .pcapng")).clicked_or_activated() && page.actions) {
                page.actions->push_back(export_visible(*page.session, state.visible, export_folder(), page.now_ms));
            }
            if (!state.is_recording) {
                const bool paused = state.paused_at.has_value();
                if (widgets::button(row, views::badge(paused ? tessel_ui::icons::play : tessel_ui::icons::pause, paused ? "Follow" : "Pause"))
                        .clicked_or_activated()) {
                    if (paused) state.paused_at.reset();
                    else state.paused_at = page.session->last_seq;
                }
            }
        });
    });
}

std::string wire_text(const packets::PacketSession& s) {
    if (s.tls_version) return fmt::format("decoded inside the client · {} on the wire", *s.tls_version);
    if (s.tls) return "decoded inside the client · TLS on the wire";
    return "no TLS: this is the wire";
}

void caption_line(Ui& ui, const PacketsPage& page, const PacketsViewState& state) {
    const auto& c = ui.colours();
    const packets::PacketSession& s = *page.session;
    const Rect area{{ui.max_rect().min.x, ui.cursor().y}, {ui.max_rect().max.x, ui.cursor().y + caption_height}};
    ui.child(Rect{{area.min.x + 12, area.min.y + 7}, {area.max.x - 12, area.max.y}}, [&](Ui& inner) {
        inner.horizontal([&](Ui& row) {
            row.set_spacing({10, 0});
            views::count_caption(row, hvx_core::thousands::grouped(state.visible.rows.size()), "packets");
            const FontId f = FontId::proportional(12);
            if (state.topic_filter) views::text_label_owned(row, fmt::format("on {}", *state.topic_filter), f, c.text_secondary);
            views::text_label_owned(row, fmt::format("{} {} · newest first", hvx_core::thousands::grouped(s.packets.size()),
                                              state.is_recording ? "recorded" : "kept"),
                             f, c.text_secondary);
            if (state.paused_at) views::text_label(row, "paused", f, c.text_secondary);
            views::icon_text(row, s.tls_version || s.tls ? tessel_ui::icons::lock : tessel_ui::icons::unlock, wire_text(s), c.text_muted);
        });
    });
    ui.advance({area.width(), caption_height});
}

std::optional<std::size_t> row_of(const packets::PacketSession& s, const packets::VisibleList& visible, std::optional<std::uint64_t> seq) {
    if (!seq) return std::nullopt;
    for (std::size_t i = 0; i < visible.rows.size(); ++i)
        if (visible.at(s, i).seq == *seq) return i;
    return std::nullopt;
}

void inspector_pane(Ui& pane, const PacketsPage& page, PacketsViewState& state, const mqtt_engine::PacketRecord& p, Id panel_id) {
    const packets::PacketSession& s = *page.session;
    const mqtt_engine::PacketRecord* matching = p.link ? packets::find_packet(s, *p.link) : nullptr;
    const mqtt_core::DecodedPacket* decoded = state.decoded && state.decoded->packet ? &*state.decoded->packet : nullptr;
    const std::string title = packets::type_name(p.packet_type);
    std::string subtitle = p.packet_id ? fmt::format("pid {} · ", *p.packet_id) : std::string();
    subtitle += fmt::format("{} B", hvx_core::thousands::grouped(p.bytes.size()));
    InspectorOutput out;
    widgets::inspector::Header header{title, subtitle, std::nullopt};
    const Rect pane_rect = pane.max_rect();
    widgets::inspector::frame(pane, panel_id, header, [&](Ui& body) {
        InspectorInput in{&p, matching, decoded, &s, Id::global("mq-pk-f").with(page.salt).with(p.seq)};
        inspector(body, in, state.inspector_state, out);
    });
    // The header's actions, right-aligned in its strip.
    const auto& c = pane.colours();
    const float w = pane.fonts().layout(tessel_ui::TextJob::simple(p.mqtt5 ? "MQTT 5.0" : "MQTT 3.1.1", FontId::proportional(11), c.text_muted))->size.x +
                    12 + pane.fonts().layout(tessel_ui::TextJob::simple("Open in Decoder ›", FontId::proportional(11), c.link))->size.x;
    const Rect strip({pane_rect.max.x - 12 - w, pane_rect.min.y}, {pane_rect.max.x - 12, pane_rect.min.y + 36});
    pane.child(strip, [&](Ui& head) { inspector_header(head, p.mqtt5, out.open_in_decoder); });
    if (out.jump_to) jump_to(state, *out.jump_to);
    if (out.open_in_decoder && page.actions)
        page.actions->push_back(halvex::request::OpenDecoder{p.mqtt5 ? "mqtt5" : "mqtt311", p.bytes});
}

// A reconnect gives the view a session whose packets are numbered from 1 again, so the selection,
// its decode and field and the pause point of the earlier session would name other packets. A
// selection another view handed over since the last frame is already one of the new session's.
void follow_session(const packets::PacketSession& s, PacketsViewState& state) {
    if (state.generation && *state.generation != s.generation) {
        if (state.selected == state.last_frame_selected) state.selected.reset();
        state.decoded.reset();
        state.inspector_state.reset();
        state.paused_at.reset();
    }
    state.generation = s.generation;
}

}  // namespace

void settle_selection(const packets::PacketSession& session, PacketsViewState& state) {
    const packets::VisibleList& v = state.visible;
    if (v.rows.empty()) return;
    const auto before = state.selected;
    if (!row_of(session, v, state.selected)) {
        state.selected.reset();
        for (std::size_t i = 0; i < v.rows.size() && !state.selected; ++i)
            if (v.at(session, i).sparkplug_type == mqtt_core::sparkplug::MessageType::DData) state.selected = v.at(session, i).seq;
        if (!state.selected) state.selected = v.at(session, 0).seq;
    }
    if (state.selected != before) state.inspector_state.reset();
}

void decode_selected(const packets::PacketSession& session, PacketsViewState& state) {
    if (!state.selected) return;
    if (state.decoded && state.decoded->seq == *state.selected) return;
    const mqtt_engine::PacketRecord* p = packets::find_packet(session, *state.selected);
    if (!p) return;
    mqtt_core::DecodeOptions options;
    options.alias_topic = p->topic;
    options.version = p->mqtt5 ? mqtt_core::Version::V5 : mqtt_core::Version::V311;
    options.annotate = true;
    auto decoded = mqtt_core::decode_packet(p->bytes, options);
    state.decoded = DecodeCache{p->seq, decoded ? std::optional(std::move(*decoded)) : std::nullopt};
}

void jump_to(PacketsViewState& state, std::uint64_t seq) {
    state.selected = seq;
    state.inspector_state.reset();
    state.paused_at.reset();
    state.kind_filter = packets::PacketClass::All;
    state.problems_only = false;
    state.topic_filter.reset();
    state.topic_prefix = false;
}

namespace {

// The toolbar and the caption line, then the grid and the inspector or the empty state.
void log_page(Ui& ui, const PacketsPage& page, PacketsViewState& state) {
    const packets::PacketSession& s = *page.session;
    ui.set_spacing({0, 0});
    state.visible.refresh(s, state.filter());
    toolbar(ui, page, state);
    state.visible.refresh(s, state.filter());
    caption_line(ui, page, state);
    if (state.visible.rows.empty()) {
        widgets::empty_state(ui, tessel_ui::icons::arrow_left_right, "No packets match", "Clear the filter or turn off Problems only.");
        return;
    }
    settle_selection(s, state);
    decode_selected(s, state);
    const mqtt_engine::PacketRecord* selected = packets::find_packet(s, *state.selected);

    const Id panel_id = Id::global("mq-pk-insp").with(page.salt);
    const Rect rest = widgets::inspector::panel(ui, panel_id, [&](Ui& pane) { inspector_pane(pane, page, state, *selected, panel_id); });

    const Id grid_id = Id::global("mq-pk").with(page.salt);
    const auto& columns = packets::packet_columns();
    const auto& c = ui.colours();
    std::optional<std::size_t> cached_row;
    packets::PacketRowCells cells;
    widgets::GridOutput out;
    ui.child(rest, [&](Ui& area) {
        out = widgets::rich_grid::show(area, grid_id, grid_id.with("scroll"), columns, state.visible.rows.size(),
                                       row_of(s, state.visible, state.selected), std::nullopt, nullptr,
                                       [&](Ui& body, const widgets::rich_grid::CellContext& cell) {
                                           if (cached_row != cell.row) {
                                               cells = packets::packet_cells(state.visible.at(s, cell.row), s.holding_acks, c);
                                               cached_row = cell.row;
                                           }
                                           if (cell.column == 0 && cells.marker)
                                               cell.painter.rect_filled(Rect(cell.rect.min, {cell.rect.min.x + 2, cell.rect.max.y}), 0, c.warn);
                                           packets::paint_cell(cell, body.fonts(), cells.cells[cell.column]);
                                       });
    });
    if (out.clicked && *out.clicked < state.visible.rows.size()) {
        state.selected = state.visible.at(s, *out.clicked).seq;
        state.inspector_state.reset();
    }
}

}  // namespace

void show(Ui& ui, const PacketsPage& page, PacketsViewState& state) {
    if (!page.session) {
        views::connection_banner(ui, page.name, {}, nullptr);
        return;
    }
    follow_session(*page.session, state);
    log_page(ui, page, state);
    state.last_frame_selected = state.selected;
}

}  // namespace mqtt_ui::packets
