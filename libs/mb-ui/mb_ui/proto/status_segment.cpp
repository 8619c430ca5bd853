/*
 * Turns one connection's status into the pieces of the status bar. status_segments puts the
 * transport summary first, link_items adds the state of the link with the command behind it, and
 * target_items describes the unit in view or, failing that, the port or address. All of it is
 * computed from the arguments on each call, and the order of the pushes is the order of the
 * result.
 */
#include <mb_ui/proto/status_segment.hpp>

#include <mb_ui/plugin/utilities.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mb_ui::proto {
namespace {

namespace icons = tessel_ui::icons;
using halvex::StatusPlace;
using halvex::StatusSegment;
using halvex::Tone;

// The minimum width set on the secondary items: bus load, register count, reply time and adapter.
// The other items keep the default.
constexpr float narrow = 960;

// Without a `command` the item carries none, as with the "Connecting" text.
StatusSegment item(std::string text, StatusPlace place, std::string_view icon = {}, std::optional<std::string> command = std::nullopt) {
    StatusSegment s;
    s.text = std::move(text);
    s.place = place;
    s.icon = icon;
    s.command = std::move(command);
    return s;
}

bool is_simulator(const plugin::ConnectionStatus& c) {
    return std::holds_alternative<plugin::TransportSummary::Simulator>(c.transport.value);
}

// The first matching state wins, so the order of the tests matters: a connection marked both
// failed and connecting reads as failed, and a simulator reads "Stopped" only when it is not
// serving, failed, connecting or up.
void link_items(const plugin::ConnectionStatus& c, bool polling, std::vector<StatusSegment>& out) {
    if (c.serving) {
        // Commands that act on one connection end in its id. "polling" further down has none,
        // because that setting belongs to the whole plug-in.
        auto s = item("Serving \u00b7 RTU + TCP", StatusPlace::Left, {}, "sim-stop:" + c.id);
        s.tone = Tone::LitOther;
        out.push_back(std::move(s));
    } else if (c.failed) {
        out.push_back(item("Not connected \u00b7 first connect failed", StatusPlace::Left, icons::unplug));
    } else if (c.connecting) {
        out.push_back(item("Connecting", StatusPlace::Left, icons::plug));
    } else if (c.up) {
        if (polling) {
            // The division is done in floating point so that intervals under a second survive: 500
            // ms shows as 0.5s, where whole numbers would give 0.
            auto s = item(fmt::format("Polling \u00b7 {}s", double(c.interval_ms) / 1000.0), StatusPlace::Left, {}, "polling");
            s.tone = Tone::Lit;
            out.push_back(std::move(s));
        } else out.push_back(item("Paused", StatusPlace::Left, icons::pause, "polling"));
        // Tests whether a figure exists, not whether it is above zero, so an idle line still shows
        // "Bus 0% busy".
        if (c.bus_busy) {
            auto s = item(fmt::format("Bus {}% busy", *c.bus_busy), StatusPlace::Left, icons::activity, "bus:" + c.id);
            s.min_width = narrow;
            out.push_back(std::move(s));
        }
    } else if (is_simulator(c)) {
        out.push_back(item("Stopped", StatusPlace::Left, icons::play, "retry:" + c.id));
    } else {
        out.push_back(item("Not connected", StatusPlace::Left, icons::unplug));
    }
}

void target_items(const plugin::ConnectionStatus& c, const std::optional<proto::ViewTarget>& target, std::vector<StatusSegment>& out) {
    const auto* device = target ? std::get_if<proto::Device>(&*target) : nullptr;
    // No target, a target other than a device, and a unit the connection doesn't list all end up
    // at end() and fall through to the port or address below.
    const auto unit = device ? std::find_if(c.units.begin(), c.units.end(), [&](const auto& u) { return u.unit == device->unit; })
                             : c.units.end();
    if (unit != c.units.end()) {
        out.push_back(item(fmt::format("unit {} \u00b7 {}", unit->unit, unit->name), StatusPlace::Right));
        auto count = item(fmt::format("{} {}", unit->registers, unit->registers == 1 ? "register" : "registers"), StatusPlace::Right);
        count.min_width = narrow;
        out.push_back(std::move(count));
        // A simulator has no reply time to show. For a real device a missing latency and a latency
        // of 0 both read "no reply", while 12 reads "12 ms".
        std::string reply = is_simulator(c) ? std::string("served")
                            : unit->latency_ms && *unit->latency_ms > 0 ? fmt::format("{} ms", *unit->latency_ms)
                                                                         : std::string("no reply");
        auto time = item(std::move(reply), StatusPlace::Right);
        time.min_width = narrow;
        out.push_back(std::move(time));
        return;
    }
    if (const auto* rtu = std::get_if<plugin::TransportSummary::Rtu>(&c.transport.value)) {
        auto port = item(rtu->device, StatusPlace::Right);
        port.mono = true;
        out.push_back(std::move(port));
        if (!rtu->adapter.empty()) {
            auto adapter = item(rtu->adapter, StatusPlace::Right);
            adapter.min_width = narrow;
            out.push_back(std::move(adapter));
        }
        return;
    }
    // Every transport other than RTU repeats here, on the right, the summary that status_segments
    // puts in the Text place.
    out.push_back(item(plugin::transport_summary(c.transport), StatusPlace::Right));
}

}  // namespace

std::vector<StatusSegment> status_segments(const plugin::ConnectionStatus* connection, const std::optional<proto::ViewTarget>& target,
                                           bool polling) {
    std::vector<StatusSegment> out;
    if (!connection) return out;
    out.push_back(item(plugin::transport_summary(connection->transport), StatusPlace::Text));
    link_items(*connection, polling, out);
    target_items(*connection, target, out);
    // The status bar shows the guard's wording only for a live-plant connection.
    out.push_back(item("writes ask for the register name", StatusPlace::LiveLabel));
    return out;
}

}  // namespace mb_ui::proto
