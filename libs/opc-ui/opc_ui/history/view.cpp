/*
 * Draws one connection's history view each frame: the request rows first, then, once the form
 * holds a result, the summary row, the notices and either an empty state or the chart, table and
 * inspector. The connection's HistoryForm is the shared state: its result is what gets drawn, its
 * selection links chart, table and inspector, and its export_csv and next_page flags carry clicks
 * out. Widget ids include the connection's id, which keeps the panels of two connections apart.
 */
#include <opc_ui/history/view.hpp>

#include <opc_ui/address_space/node_index.hpp>
#include <opc_ui/history/chart/chart.hpp>
#include <opc_ui/history/table.hpp>
#include <opc_ui/views/callout.hpp>
#include <opc_ui/views/frames.hpp>
#include <opc_ui/views/texts.hpp>

#include <opc_core/nodeid/text.hpp>

#include <opc_engine/engine/requests.hpp>

#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/font_id.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace opc_ui::history {
namespace {

namespace h = opc_ui::history;
namespace widgets = tessel_ui::widgets;
namespace engine = opc_engine::engine;
using tessel_ui::FontId;
using tessel_ui::Id;
using tessel_ui::Rect;
using tessel_ui::Ui;

constexpr std::string_view empty_icon = tessel_ui::icons::rotate_ccw_clock;

// Paints a 1 px rule across the whole width. The y is rounded to a pixel centre so the line does
// not blur over two rows, and the cursor moves on by its height so that the next widget starts
// below it.
void separator_line(Ui& ui) {
    const tessel_ui::Painter p = ui.painter();
    p.hline(ui.max_rect().min.x, ui.max_rect().max.x, p.round_to_pixel_centre(ui.cursor().y + 0.5f),
            tessel_ui::Stroke{1, ui.colours().border});
    ui.advance({ui.max_rect().width(), 1});
}

void notices(Ui& ui, const h::HistoryResult& r, std::string_view conn) {
    const auto& c = ui.colours();
    // The list is kept under an id that includes the connection, so switching connections does not
    // mix their notices.
    for (const ReadNotice& n : kept_notices(ui, Id::global("history-notices").with(conn), r)) {
        const tessel_ui::Colour accent = n.kind == views::CalloutKind::Error ? c.bad : n.kind == views::CalloutKind::Warning ? c.warn : c.link;
        views::framed_callout(ui, views::CalloutSpec{ui.available_width(), n.kind, accent, n.title, n.body, nullptr}, true);
    }
}

// Needs a form with a result; read_body calls it only when that result has points.
void values_body(Ui& ui, history::HistoryForm& form, const live::ConnSnapshot& conn) {
    const h::HistoryResult& r = *form.result;
    const std::string label = series_label(r, conn);
    const std::string unit = unit_of(conn, r.node);
    const Id panel_id = Id::global("history-inspector").with(conn.id);
    // The panel goes first because it returns the rectangle it leaves over, and the chart and
    // table are laid out in that.
    const Rect rest = widgets::inspector::panel(ui, panel_id, [&](Ui& pane) {
        widgets::inspector::frame(
            pane, panel_id, {"HistoryRead", label, std::nullopt},
            [&](Ui& body) { inspector_body(body, form.selection, r, unit, body.colours()); },
            [&](Ui& foot) { inspector_foot(foot, foot.colours(), r.node_text); });
    });
    // The table input points at the result instead of owning it, so form.result must not be
    // replaced while this function draws.
    const TableInput table{&r, same_utc_day(r), whole_values(r), r.decimals};
    ui.child(rest, [&](Ui& area) {
        chart::show(area, Id::global("history-chart").with(conn.id), {&r, label, unit, processed(r)}, form.selection);
        history_table(area, Id::global("history-grid").with(conn.id), table, form.selection);
    });
}

// Needs form.result to be set, which show_at checks. Notices are drawn before the test for points,
// so a read that failed without values still shows its reason above the empty state.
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
    // "Plant.Line1.Level" gives "Level"; a name without a dot is used whole.
    const auto dot = s->rfind('.');
    return dot == std::string::npos ? *s : s->substr(dot + 1);
}

}  // namespace

std::string series_label(const h::HistoryResult& r, const live::ConnSnapshot& conn) {
    std::string label = display_name(conn, r.node);
    // Covers both a node missing from the index and one whose cached label is blank.
    if (label.empty()) label = identifier_label(r.node);
    // The enumerator's number serves as an index into the aggregates table, so the table must keep
    // the order of the engine's Aggregate values.
    if (const auto* p = std::get_if<opc_engine::engine::ProcessedDetails>(&r.details))
        return fmt::format("{}({})", aggregate_choice(static_cast<std::uint8_t>(p->aggregate)).name, label);
    return label;
}

std::string unit_of(const live::ConnSnapshot& conn, const opc_core::NodeId& node) {
    const items::SnapshotItem* item = live::monitored_item(conn, node);
    return item ? (*item)->units : std::string();
}

void show_at(Ui& ui, proto::Notation notation, history::HistoryForms& forms, const live::ConnSnapshot& conn,
             std::int64_t now_ms) {
    history::HistoryForm& form = history::history_form(forms, conn.id);
    request_rows(ui, form, conn, notation, now_ms);
    // Tested after request_rows, so the row for typing a node is there before the first read as
    // well.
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

namespace {

constexpr float summary_row_height = 32;
constexpr float button_height = 28;
// The request text is drawn only when the view is wider than this; at exactly 480 it is left out.
constexpr float description_from = 480;

// Cuts a double to whole milliseconds: 1500.9 becomes 1500. The test is written as a negation so
// that NaN gives 0 along with zero and negatives, and the cap comes before the cast because
// converting a double beyond the 32-bit range is undefined.
std::uint32_t whole_ms(double ms) {
    if (!(ms > 0)) return 0;
    return static_cast<std::uint32_t>(std::min(ms, 4'294'967'295.0));
}

widgets::ButtonSpec export_button(bool enabled) {
    return {.icon = tessel_ui::icons::download, .label = "Export CSV", .kind = widgets::ButtonKind::Quiet, .enabled = enabled};
}

}  // namespace

std::string request_description(const opc_ui::history::HistoryResult& result) {
    if (const auto* p = std::get_if<engine::ProcessedDetails>(&result.details)) {
        const AggregateChoice& a = aggregate_choice(static_cast<std::uint8_t>(p->aggregate));
        return fmt::format("ReadProcessedDetails · {} (i={}) · {}", a.name, a.node_id, views::format_ms(whole_ms(p->interval_ms)));
    }
    // std::get throws on a mismatch, so a third kind of request details would need a branch of its
    // own before this line.
    const auto& raw = std::get<engine::RawDetails>(result.details);
    return fmt::format("ReadRawModifiedDetails · NumValuesPerNode {} · ReturnBounds {}", raw.max_values,
                       raw.return_bounds ? "true" : "false");
}

void summary_count(Ui& ui, std::size_t count, std::string_view noun) {
    ui.horizontal([&](Ui& row) {
        row.set_spacing({4, 0});
        widgets::paint_text(row, views::format_grouped(static_cast<double>(count), 0), FontId{12, tessel_ui::FontFamily::InterSemibold},
                            row.colours().text);
        widgets::paint_text(row, noun, FontId::proportional(12), row.colours().text_secondary);
    });
}

// Lays out the count, the request text, the export button and then either the next-page button or
// "Reading…". Needs form.result to be set. The flags are only ever set here, not cleared.
void summary_row(Ui& ui, history::HistoryForm& form) {
    const opc_ui::history::HistoryResult& r = *form.result;
    const bool reading = std::holds_alternative<opc_ui::history::Waiting>(r.status);
    const bool wide = ui.available_width() > description_from;
    views::ruled_strip(ui, summary_row_height, 12, 10, [&](Ui& area) {
        area.add_space(std::floor((summary_row_height - button_height) / 2));
        area.horizontal([&](Ui& row) {
            row.set_spacing({12, 0});
            summary_count(row, r.points.size(), processed(r) ? "intervals" : "values");
            const widgets::ButtonSpec exporting = export_button(!r.points.empty());
            // While a read is under way the button stays in place but disabled, so a second page
            // cannot be asked for on top of it.
            widgets::ButtonSpec next{.icon = tessel_ui::icons::arrow_right, .enabled = !reading};
            const std::string next_label = fmt::format("Next {}", views::format_grouped(values_per_page, 0));
            next.label = next_label;
            // Width to keep free at the right: the export button, two gaps of 12, and whatever
            // follows. With 600 px left, an export button of 110 and a next button of 90, right is
            // 224 and the request text gets 376. The branches must match those that draw the last
            // item below.
            float right = widgets::button_width(row, exporting) + 24;
            if (r.cursor) right += widgets::button_width(row, next);
            else if (reading) right += 60;
            if (wide) {
                const float space = std::max(0.0f, row.available_width() - right);
                const auto galley = widgets::one_line(row.fonts(), request_description(r), FontId::proportional(11),
                                                      row.colours().text_secondary, space);
                // Claims all of the space even for a short text, which is what pushes the buttons
                // to the right edge.
                const tessel_ui::Response at = row.allocate({space, 16}, tessel_ui::Sense::Hover, "history-request");
                row.painter().galley({at.rect.min.x, at.rect.min.y + 1}, *galley, row.colours().text_secondary);
            }
            // The button call stands left of the && so that it is drawn even when disabled; the
            // enabled test then drops a press on a result without points.
            if (widgets::button(row, exporting).clicked_or_activated() && exporting.enabled) form.export_csv = true;
            if (r.cursor) {
                const tessel_ui::Response pressed = tessel_ui::chrome::tooltip(
                    widgets::button(row, next), "continuation point: more data",
                    tessel_ui::chrome::TooltipPlacement::below());
                if (pressed.clicked_or_activated() && next.enabled) form.next_page = true;
            } else if (reading) {
                widgets::paint_text(row, "Reading…", FontId::proportional(12), row.colours().text_secondary);
            }
        });
    });
}

}  // namespace opc_ui::history
