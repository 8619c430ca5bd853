#include <opc_ui/history/view.hpp>

#include <opc_ui/views/callout.hpp>
#include <opc_ui/history/table.hpp>
#include <opc_ui/history/inspector.hpp>
#include <opc_ui/history/read_notices.hpp>
#include <opc_ui/history/request_builder.hpp>
#include <opc_ui/history/request_row.hpp>
#include <opc_ui/history/summary_row.hpp>
#include <opc_ui/history/chart/chart.hpp>

#include <opc_ui/address_space/node_index.hpp>

#include <opc_core/nodeid/text.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

namespace opc_ui::history {
namespace {

namespace h = opc_ui::history;
namespace widgets = tessel_ui::widgets;
using tessel_ui::Id;
using tessel_ui::Rect;
using tessel_ui::Ui;

constexpr std::string_view empty_icon = tessel_ui::icons::rotate_ccw_clock;

void separator_line(Ui& ui) {
    const tessel_ui::Painter p = ui.painter();
    p.hline(ui.max_rect().min.x, ui.max_rect().max.x, p.round_to_pixel_centre(ui.cursor().y + 0.5f),
            tessel_ui::Stroke{1, ui.colours().border});
    ui.advance({ui.max_rect().width(), 1});
}

void notices(Ui& ui, const h::HistoryResult& r, std::string_view conn) {
    const auto& c = ui.colours();
    for (const ReadNotice& n : kept_notices(ui, Id::global("history-notices").with(conn), r)) {
        const tessel_ui::Colour accent = n.kind == views::CalloutKind::Error ? c.bad : n.kind == views::CalloutKind::Warning ? c.warn : c.link;
        views::framed_callout(ui, views::CalloutSpec{ui.available_width(), n.kind, accent, n.title, n.body, nullptr}, true);
    }
}

void values_body(Ui& ui, history::HistoryForm& form, const live::ConnSnapshot& conn) {
    const h::HistoryResult& r = *form.result;
    const std::string label = series_label(r, conn);
    const std::string unit = unit_of(conn, r.node);
    const Id panel_id = Id::global("history-inspector").with(conn.id);
    const Rect rest = widgets::inspector::panel(ui, panel_id, [&](Ui& pane) {
        widgets::inspector::frame(
            pane, panel_id, {"HistoryRead", label, std::nullopt},
            [&](Ui& body) { inspector_body(body, form.selection, r, unit, body.colours()); },
            [&](Ui& foot) { inspector_foot(foot, foot.colours(), r.node_text); });
    });
    const TableInput table{&r, same_utc_day(r), whole_values(r), r.decimals};
    ui.child(rest, [&](Ui& area) {
        chart::show(area, Id::global("history-chart").with(conn.id), {&r, label, unit, processed(r)}, form.selection);
        history_table(area, Id::global("history-grid").with(conn.id), table, form.selection);
    });
}

void read_body(Ui& ui, history::HistoryForm& form, const live::ConnSnapshot& conn) {
    const h::HistoryResult& r = *form.result;
    separator_line(ui);
    summary_row(ui, form);
    notices(ui, r, conn.id);
    if (r.points.empty()) {
        const EmptyBody empty = empty_body(r);
        widgets::empty_state(ui, empty_icon, empty.title, empty.text);
        return;
    }
    values_body(ui, form, conn);
}

// The display name the connection's node index holds for the node, empty when it holds none.
std::string display_name(const live::ConnSnapshot& conn, const opc_core::NodeId& node) {
    const address_space::NodeSummary* cached = address_space::cached_summary(conn.node_index.get(), node);
    return cached ? cached->label : std::string();
}

// The last dotted part of a string identifier, else the NodeId's text.
std::string identifier_label(const opc_core::NodeId& node) {
    const auto* s = std::get_if<std::string>(&node.identifier);
    if (!s) return opc_core::nodeid::text::node_id_text(node);
    const auto dot = s->rfind('.');
    return dot == std::string::npos ? *s : s->substr(dot + 1);
}

}  // namespace

std::string series_label(const h::HistoryResult& r, const live::ConnSnapshot& conn) {
    std::string label = display_name(conn, r.node);
    if (label.empty()) label = identifier_label(r.node);
    if (const auto* p = std::get_if<opc_engine::engine::ProcessedDetails>(&r.details))
        return fmt::format("{}({})", aggregate_choice(static_cast<std::uint8_t>(p->aggregate)).name, label);
    return label;
}

std::string unit_of(const live::ConnSnapshot& conn, const opc_core::NodeId& node) {
    const live::SnapshotItem* item = live::monitored_item(conn, node);
    return item ? (*item)->units : std::string();
}

void show_at(Ui& ui, proto::Notation notation, history::HistoryForms& forms, const live::ConnSnapshot& conn,
             std::int64_t now_ms) {
    history::HistoryForm& form = history::history_form(forms, conn.id);
    request_rows(ui, form, conn, notation, now_ms);
    if (!form.result) {
        widgets::empty_state(ui, empty_icon, "Read the history of a node",
                             "Type a NodeId, pick a time range and press HistoryRead. Raw reads page through the server's "
                             "values; Processed asks it for an aggregate.");
        return;
    }
    read_body(ui, form, conn);
}

void show(Ui& ui, proto::Notation notation, history::HistoryForms& forms, const live::ConnSnapshot& conn) {
    show_at(ui, notation, forms, conn, now_unix_ms());
}

}  // namespace opc_ui::history
