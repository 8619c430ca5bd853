/*
 * Draws the simulator page of one connection: a header with the status, the pane switch and a
 * Start or Stop button, and below it the pane picked there. Each frame begins by copying what it
 * needs out of the engine's state, so the status, names and log it shows belong to one moment.
 * Actions in the header and the panes are collected as commands and sent to the sink once
 * everything is drawn. What has to outlive a frame, such as an open cell edit, the fault settings
 * being edited and the last copy of the request log, is kept in the view state passed in by the
 * caller.
 */
#include <mb_ui/simulator/sim_page.hpp>

#include <mb_ui/views/serial_adapter.hpp>
#include <mb_ui/simulator/edit_rules.hpp>
#include <mb_ui/simulator/faults_pane.hpp>
#include <mb_ui/simulator/registers_grid.hpp>
#include <mb_ui/simulator/request_cells.hpp>
#include <mb_ui/simulator/tcp_address.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/views/notices.hpp>
#include <mb_ui/views/page_metrics.hpp>
#include <mb_ui/views/widgets.hpp>

#include <mb_engine/sim/sim.hpp>

#include <tessel_ui/fonts.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/grid.hpp>
#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/rows.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>
#include <tessel_ui/widgets/seg.hpp>
#include <tessel_ui/tooltip_text.hpp>

#include <fmt/format.h>

#include <cmath>

namespace mb_ui::simulator {
namespace {

namespace icons = tessel_ui::icons;
using mb_engine::engine::Command;
using tessel_ui::FontId;
using tessel_ui::Sense;

// What the page takes from the engine's state in one frame, copied under the read lock.
struct SimFrame {
    // Empty when the engine holds no simulator for this connection.
    std::optional<mb_engine::model::SimStatus> sim;
    // Empty when the connection is unknown or its profile uses another transport.
    std::optional<mb_engine::SimulatorTransport> transport;
    // Serves as the log's version: compared with the count noted at the last copy, it tells
    // whether a new copy is due.
    std::uint64_t frame_count = 0;
    bool has_connection = false;
    std::shared_ptr<const std::deque<mb_engine::FrameRecord>> log;  // only when the log moved on
};

// The frame is returned by value, and the log in it is a fresh copy behind a shared pointer, so
// nothing in it refers back into the engine's state after the read has ended.
SimFrame take_frame(const plugin::ViewCtx& view, const plugin::SimulatorViewState& state, const std::string& id) {
    return view.read_state([&](const mb_engine::shared::EngineState& s) {
        SimFrame f;
        for (const auto& sim : s.simulators)
            if (sim.connection_id == id) f.sim = sim;
        if (const auto* c = s.connection(id)) {
            f.has_connection = true;
            if (const auto* t = std::get_if<mb_engine::SimulatorTransport>(&c->profile.transport.value)) f.transport = *t;
            f.frame_count = c->frame_count;
            // Copying the whole record deque is the costly part, so it is done only while the
            // Requests pane is open and the count has changed, or no copy exists yet. With
            // log_seen and the count both at 40 the log stays null and the page goes on with its
            // earlier copy; at 41 a new one is made.
            if (state.pane == plugin::SimPane::Requests && (state.log_seen != c->frame_count || !state.log))
                f.log = std::make_shared<const std::deque<mb_engine::FrameRecord>>(c->frames);
        }
        return f;
    });
}

// The runs of one line at 12 px, cut with "…" at `width`.
struct Run {
    std::string text;
    bool mono = false;
    tessel_ui::Colour colour;
};
// Measuring and drawing both build their job here, so a width from runs_width is the width the
// line takes when drawn uncut.
tessel_ui::TextJob runs_job(std::span<const Run> runs) {
    tessel_ui::TextJob job;
    for (const auto& r : runs)
        job.append(r.text, 0, tessel_ui::TextFormat::simple(r.mono ? FontId::monospace(12) : FontId::proportional(12), r.colour));
    return job;
}

float runs_width(tessel_ui::Fonts& fonts, std::span<const Run> runs) { return fonts.layout(runs_job(runs))->size.x; }

void text_runs_line(tessel_ui::Ui& ui, std::span<const Run> runs, float width) {
    tessel_ui::TextJob job = runs_job(runs);
    // The width can come out negative in a narrow window, so it is held at 0.
    job.wrap.max_width = std::max(0.0f, width);
    job.wrap.max_rows = 1;
    // Breaking anywhere lets the cut fall inside a word, so a long file name keeps its beginning
    // instead of vanishing as a whole.
    job.wrap.break_anywhere = true;
    const auto galley = ui.fonts().layout(job);
    const auto item = ui.allocate(galley->size, Sense::Hover);
    ui.painter().galley(item.rect.min, *galley, ui.colours().text);
}

struct Names {
    std::string device;
    std::string tcp_bind;
    mb_core::LineSettings line;
    bool rtu = true;
};

// The profile comes first, as it knows the line and the TCP address as well. Without one only the
// device is filled in, from the map's title, and the address stays empty.
Names names_of(const SimFrame& f) {
    Names n;
    if (f.transport) {
        n.device = f.transport->map_file;
        n.tcp_bind = f.transport->tcp_bind;
        n.line = f.transport->line.value_or(mb_core::LineSettings{});
        n.rtu = f.transport->rtu;
    } else if (f.sim && f.sim->map) {
        n.device = f.sim->map->title;
    }
    return n;
}

// The connection line: unit, device, RTU line and TCP address; then the count of TCP clients, but
// only where the whole line still fits in `width`, so it never pushes the address out of view.
std::vector<Run> connection_runs(tessel_ui::Fonts& fonts, const tessel_ui::theme::Colours& p,
                                 const mb_engine::model::SimStatus& sim, const Names& n, float width) {
    // The address reported by the status wins over the configured one. If the result is empty, the
    // line reads "off" and the client count is left out.
    const std::string tcp = sim.tcp_address.value_or(n.tcp_bind);
    std::vector<Run> runs{{fmt::format("unit {} · ", sim.unit), false, p.text_secondary},
                          {n.device, true, p.text},
                          {" · RTU ", false, p.text_secondary},
                          {sim.serial_path.value_or("off"), true, p.text},
                          {fmt::format(" {} {}", n.line.baud, n.line.fmt()), false, p.text_muted},
                          {" · TCP ", false, p.text_secondary},
                          {tcp.empty() ? std::string("off") : tcp, true, p.text}};
    if (!sim.running || tcp.empty()) return runs;
    runs.push_back({fmt::format(" · {} of {} clients", sim.tcp_clients, mb_engine::sim::max_tcp_clients), false,
                    p.text_muted});
    if (runs_width(fonts, runs) > width) runs.pop_back();
    return runs;
}

using Segment = tessel_ui::widgets::seg::Segment<plugin::SimPane>;

std::vector<Segment> pane_segments(unsigned faults_badge, bool compact) {
    std::vector<Segment> s{
        {"Registers", std::string(icons::panels_top_bottom), std::nullopt, std::nullopt, plugin::SimPane::Registers},
        {"Faults", std::string(icons::skull), fmt::format("{}", faults_badge), std::nullopt, plugin::SimPane::Faults},
        {"Requests", std::string(icons::arrow_left_right), std::nullopt, std::nullopt, plugin::SimPane::Requests}};
    if (compact)
        for (auto& seg : s) {
            // The label has to be copied to the tooltip before it is cleared; after that the icon
            // alone stands for the pane.
            seg.tooltip = seg.label;
            seg.label.clear();
        }
    return s;
}

// Adds up the chip widths ahead of drawing, because the header has to choose between full and
// compact chips before it lays out its row. Three chips of 90 px give 8 + 270 = 278.
float strip_width(tessel_ui::Ui& ui, std::span<const Segment> segments) {
    float w = 8;
    for (const auto& s : segments) w += tessel_ui::widgets::seg::chip_layout(ui.fonts(), s, ui.colours().text, ui.colours().text_muted).width;
    return w;
}

// Measures everything first and then draws, giving up detail as the width shrinks: the labels of
// chips and button go together, the status word goes in the narrowest case, and the connection
// line is left out wherever fewer than 120 px remain for it.
void header(tessel_ui::Ui& ui, const mb_engine::model::SimStatus& sim, const Names& names, plugin::SimulatorViewState& state,
            std::vector<Command>& out, const std::string& id) {
    const auto& p = ui.colours();
    const auto band = ui.allocate({ui.available_width(), 36}, Sense::Hover);
    ui.painter().hline(band.rect.min.x, band.rect.max.x, std::floor(band.rect.max.y) - 0.5f, {1, p.border});
    const tessel_ui::Rect inner({band.rect.min.x + 10, band.rect.min.y + 4}, {band.rect.max.x - 8, band.rect.max.y - 1});
    const unsigned badge = faults_on(state.faults);
    const auto full_segments = pane_segments(badge, false);
    const auto compact_segments = pane_segments(badge, true);
    tessel_ui::widgets::ButtonSpec button;
    button.icon = sim.running ? icons::square : icons::play;
    button.label = sim.running ? "Stop" : "Start";
    button.kind = sim.running ? tessel_ui::widgets::ButtonKind::Default : tessel_ui::widgets::ButtonKind::Primary;
    // The width inside the band's insets, 10 px on the left and 8 px on the right.
    const float a = band.rect.width() - 18;
    // Both words are measured and the wider one counts, so the status word itself never changes
    // the layout when the simulator starts or stops.
    const float s = std::max(ui.fonts().layout(tessel_ui::TextJob::simple("Running", FontId::proportional(12), p.text))->size.x,
                             ui.fonts().layout(tessel_ui::TextJob::simple("Stopped", FontId::proportional(12), p.text))->size.x);
    const float tf = strip_width(ui, full_segments), tc = strip_width(ui, compact_segments);
    const float b = tessel_ui::widgets::button_width(ui, button);
    // The full form needs room for the status, at least 120 px of connection line, the chips and
    // the button, with 8 px gaps between them. With s = 50, tf = 270 and b = 70 that is 67 + 8 +
    // 120 + 8 + 270 + 8 + 70 = 551, so a band of 569 px still gets the labels and one of 568 px
    // does not.
    const bool full = a >= (s + 17) + 8 + 120 + 8 + tf + 8 + b;
    button.icon_only = !full;
    const float strip = full ? tf : tc;
    // Measured again because icon_only, set just above, changes the button's width; b was the
    // width with its label.
    const float bw = tessel_ui::widgets::button_width(ui, button);
    ui.child(inner, [&](tessel_ui::Ui& row_ui) {
        row_ui.horizontal([&](tessel_ui::Ui& row) {
            row.set_spacing({8, 0});
            const bool text = a >= tc + 64;
            const auto mark = tessel_ui::widgets::status_item(row, sim.running ? tessel_ui::theme::Tone::Good : tessel_ui::theme::Tone::Muted,
                                                              text ? std::optional<std::string_view>(sim.running ? "Running" : "Stopped") : std::nullopt);
            // Once the word is dropped, the tooltip is where the state can still be read.
            if (!text && mark.hovered) tessel_ui::tooltip_text(sim.running ? "Running" : "Stopped");
            // The room between the status and the chips, after taking off the chips, the button
            // and two gaps. With 300 px left the connection line may use 292.
            const float left = inner.max.x - row.cursor().x - (strip + 8 + bw + 8);
            if (left >= 120) {
                const auto runs = connection_runs(row.fonts(), p, sim, names, left - 8);
                text_runs_line(row, runs, left - 8);
            }
            // Laid out from the right edge inwards: the button comes first and ends up outermost,
            // the chips stand to its left.
            row.right_to_left([&](tessel_ui::Ui& right) {
                right.set_spacing({8, 0});
                if (tessel_ui::widgets::button(right, button).clicked_or_activated())
                    out.push_back(sim.running ? Command{Command::StopSimulator{id}} : Command{Command::StartSimulator{id}});
                const auto& segments = full ? full_segments : compact_segments;
                // The picked pane is written to state.pane, which show_simulator reads after the
                // header, so a click changes the pane within the same frame.
                tessel_ui::widgets::seg::show<plugin::SimPane>(right, segments, state.pane);
            });
        });
    });
}

// Draws the info line and the register grid, then turns what the grid reports into a selection,
// commands or a reopened editor. The grid's inputs are spans into `sim` and its map, so both have
// to stay alive until the grid is drawn.
void registers_pane(tessel_ui::Ui& ui, const mb_engine::model::SimStatus& sim, const Names& names, plugin::SimulatorViewState& state,
                    mb_core::Notation notation, std::vector<Command>& out, const std::string& id) {
    const auto& p = ui.colours();
    const auto info = ui.allocate({ui.available_width(), views::header_height}, Sense::Hover);
    ui.painter().hline(info.rect.min.x, info.rect.max.x, std::floor(info.rect.max.y) - 0.5f, {1, p.border});
    ui.child(tessel_ui::Rect({info.rect.min.x + views::header_start, info.rect.min.y},
                             {info.rect.max.x - views::header_end, info.rect.max.y}), [&](tessel_ui::Ui& row_ui) {
        row_ui.horizontal([&](tessel_ui::Ui& row) {
            row.set_spacing({12, 0});
            const Run runs[] = {{fmt::format("Unit {} · ", sim.unit), false, p.text_secondary}, {names.device, true, p.text}};
            text_runs_line(row, runs, std::min(row.available_width(), 420.0f));
            constexpr std::string_view hint = "values are what the next reply carries";
            const auto hint_galley = row.fonts().layout(tessel_ui::TextJob::simple(hint, FontId::proportional(12), p.text_muted));
            // The hint is shown whole or not at all; the device name before it has priority.
            if (row.available_width() >= hint_galley->size.x) tessel_ui::widgets::paint_text(row, hint, FontId::proportional(12), p.text_muted);
        });
    });
    static const std::span<const mb_core::Register> none;
    // Without a map the list is empty: the header band still shows, with no rows below it.
    const auto registers = sim.map ? std::span<const mb_core::Register>(sim.map->registers) : none;
    // An edit can outlast the map it was started on. If its row no longer exists it is dropped
    // here, before the grid or edit_commands can meet it.
    if (state.cell_edit && state.cell_edit->row >= registers.size()) state.cell_edit.reset();
    const auto columns = register_columns();
    const auto widths = tessel_ui::widgets::grid_column_widths(columns, ui.available_width());
    registers_header(ui, columns, widths);
    // The connection's id is part of the grid's id, which also names the scroll area and the
    // cells, so two simulators do not share a scroll position or a menu.
    GridInputs in{registers, sim.values, sim.base_values, sim.generators, notation, state.selected, "sim-regs" + id};
    GridReport report;
    tessel_ui::widgets::scroll_area(ui, in.id.c_str(), [&](tessel_ui::Ui& body) { report = registers_grid(body, in, widths, state.cell_edit); });
    // A frame without a click leaves the selection as it was.
    if (report.clicked) state.selected = report.clicked;
    if (!report.edit || !report.edit_row) return;
    const std::size_t row = *report.edit_row;
    RowEdit edit;
    edit.row = row;
    // The lookups repeat the grid's bounds checks, because the lists for values and generators can
    // be shorter than the register list.
    edit.reg = row < registers.size() ? &registers[row] : nullptr;
    // Tells a row that really holds 0.0 from one that has no value.
    edit.has_value = row < sim.values.size();
    edit.value = edit.has_value ? sim.values[row] : 0.0;
    edit.generator = row < sim.generators.size() ? sim.generators[row] : Generator{};
    edit.centre = centre_of(in, row);
    edit.edit = *report.edit;
    auto commands = edit_commands(edit, id);
    // An empty result means the edit was refused, which differs from an accepted edit with an
    // empty command list.
    if (commands) {
        for (auto& c : *commands) out.push_back(std::move(c));
    } else if (const auto* text = std::get_if<CommittedText>(&edit.edit)) {
        // Refused text goes back into an editor on the same cell just as it was typed, with the
        // fourth field true where a newly opened edit has false. A refused generator choice has no
        // text to return and is dropped.
        state.cell_edit = views::CellEdit{row, text->column, text->text, true, true};
    }
}

void requests_pane(tessel_ui::Ui& ui, const SimFrame& f, const mb_engine::model::SimStatus& sim, plugin::SimulatorViewState& state,
                   mb_core::Notation notation, const std::string& id) {
    if (!f.has_connection) return;
    // The log is null when nothing new came in, and also in the frame in which this pane is
    // picked, since the copy was decided on before the header ran. The earlier copy and its rows
    // are used then.
    if (f.log) {
        state.log = f.log;
        // The rows are indices into exactly this log, so both are replaced in one step, and the
        // count noted next keeps take_frame from copying the same log again.
        state.request_rows = served_rows(*state.log);
        state.log_seen = f.frame_count;
    }
    // Taken once, when there are first rows to show, and then kept: taking it anew each frame
    // could make the times of old rows waver.
    if (!state.request_rows.empty() && !state.time_origin)
        state.time_origin = views::local_micros_since(std::int64_t(mb_engine::shared::engine_now_us()));
    if (state.request_rows.empty()) {
        views::empty_notice(ui, icons::arrow_left_right, "No requests yet",
                            "Point a client at the simulator's TCP address or its RTU port; every request it answers "
                            "shows here, newest first.");
        return;
    }
    // The order follows the switch in request_cell, and the number of entries has to equal
    // request_columns, since that function leaves later columns empty.
    static const std::vector<tessel_ui::widgets::GridColumn> columns{
        {"time", std::nullopt, 124, false, false},   {"unit", std::nullopt, 52, true, false},
        {"FC", std::nullopt, 52, false, false},      {"summary", std::nullopt, 200, false, false},
        {"request", "hex", 200, false, true},        {"response", "hex", 200, false, true},
        {"result", std::nullopt, 130, false, false}};
    // Holds only spans and pointers into the view state, the palette and the map, so it must not
    // be kept beyond this frame.
    const RequestCells cells{state.request_rows, state.log.get(), state.time_origin.value_or(0), &ui.colours(), notation,
                             sim.map.get()};
    const auto grid_id = tessel_ui::Id::global("sim-req").with(id);
    tessel_ui::widgets::grid::show(ui, grid_id, grid_id.with("scroll"), columns, state.request_rows.size(), std::nullopt, std::nullopt,
                                   false, [&](std::size_t row, std::size_t column, tessel_ui::widgets::grid::GridCell& cell) {
                                       request_cell(cells, row, column, cell);
                                   });
}

void no_simulator_notice(tessel_ui::Ui& ui) {
    views::empty_notice(ui, icons::flask_conical, "Simulator not available", "This connection has no simulator in the engine.");
}

// The saved TCP address of simulator connection `id`, when it is saved as one.
std::optional<std::string> saved_tcp_address(const plugin::ViewCtx& view, const std::string& id) {
    const auto* saved = view.saved(id);
    const auto* sim = saved ? std::get_if<mb_engine::SimulatorTransport>(&saved->transport.value) : nullptr;
    // Covers both a connection that is not saved and one saved with another transport.
    if (!sim) return std::nullopt;
    return sim->tcp_bind;
}

// A stopped simulator's TCP address can be changed; a running one keeps the address it listens on.
void stopped_rows(tessel_ui::Ui& ui, plugin::ViewCtx& view, plugin::SimulatorViewState& state, const std::string& id) {
    // The row edits the saved address, not the one in the status, and is left out when there is
    // none. It gets the sink directly, so its commands do not pass through the page's list.
    if (const auto saved = saved_tcp_address(view, id)) tcp_address_row(ui, state, *saved, id, view.sink);
}

// A simulator connection whose simulator never started here (or whose connection was saved again
// since): stopped, with its Start button and its address, nothing to show below them.
void never_started_page(tessel_ui::Ui& ui, plugin::ViewCtx& view, plugin::SimulatorViewState& state, const SimFrame& f,
                 const std::string& id) {
    // The header needs a status, so one is made up here with just the id and the unit, the two
    // things known before a first start.
    mb_engine::model::SimStatus stopped;
    stopped.connection_id = id;
    // The caller has to make sure that f.transport is set, as show_simulator does before it comes
    // here.
    stopped.unit = f.transport->unit;
    std::vector<Command> out;
    header(ui, stopped, names_of(f), state, out, id);
    stopped_rows(ui, view, state, id);
    no_simulator_notice(ui);
    for (auto& c : out) view.sink.send(std::move(c));
}

}  // namespace

void show_simulator(tessel_ui::Ui& ui, plugin::ViewCtx& view, plugin::SimulatorViewState& state, const std::string& id) {
    const SimFrame f = take_frame(view, state, id);
    // With a status the full page follows. Without one, a simulator profile still gets a page to
    // start it from, and any other connection gets only the notice.
    if (!f.sim && f.transport) return never_started_page(ui, view, state, f, id);
    if (!f.sim) return no_simulator_notice(ui);
    const auto& sim = *f.sim;
    const Names names = names_of(f);
    // state.faults is the copy the pane edits, seen_faults the set last taken over from the
    // engine. Only a change on the engine's side overwrites the copy. While an edit is on its way
    // the engine still reports the old set, which equals seen_faults, so the edit stays; when the
    // new set arrives the two differ and copy and texts are loaded from it. Comparing with
    // state.faults instead would undo each edit in the next frame.
    if (!state.seen_faults || *state.seen_faults != sim.faults) {
        state.faults = sim.faults;
        state.seen_faults = sim.faults;
        state.fault_texts = fault_texts_of(sim.faults);
    }
    std::vector<Command> out;
    // The header has to come before the switch below, because it can change state.pane.
    header(ui, sim, names, state, out, id);
    if (sim.running && !sim.serial_path)
        views::notice_strip(ui, views::Tone::Info, "", "The RTU pseudo-terminal is not open; TCP is serving.");
    if (!sim.running) stopped_rows(ui, view, state, id);
    switch (state.pane) {
        case plugin::SimPane::Faults: {
            bool changed = false;
            tessel_ui::widgets::scroll_area(ui, ("sim-faults" + id).c_str(), [&](tessel_ui::Ui& body) {
                // The pane is at most 760 wide; its fields line up at its own right edge.
                const float left = body.max_rect().min.x + 12;
                const tessel_ui::Rect area({left, body.cursor().y + 8},
                                           {std::min(body.max_rect().max.x - 12, left + 760), body.max_rect().max.y});
                body.child(area, [&](tessel_ui::Ui& pane) {
                    changed = faults_pane(pane, {state.faults, state.fault_texts, state.fault_focus, sim.unit, names.line});
                });
            });
            // The command carries the whole set of faults and not only the changed field, so
            // state.faults has to be complete when it is sent.
            if (changed) out.push_back(Command{Command::SimSetFaults{state.faults, id}});
            break;
        }
        case plugin::SimPane::Requests: requests_pane(ui, f, sim, state, view.notation(), id); break;
        case plugin::SimPane::Registers: registers_pane(ui, sim, names, state, view.notation(), out, id); break;
    }
    // Commands go out in the order they were added, a Start or Stop from the header ahead of the
    // edits made in a pane.
    for (auto& c : out) view.sink.send(std::move(c));
}

}  // namespace mb_ui::simulator
