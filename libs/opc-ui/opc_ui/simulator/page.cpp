/*
 * Draws the bench page from top to bottom: the header band, a callout while a restart runs or has
 * failed, then the faults inspector, with the signal grid in the space the inspector leaves.
 * simulator_panel takes the bench record out of the snapshot and passes it down, and the drawing
 * functions keep no state of their own between calls. A click on the copy button or a changed
 * switch only appends an action to the page's queue; the state drawn is read from the snapshot
 * again at each call.
 */
#include <opc_ui/simulator/page.hpp>

#include <opc_ui/simulator/sim_grid.hpp>
#include <opc_ui/views/callout.hpp>
#include <opc_ui/views/rows.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/switch.hpp>

#include <fmt/format.h>

#include <bit>
#include <span>

namespace opc_ui::simulator {
namespace {

using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::Ui;
namespace widgets = tessel_ui::widgets;

constexpr float band_height = 32;

// Puts the line on the pixel centre nearest to half a unit above the bottom edge, so a stroke one
// unit wide stays inside the area and is not smeared over two pixel rows.
void rule_below(Ui& ui, const Rect& area) {
    const tessel_ui::Painter p = ui.painter();
    p.hline(area.min.x, area.max.x, p.round_to_pixel_centre(area.max.y - 0.5f), tessel_ui::Stroke{1, ui.colours().border});
}

void serving_texts(Ui& row, const BenchPanelContext& page, std::string_view url) {
    const auto& c = row.colours();
    row.set_spacing({6, 0});
    views::painted_text(row, "Serving", FontId::proportional(12), c.text_secondary);
    views::painted_text(row, url, FontId::monospace(12), c.text);
    views::painted_text(row, fmt::format("\u00b7 security None and Basic256Sha256 \u00b7 Anonymous and {}", page.user_name),
                 FontId::proportional(12), c.text_secondary);
    // An empty user name ends the row here, without the copy button.
    if (page.user_name.empty()) return;
    const widgets::ButtonSpec copy{.icon = tessel_ui::icons::copy, .label = "Copy password", .kind = widgets::ButtonKind::Quiet, .small = true};
    if (widgets::button(row, copy).clicked_or_activated()) page.queue->push_back(action::CopyBenchPassword{});
}

// Two children share the same inner rectangle, one filled from the left and one from the right, so
// the summary keeps to the right edge however long the URL is.
void header_band(Ui& ui, const BenchPanelContext& page, const live::BenchSnapshot& bench, std::string_view url) {
    const auto& c = ui.colours();
    const Rect area{{ui.max_rect().min.x, ui.cursor().y}, {ui.max_rect().max.x, ui.cursor().y + band_height}};
    // Leaves the bottom unit to the rule: in a band from y 0 to 32 the texts get 0 to 31 and the
    // line is aimed at 31.5.
    const Rect inner{{area.min.x + 12, area.min.y}, {area.max.x - 10, area.max.y - 1}};
    ui.child(inner, [&](Ui& band) { band.horizontal([&](Ui& row) { serving_texts(row, page, url); }); });
    ui.child(inner, [&](Ui& band) {
        band.right_to_left([&](Ui& row) {
            // A running restart takes the warning colour even when no fault is on.
            const bool quiet = !bench.restarting && faults_on(bench) == 0;
            views::painted_text(row, fault_summary(bench), FontId::proportional(12), quiet ? c.text_muted : c.warn);
        });
    });
    rule_below(ui, area);
    // Moves the cursor past the full band height, rule included, so that what follows starts below
    // it.
    ui.advance({area.width(), band_height});
}

// An error is tested first and so wins over a restart still marked as running. With neither, the
// function returns before the callout and takes no room on the page.
void restart_notice(Ui& ui, const live::BenchSnapshot& bench) {
    const auto& c = ui.colours();
    views::CalloutSpec spec;
    if (bench.restart_error) {
        spec.kind = views::CalloutKind::Error;
        spec.glyph_colour = c.bad;
        spec.title = "The server did not come back after a restart.";
        spec.body = *bench.restart_error;
    } else if (bench.restarting) {
        spec.kind = views::CalloutKind::Info;
        spec.glyph_colour = c.link;
        spec.title = "Restarting the server for a fault switch.";
        spec.body = "Sessions drop and a client reconnects to the new behaviour.";
    } else {
        return;
    }
    views::framed_callout(ui, std::move(spec), true);
}

// The number `kind` is at once the index into fault_rows, the bit tested in the fault mask and the
// value sent in the action, so the table's order must match the bit order. The index is not
// checked here; the loop in faults_panel keeps it below the table's size.
void fault_switch(Ui& body, const live::BenchSnapshot& bench, std::size_t kind, std::vector<action::UiAction>& queue) {
    const FaultRow& f = fault_rows[kind];
    // Gives each row an id scope built from the fault's own id, as the same code draws all the
    // switches and their widget ids must not clash.
    const tessel_ui::IdScope scope(fmt::format("sim-fault:{}", f.id));
    // Kept for the rule at the end: the row's height is known only once the switch and its text
    // are laid out.
    const float top = body.cursor().y;
    body.add_space(10);
    bool on = fault_on(bench, kind);
    body.horizontal([&](Ui& row) {
        row.add_space(12);
        // The widget changes the local copy `on`, so the action carries the state wanted, not a
        // request to toggle.
        if (widgets::switch_::show(row, on, f.title, f.explanation).changed)
            queue.push_back(action::SetSimFault{static_cast<std::uint8_t>(kind), on});
    });
    body.add_space(10);
    rule_below(body, Rect{{body.max_rect().min.x, top}, {body.max_rect().max.x, body.cursor().y}});
}

void faults_panel(Ui& pane, tessel_ui::Id panel_id, const live::BenchSnapshot& bench, std::vector<action::UiAction>& queue) {
    const widgets::inspector::Header header{"Faults", "test a client against them", std::nullopt};
    widgets::inspector::frame(
        pane, panel_id, header,
        [&](Ui& body) {
            body.set_spacing({0, 0});
            body.add_space(4);
            for (std::size_t kind = 0; kind < fault_rows.size(); ++kind) fault_switch(body, bench, kind, queue);
            body.add_space(16);
        },
        [&](Ui& footer) {
            footer.set_spacing({12, 0});
            views::painted_text(footer, restart_foot(bench.server_starts), FontId::proportional(11), footer.colours().text_muted);
        });
}

// Prefers the URL of the connection's own entry and falls back to the bench's when the snapshot
// has no such connection. The result owns no text and must not outlive the snapshot it came from.
std::string_view served_url(const live::Snapshot& snapshot, const live::BenchSnapshot& bench, std::string_view conn_id) {
    const live::ConnSnapshot* row = snapshot.connection(conn_id);
    return row ? std::string_view(row->endpoint_url) : std::string_view(bench.endpoint_url);
}

}  // namespace

void simulator_panel(Ui& ui, const BenchPanelContext& page, std::string_view conn_id) {
    if (!page.snapshot->bench) return;
    const live::BenchSnapshot& bench = *page.snapshot->bench;
    ui.set_spacing({0, 0});
    header_band(ui, page, bench, served_url(*page.snapshot, bench, conn_id));
    restart_notice(ui, bench);
    // The connection id is part of the panel id, so the panels of two connections do not share one
    // id.
    const tessel_ui::Id panel_id = tessel_ui::Id::global("sim-faults").with(conn_id);
    const Rect rest = widgets::inspector::panel(ui, panel_id, [&](Ui& pane) { faults_panel(pane, panel_id, bench, *page.queue); });
    // A bench record without a signal list gives an empty span, so the grid is still shown, with
    // zero rows.
    const std::span<const live::BenchSignal> signals =
        bench.signals ? std::span<const live::BenchSignal>(*bench.signals) : std::span<const live::BenchSignal>{};
    ui.child(rest, [&](Ui& area) { sim_grid_body(area, conn_id, signals); });
}

bool fault_on(const live::BenchSnapshot& bench, std::size_t kind) { return kind < 7 && ((bench.faults >> kind) & 1u) != 0; }

// The mask keeps bits 0 to 6: faults 0x85 counts as 2, because bit 7 is dropped.
int faults_on(const live::BenchSnapshot& bench) { return std::popcount(static_cast<unsigned>(bench.faults & 0x7fu)); }

// A running restart replaces the fault count, whatever switches are on.
std::string fault_summary(const live::BenchSnapshot& bench) {
    if (bench.restarting) return "restarting the server";
    const int n = faults_on(bench);
    if (n == 0) return "no faults";
    return fmt::format("{} fault{} on", n, n == 1 ? "" : "s");
}

// Zero selects the explanation; 1 gives "1 time" and 3 gives "3 times".
std::string restart_foot(std::uint32_t restarts) {
    if (restarts == 0) return "Values and messages change at once; the rest restart the server";
    return fmt::format("The server restarted {} time{} for a switch", restarts, restarts == 1 ? "" : "s");
}

}  // namespace opc_ui::simulator
