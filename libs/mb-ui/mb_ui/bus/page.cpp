/*
 * Draws the Bus tab of one connection from a copy of the engine's state. show takes that copy
 * under the state's lock, and draw then stores the derived figures (read plans, recent timeouts,
 * mean wait) in the view state before a panel reads them. The upper part is the timeline panel on
 * a shared serial line and a short note otherwise; below it the inspector takes its strip first
 * and the unit grid gets what is left. Clicks are only noted in the view state or in flags while
 * drawing, and show turns them into requests at the end.
 */
#include <mb_ui/bus/figures.hpp>
#include <mb_ui/bus/page.hpp>
#include <mb_ui/bus/panel.hpp>
#include <mb_ui/bus/timing.hpp>
#include <mb_ui/plugin/connection_copy.hpp>
#include <mb_ui/proto/tab_key.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/views/notices.hpp>
#include <mb_ui/views/widgets.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/inspector.hpp>
#include <tessel_ui/widgets/scroll_area.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mb_ui::bus {
namespace {

namespace w = tessel_ui::widgets;
using tessel_ui::Rect;
using tessel_ui::Ui;

// The unit the inspector shows: the one chosen while it is listed, else the first silent unit,
// else the first unit.
std::optional<std::size_t> selected_row(const mb_engine::model::ConnectionModel& c, plugin::BusViewState& state) {
    const auto& units = c.units;
    if (units.empty()) return std::nullopt;
    // The choice is kept as a unit id and not as a row, so it follows the unit when the list
    // changes order. An id that is no longer listed falls through to a new choice.
    if (state.selected_unit) {
        const auto it = std::find_if(units.begin(), units.end(), [&](const auto& u) { return u.unit == *state.selected_unit; });
        if (it != units.end()) return std::size_t(it - units.begin());
    }
    const auto silent = std::find_if(units.begin(), units.end(), [](const auto& u) { return unit_state(u) == UnitState::NoReply; });
    const std::size_t row = silent != units.end() ? std::size_t(silent - units.begin()) : 0;
    // Storing the fallback pins it for later frames; without this the inspector would jump each
    // time another unit fell silent. With units 3, 5 and 8 and only 5 silent, row 1 is returned
    // and 5 is stored, and 5 stays selected after it answers again.
    state.selected_unit = units[row].unit;
    return row;
}

void top_panel(Ui& ui, BusFrame& frame) {
    // At most 55 % of the free height, but at least 120, and never more than there is: 800 gives
    // 440, 150 gives 120 (82.5 raised), 90 gives 90.
    const float limit = std::min(std::max(ui.available_height() * 0.55f, 120.0f), ui.available_height());
    auto& memory = ui.ctx().memory();
    const auto id = tessel_ui::Id::global("bus-head").with(frame.connection.profile.id);
    // The content's height is known only after it has been drawn, so it is remembered between
    // frames, per connection. The reference points at the remembered value, which the scroll body
    // below overwrites; the first frame starts from the limit.
    float& content = memory.get_or_insert(id.with("height"), limit);
    // Copied out before the body runs, so a newly measured height takes effect in the next frame
    // and this frame's layout stays consistent.
    const float height = std::min(content, limit);
    const Rect area(ui.cursor(), {ui.max_rect().max.x, ui.cursor().y + height});
    ui.child(area, [&](Ui& inner) {
        w::scroll_area(inner, "bus-head", [&](Ui& body) {
            const float top = body.cursor().y;
            timeline_panel(body, frame);
            content = body.min_rect().max.y - top;
        });
    });
    // Reserves the limited height and not the content's, so that the unit grid starts right below
    // the scroll area.
    ui.advance({ui.available_width(), height});
}

// In place of the line's panel: a framed note that there is no line to share, then how many units
// the connection has and how it polls them.
void tcp_note(Ui& ui, const mb_engine::model::ConnectionModel& c) {
    const auto& colours = ui.colours();
    const std::string body = fmt::format(
        "Each unit is its own socket transaction to {}, matched by MBAP transaction id; no t3.5, no line to share.",
        views::banner_endpoint(c.profile).value_or(std::string()));
    const Ui note = ui.vertical([&](Ui& column) { (void)views::notice_strip(column, views::Tone::Info, "Modbus TCP: no shared bus.", body); });
    ui.painter().rect_stroke(note.min_rect(), 0, {1, colours.border});
    (void)ui.interact(note.min_rect(), "bus-tcp-note", tessel_ui::Sense::Hover);
    const std::size_t units = c.units.size();
    const auto font = tessel_ui::FontId::proportional(12);
    // Only a count of 1 is singular, so an empty connection reads "0 units".
    w::paragraph(ui, fmt::format("{} {}", units, units == 1 ? "unit" : "units"), font, colours.text_secondary);
    // The division is in floating point to keep fractions of a second: 1500 ms reads 1.5 s.
    w::paragraph(ui, fmt::format("polled every {} s \u00b7 timeout {} ms", c.profile.interval_ms / 1000.0, c.profile.timeout_ms),
                 font, colours.text_secondary);
}

// The page drawn from its copy of the connection.
void draw(Ui& ui, plugin::ViewCtx& view, plugin::BusViewState& state, const mb_engine::model::ConnectionModel& c, std::uint64_t now,
          bool& edit) {
    // When the banner takes the page's place, nothing below runs and the figures in the view state
    // keep their previous values. The edit flag it may set is still acted on by show.
    if (views::connection_banner(ui, view.sink, c.profile, c.state, now, edit)) return;
    const auto line = shared_line(c.profile);
    // Looked up again when the port changes: an edited connection keeps its open tab.
    if (const auto* rtu = std::get_if<mb_engine::RtuTransport>(&c.profile.transport.value))
        state.adapter.follow(rtu->path);
    // These three are recomputed in each drawn frame and must come before the panels, which read
    // them through the frame's state.
    state.read_plan = read_plans(c.units, c.profile.max_per_read);
    state.recent_timeouts = recent_timeouts(c.frames, now);
    state.mean_wait_us = mean_wait_us(c.frames, line, now);
    BusFrame frame{view, c, state, line, now};
    if (line) top_panel(ui, frame);
    else tcp_note(ui, c);

    // Resolved once for both the inspector and the grid, so they agree on the unit within a frame;
    // a click in the grid shows in the inspector one frame later.
    const auto row = selected_row(c, state);
    const Rect rest_area(ui.cursor(), ui.max_rect().max);
    ui.child(rest_area, [&](Ui& below) {
        // Without a unit there is no inspector, and the grid keeps the whole area.
        Rect rest = rest_area;
        bool open_request = false;
        if (row) {
            const auto& unit = c.units[*row];
            const auto panel_id = tessel_ui::Id::global("bus-insp").with(c.profile.id);
            const std::string title = fmt::format("Unit {}", unit.unit);
            rest = w::inspector::panel(below, panel_id, [&](Ui& pane) {
                w::inspector::frame(pane, panel_id, {title, std::string_view(unit.name), std::nullopt}, [&](Ui& body) {
                    body.add_space(8);
                    // The row only raises the flag; it is looked at after the grid is drawn,
                    // together with the grid's own clicks.
                    mode_row(body, open_request, !line.has_value());
                    body.add_space(4);
                    scheduler_panel(body, frame, unit);
                });
            });
        }
        w::GridOutput out;
        below.child(rest, [&](Ui& grid) { out = unit_grid(grid, frame, row); });
        if (out.clicked && *out.clicked < c.units.size()) state.selected_unit = c.units[*out.clicked].unit;
        // A double click wins over the inspector's button if both arrive in one frame. Only the
        // unit id is noted here; show opens the tab.
        if (out.double_clicked && *out.double_clicked < c.units.size()) state.open_unit = c.units[*out.double_clicked].unit;
        else if (open_request && row) state.open_unit = c.units[*row].unit;
    });
}

}  // namespace

void show(Ui& ui, plugin::ViewCtx& view, plugin::BusViewState& state, std::string_view connection,
          std::vector<halvex::PluginRequest>& requests) {
    // Read once, so that the windows and countdowns of the page are all measured against the same
    // instant.
    const std::uint64_t now = mb_engine::shared::engine_now_us();
    bool edit = false;
    // The lock is held for the copy only; the page draws from the copy.
    view.read_state([&](const mb_engine::shared::EngineState& live) {
        plugin::take_copy(state.copy, live, connection, plugin::WithFrames::Yes);
    });
    if (state.copy.present) draw(ui, view, state, state.copy.connection, now, edit);  // else the tab host says it is missing
    if (edit) view.sink.edit_connection(connection);
    // Taking the value also clears it, so one click opens the tab once; left in place it would ask
    // again in every frame.
    if (const auto unit = std::exchange(state.open_unit, std::nullopt))
        halvex::open_tab(requests, proto::tab_key(proto::Device{*unit}, connection));
}

}  // namespace mb_ui::bus
