// The Bus page's unit grid: one row per unit with its state, poll interval, reads per cycle,
// latencies, counts, last error, backoff and, on a shared line, its share of the bus time.
#include <mb_ui/bus/figures.hpp>
#include <mb_ui/bus/panel.hpp>

#include <hvx_core/thousands.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/rich_grid.hpp>

#include <fmt/format.h>

#include <array>

namespace mb_ui::bus {
namespace {

namespace icons = tessel_ui::icons;
namespace w = tessel_ui::widgets;
using tessel_ui::Colour;
using tessel_ui::FontId;

// A column's position here is the number tested in unit_grid's switch, so moving or adding one
// means changing the cases too. Occupancy must stay last, because unit_columns leaves it out by
// shortening the span.
const std::array<w::GridColumn, 12> columns{{{"unit", std::nullopt, 56, true, false},
                                              {"device", std::nullopt, 190, false, true},
                                              {"map file", std::nullopt, 230, false, false},
                                              {"interval", std::nullopt, 82, true, false},
                                              {"reads", "/cycle", 100, true, false},
                                              {"avg", "ms", 70, true, false},
                                              {"p95", "ms", 70, true, false},
                                              {"ok", std::nullopt, 70, true, false},
                                              {"fail", std::nullopt, 62, true, false},
                                              {"last error", std::nullopt, 170, false, false},
                                              {"backoff", std::nullopt, 150, false, false},
                                              {"occupancy", "of 10 s", 230, false, false}}};

constexpr FontId mono = FontId::monospace(12.5f);

// The enabled flag is tested first, so a unit that is switched off shows as disabled whatever its
// last results were. state_colour uses the same order, which keeps glyph and colour in step.
std::string_view state_glyph(const mb_engine::model::UnitModel& unit) {
    if (!unit.enabled) return icons::ban;
    switch (unit_state(unit)) {
    case UnitState::NotPolled: return icons::clock;
    case UnitState::Answering: return icons::check_circle_2;
    case UnitState::NoReply: return icons::x_circle;
    case UnitState::Exception: return icons::alert_triangle;
    case UnitState::Disabled: return icons::ban;
    }
    // Reached only by a value outside the enumerators.
    return icons::clock;
}

Colour state_colour(const mb_engine::model::UnitModel& unit, const tessel_ui::theme::Colours& c) {
    if (!unit.enabled) return c.text_muted;
    switch (unit_state(unit)) {
    case UnitState::Answering: return c.good;
    case UnitState::NoReply: return c.bad;
    case UnitState::Exception: return c.warn;
    // Covers units not yet polled and disabled ones, which differ by glyph and not by colour.
    default: return c.text_muted;
    }
}

void latency_cell(const w::rich_grid::CellContext& cell, tessel_ui::Fonts& fonts, std::uint32_t us,
                  const tessel_ui::theme::Colours& c, std::string& text) {
    // 0 stands for no measurement and shows a dash instead of "0.0"; 12,340 µs shows as "12.3".
    if (us == 0) {
        w::rich_grid::cell_text(cell, fonts, "\u2014", mono, c.text_muted);
        return;
    }
    text = fmt::format("{:.1f}", double(us) / 1000.0);
    w::rich_grid::cell_text(cell, fonts, text, mono, c.code_number);
}

// Shows two different percentages: the bar and the "of bus" text give the unit's part of all
// units' busy time, the leading number its busy time over the whole window. A unit can hold 100 %
// of the bus time while the line is mostly idle.
void occupancy_cell(const w::rich_grid::CellContext& cell, tessel_ui::Fonts& fonts, const mb_engine::model::UnitModel& unit,
                    const std::vector<mb_engine::stats::UnitShare>& shares, const tessel_ui::theme::Colours& c) {
    float sum = 0;
    const mb_engine::stats::UnitShare* mine = nullptr;
    // The total needs every entry, so the loop goes on after the unit's own is found; a unit
    // without an entry leaves the pointer null and shows 0.
    for (const auto& s : shares) {
        sum += s.busy_ms;
        if (s.unit == unit.unit) mine = &s;
    }
    // The check on the sum avoids dividing by zero while nothing has been measured. With 1200 ms
    // here and 800 ms for another unit, the share is 60 %.
    const float share = mine && sum > 0 ? mine->busy_ms * 100.0f / sum : 0.0f;
    const auto& p = cell.painter;
    const float cy = cell.rect.centre().y;
    const tessel_ui::Rect track({cell.rect.min.x + 10, cy - 3}, {cell.rect.min.x + 70, cy + 3});
    p.rect_filled(track, 3, c.text.multiply(0.08f));
    // The track is 60 wide, so a share of 60 % fills 36. A small share is raised to 2 to remain
    // visible (1 % would be 0.6), and a share of 0 draws no bar.
    const float bar = std::max(std::min(share / 100.0f, 1.0f) * 60.0f, share > 0 ? 2.0f : 0.0f);
    if (bar > 0) {
        // Silence outranks the share: a unit that does not reply is drawn as bad even when it
        // takes little time. Otherwise anything above half of the bus time is a warning.
        const Colour colour = unit_state(unit) == UnitState::NoReply ? c.bad : share > 50 ? c.warn : c.good;
        p.rect_filled(tessel_ui::Rect(track.min, {track.min.x + bar, track.max.y}), 3, colour);
    }
    tessel_ui::TextJob job;
    // The text gets what is left beside the track, less a gap of 8 and a margin of 10. The floor
    // of 1 keeps the width positive in a very narrow column.
    job.wrap.max_width = std::max(cell.rect.max.x - 10 - (track.max.x + 8), 1.0f);
    job.wrap.max_rows = 1;
    // First the unit's busy time over the engine's whole window, then its share of all units' time.
    constexpr float window_ms = float(mb_engine::stats::busy_window_us) / 1000.0f;
    // The divisor is the full window and not the time measured so far, so the figure starts low
    // and grows as the window fills. In a window of 10 s, 1200 ms is 12.0 %.
    const float of_window = mine ? mine->busy_ms * 100.0f / window_ms : 0.0f;
    job.append(fmt::format("{:.1f}%", of_window), 0, tessel_ui::TextFormat::simple(mono, c.code_number));
    job.append(fmt::format(" · {:.0f}% of bus", share), 0, tessel_ui::TextFormat::simple(FontId::proportional(12), c.text_muted));
    const auto g = fonts.layout(job);
    p.galley_in({track.max.x + 8, cy - g->size.y / 2}, *g, c.text_muted);
}

}  // namespace

// The span views the constant table above, so it stays valid after the call. The two counts must
// match the table: all 12 columns, or all but the last.
std::span<const w::GridColumn> unit_columns(bool shared_line) {
    return std::span<const w::GridColumn>(columns.data(), shared_line ? 12 : 11);
}

// Hands the grid a callback that fills one cell at a time from the unit of that row. Rows are
// indices into the connection's units, which is why the caller can turn a clicked row back into a
// unit id with the same list.
w::GridOutput unit_grid(tessel_ui::Ui& ui, const BusFrame& f, std::optional<std::size_t> selected_row) {
    const auto& c = ui.colours();
    const auto& units = f.connection.units;
    // The id includes the profile's, so that what the widget remembers under it is kept apart for
    // each connection.
    const auto grid = tessel_ui::Id::global("bus-devs").with(f.connection.profile.id);
    // One buffer shared by the cells to avoid a new string for each; its content holds only until
    // the next cell writes to it.
    std::string text;
    return w::rich_grid::show(
        ui, grid, grid.with("scroll"), unit_columns(f.line.has_value()), units.size(), selected_row, std::nullopt, nullptr,
        [&](tessel_ui::Ui&, const w::rich_grid::CellContext& cell) {
            const auto& unit = units[cell.row];
            auto& fonts = ui.fonts();
            switch (cell.column) {
            case 0:
                text = std::to_string(unit.unit);
                w::rich_grid::cell_text(cell, fonts, text, mono, c.code_number);
                break;
            case 1: w::rich_grid::icon_cell(cell, fonts, state_glyph(unit), state_colour(unit, c), unit.name, c.text); break;
            case 2: w::rich_grid::cell_text(cell, fonts, unit.map_file, mono, c.text_secondary); break;
            case 3:
                text = fmt::format("{} ms", unit.interval_ms);
                w::rich_grid::cell_text(cell, fonts, text, mono, c.code_number);
                break;
            case 4: {
                // Looked up with find so that a unit without a plan shows 0 and no empty plan is
                // added to the view state.
                const auto plan = f.state.read_plan.find(unit.unit);
                text = std::to_string(plan == f.state.read_plan.end() ? 0 : plan->second.size());
                w::rich_grid::cell_text(cell, fonts, text, mono, c.code_number);
                break;
            }
            case 5: latency_cell(cell, fonts, unit.latency_avg, c, text); break;
            case 6: latency_cell(cell, fonts, unit.latency_p95, c, text); break;
            case 7:
                text = hvx_core::thousands::grouped(unit.reads);
                w::rich_grid::cell_text(cell, fonts, text, mono, c.code_number);
                break;
            case 8:
                text = hvx_core::thousands::grouped(unit.errors);
                w::rich_grid::cell_text(cell, fonts, text, mono, unit.errors > 0 ? c.bad : c.code_number);
                break;
            case 9:
                if (unit.last_error) w::rich_grid::cell_text(cell, fonts, *unit.last_error, FontId::proportional(12), c.warn);
                else w::rich_grid::cell_text(cell, fonts, "none", FontId::proportional(12), c.text_muted);
                break;
            case 10: {
                const UnitState state = unit_state(unit);
                // Both checks are needed to match the glyph column, which also treats either one
                // as disabled.
                if (!unit.enabled || state == UnitState::Disabled) {
                    w::rich_grid::icon_cell(cell, fonts, icons::ban, c.text_muted, "disabled", c.text_muted);
                } else if (state == UnitState::NoReply) {
                    const auto recent = f.state.recent_timeouts.find(unit.unit);
                    // A silent unit may have no timeouts in the recent log; it then passes an
                    // empty optional, and the backoff is worked out from the next try and the run
                    // of missed replies.
                    const std::optional<RecentTimeouts> entry =
                        recent == f.state.recent_timeouts.end() ? std::nullopt : std::optional<RecentTimeouts>(recent->second);
                    // The countdown uses the frame's time, the same instant the recent timeouts
                    // were gathered against.
                    text = fmt::format("{} s · next in {} s", backoff_seconds(entry, next_try_us(unit), no_reply_run(unit)),
                                       seconds_until(next_try_us(unit), f.now_us));
                    w::rich_grid::icon_cell(cell, fonts, icons::timer, c.bad, text, c.text);
                } else {
                    // Units that answer, reply with an exception or have not been polled yet show
                    // no backoff.
                    w::rich_grid::cell_text(cell, fonts, "\u2014", mono, c.text_muted);
                }
                break;
            }
            // Reached only on a shared line, since the column is not handed to the grid otherwise.
            case 11: occupancy_cell(cell, fonts, unit, f.connection.stats.unit_shares, c); break;
            default: break;
            }
        });
}

}  // namespace mb_ui::bus
