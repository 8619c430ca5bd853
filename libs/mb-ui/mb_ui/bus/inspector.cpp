// The Bus page's inspector for the selected unit: how the scheduler polls it (interval, timeout,
// inter-frame delay, backoff, retries, echo, request size, the reads of one cycle) and how it is
// doing (state, latencies, bus time, counts). Read-only; "Open" asks for the unit's device view.
#include <mb_ui/bus/figures.hpp>
#include <mb_ui/bus/panel.hpp>
#include <mb_ui/bus/timing.hpp>
#include <mb_ui/views/view_utils.hpp>
#include <mb_ui/plugin/view_ctx.hpp>
#include <mb_ui/writes/write_widgets.hpp>

#include <hvx_core/thousands.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/rows.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

namespace mb_ui::bus {
namespace {

namespace w = tessel_ui::widgets;
using tessel_ui::Colour;
using tessel_ui::Ui;

void row(Ui& ui, std::string_view key, std::string_view value, Colour colour, std::optional<std::string_view> hint = std::nullopt) {
    w::value_row(ui, 0, key, value, colour, hint);
}

// The enabled flag is tested before the status, so a unit just switched off reads "disabled" even
// while its status still holds the last answer or a run of timeouts.
std::pair<std::string, Colour> state_text(const mb_engine::model::UnitModel& unit, const tessel_ui::theme::Colours& c) {
    if (!unit.enabled) return {"disabled", c.code_keyword};
    switch (unit_state(unit)) {
    case UnitState::NotPolled: return {"not polled yet", c.text_muted};
    case UnitState::Answering: return {"answering", c.good};
    case UnitState::NoReply: return {fmt::format("no reply · {} in a row", no_reply_run(unit)), c.bad};
    case UnitState::Exception: {
        // std::get throws on the wrong alternative; it holds here because unit_state took this
        // case from the index of the same variant.
        const auto& e = std::get<mb_engine::model::UnitStatus::ExceptionReply>(unit.status.value);
        return {fmt::format("answering · exception {:02X}", e.code), c.warn};
    }
    case UnitState::Disabled: return {"disabled", c.code_keyword};
    }
    // Reached only if the status index matches no enumerator.
    return {"", c.text};
}

// Zero is taken as no measurement and shown as a dash; 12,340 µs gives "12.3 ms".
std::string latency_text(std::uint32_t us) { return us == 0 ? std::string("\u2014") : fmt::format("{:.1f} ms", double(us) / 1000.0); }

}  // namespace

// open_request is only ever set to true here, never cleared, so the caller has to reset it after
// acting on it.
void mode_row(Ui& ui, bool& open_request, bool no_shared_line) {
    const auto& c = ui.colours();
    ui.horizontal([&](Ui& line) {
        line.add_space(12);
        w::ButtonSpec open;
        open.icon = tessel_ui::icons::arrow_right;
        open.label = "Open";
        open.small = true;
        if (w::button(line, open).clicked_or_activated()) open_request = true;
        line.add_space(12);
        writes::line(line, no_shared_line ? "Each unit is its own socket transaction" : "Units share one line: one transaction at a time",
                     tessel_ui::FontId::proportional(11), c.text_muted);
    });
}

void scheduler_panel(Ui& ui, const BusFrame& f, const mb_engine::model::UnitModel& unit) {
    const auto& c = ui.colours();
    const auto& profile = f.connection.profile;
    const bool shared = f.line.has_value();
    ui.add_space(4);
    w::section_header(ui, "Scheduler", std::nullopt, true);
    // The device entry decides only the hint. The figure shown is the unit's own interval_ms, and
    // a unit without an entry in the profile is hinted as "connection".
    const auto device = std::find_if(profile.devices.begin(), profile.devices.end(), [&](const auto& d) { return d.unit == unit.unit; });
    const bool own_interval = device != profile.devices.end() && device->interval_ms.has_value();
    row(ui, "interval", fmt::format("{} ms", unit.interval_ms), c.code_number, own_interval ? "device" : "connection");
    row(ui, "timeout", fmt::format("{} ms", profile.timeout_ms), c.code_number, "per device");
    // Without line settings there is no shared serial line, so no delay between frames applies;
    // the same test hides the bus time further down.
    if (!shared) row(ui, "inter_frame_delay", "n/a on TCP", c.text_muted);
    else {
        const auto value = inter_frame_delay(*f.line, profile.inter_frame_us).first;
        if (profile.inter_frame_us) row(ui, "inter_frame_delay", value, c.code_number, "configured");
        else row(ui, "inter_frame_delay", fmt::format("t3.5 · {}", value), c.code_number, "default");
    }
    // Fixed text that has to match the steps backoff_seconds can return.
    row(ui, "backoff", "1, 2, 4, 8 s", c.code_number, "cap 8 s");
    row(ui, "retries", std::to_string(profile.retries), c.code_number, profile.retries == 0 ? "backoff instead" : "then backoff");
    if (const auto* rtu = std::get_if<mb_engine::RtuTransport>(&profile.transport.value))
        row(ui, "discard_echo", rtu->echo ? "true" : "false", c.code_keyword, rtu->echo ? "2-wire adapter echoes" : "no local echo");
    // The limit in force, hinted with the map's file unless the connection's smaller one is it.
    const bool connection_limit = unit.map && profile.max_per_read < unit.map->max_per_read;
    row(ui, "max_registers_per_read", std::to_string(read_cap(profile.max_per_read, unit)), c.code_number,
        connection_limit ? std::string_view("connection") : std::string_view(unit.map_file));
    // Builds one line per block, with the newline put in front of each block but the first so that
    // none trails. A holding block of 10 registers reads "FC03", its address range in the chosen
    // notation, then "(10)". A unit with no plan leaves the string empty, which shows as a dash.
    std::string reads;
    if (const auto plan = f.state.read_plan.find(unit.unit); plan != f.state.read_plan.end())
        for (const auto& block : plan->second) {
            if (!reads.empty()) reads += '\n';
            reads += fmt::format("FC{:02} ", mb_core::read_function(block.kind));
            // Appends to reads in place, so it must stay between the function code and the count.
            views::push_address_range(block.start, block.count, block.kind, f.view.notation(), reads);
            reads += fmt::format(" ({})", block.count);
        }
    row(ui, "reads", reads.empty() ? std::string("\u2014") : reads, c.code_number, "per cycle");

    w::section_header(ui, "Live", std::nullopt, false);
    const auto [state, colour] = state_text(unit, c);
    row(ui, "state", state, colour);
    row(ui, "latency_avg", latency_text(unit.latency_avg), c.code_number);
    row(ui, "latency_p95", latency_text(unit.latency_p95), c.code_number);
    if (shared) {
        // Stays 0 when the statistics hold no share for this unit, so the row then shows "0 ms"
        // rather than disappearing.
        float busy = 0;
        for (const auto& s : f.connection.stats.unit_shares)
            if (s.unit == unit.unit) busy = s.busy_ms;
        row(ui, "bus_time", fmt::format("{:.0f} ms", busy), c.code_number, "last 10 s");
    }
    // A single error is enough to colour the whole row as a warning, whatever the number of good
    // reads.
    row(ui, "ok · fail", fmt::format("{} · {}", hvx_core::thousands::grouped(unit.reads), hvx_core::thousands::grouped(unit.errors)),
        unit.errors > 0 ? c.warn : c.code_number);
    ui.add_space(16);
}

}  // namespace mb_ui::bus
