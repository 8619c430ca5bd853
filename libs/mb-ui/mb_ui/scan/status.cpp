/*
 * Derives what the scan page displays from the engine's scan section and the connection profile,
 * without drawing. The page first asks unit_report for the report of its own connection and passes
 * the result, possibly null, to status_text, which relies on that check. toolbar_layout is pure
 * arithmetic: it takes measured widths and returns slots that the page's toolbar turns into
 * rectangles. Nothing here holds state, so each function can be called in each frame.
 */
#include <mb_ui/scan/status.hpp>

#include <mb_ui/bus/timing.hpp>
#include <mb_ui/scan/rows.hpp>
#include <mb_ui/views/widgets.hpp>

#include <hvx_core/host_port.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <variant>

namespace mb_ui::scan {

using mb_engine::scanner::UnitFinding;
using mb_engine::scanner::UnitScan;

const mb_engine::model::ScanState* unit_report(const std::optional<mb_engine::model::ScanState>& scan, std::string_view connection) {
    // The returned pointer refers into the caller's optional and is valid while that stays
    // unchanged.
    if (!scan || scan->owner != connection) return nullptr;
    return std::holds_alternative<UnitScan>(scan->settings.value) ? &*scan : nullptr;
}

bool scan_running(const std::optional<mb_engine::model::ScanState>& scan, std::string_view connection) {
    return scan && scan->owner == connection && scan->running;
}

std::string status_text(const mb_engine::model::ScanState* report, std::uint64_t now_us) {
    if (!report) return "Not run yet";
    // A report with other settings would make std::get throw, so callers pass what unit_report
    // returned.
    const auto& units = std::get<UnitScan>(report->settings.value);
    if (report->running) {
        // Progress counts from the first unit: with 1 to 247 and 11 done, unit 12 is shown. Once
        // all 247 are done but the scan still counts as running, 248 is held back to 247.
        const auto unit = std::min<std::uint32_t>(units.last, std::uint32_t{units.first} + report->progress);
        return fmt::format("Probing unit {} of {}\u2013{}", unit, units.first, units.last);
    }
    if (report->progress < report->total) return fmt::format("Stopped after {} of {}", report->progress, report->total);
    // The times are unsigned, so a clock reading before the start would wrap to a huge age; it
    // becomes 0 instead.
    return "Finished " + views::age_text(now_us > report->started_us ? now_us - report->started_us : 0);
}

std::size_t present_count(const mb_engine::model::ScanState& report) {
    const auto* units = std::get_if<UnitScan>(&report.settings.value);
    const bool exceptions = units && units->exception_counts;
    return std::size_t(std::ranges::count_if(report.units, [&](const UnitFinding& finding) {
        // Gateway misses are dropped first, since they are stored as exceptions and would
        // otherwise be counted when exceptions count.
        if (!answered(finding)) return false;
        return std::holds_alternative<UnitFinding::Value>(finding.answer) || exceptions;
    }));
}

bool per_socket_probes(const mb_engine::ConnectionProfile& profile) {
    const auto& t = profile.transport.value;
    if (std::holds_alternative<mb_engine::TcpTransport>(t)) return true;
    const auto* sim = std::get_if<mb_engine::SimulatorTransport>(&t);
    return sim && !sim->line;
}

std::string worst_case_note(std::string_view estimate) {
    constexpr std::string_view about = "\u2248 ";
    const auto at = estimate.find(about);
    if (at == std::string_view::npos) return "worst case \u2014";
    auto rest = estimate.substr(at + about.size());
    // A second "≈ " ends the part that is kept; without one, find returns npos and substr keeps
    // the rest. An estimate of "—" has no mark at all and took the return above.
    rest = rest.substr(0, rest.find(about));
    return fmt::format("worst case {}", rest);
}

std::string connection_description(const mb_engine::ConnectionProfile& profile,
                                   const std::optional<mb_ui::views::SerialAdapter>& adapter) {
    using bus::line_text;
    return std::visit(
        [&](const auto& t) -> std::string {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, mb_engine::RtuTransport>) {
                const std::string label = adapter && adapter->label ? *adapter->label : std::string();
                return fmt::format("{} \u00b7 {}", label, line_text(t.line));
            } else if constexpr (std::is_same_v<T, mb_engine::TcpTransport>) {
                return hvx_core::host_port(t.host, t.port);
            } else if constexpr (std::is_same_v<T, mb_engine::RtuOverTcpTransport>) {
                return fmt::format("{} \u00b7 {}", hvx_core::host_port(t.host, t.port), line_text(t.line));
            } else {
                const std::string endpoint = t.tcp_bind.empty() ? std::string("bench simulator") : t.tcp_bind;
                return t.line ? fmt::format("{} \u00b7 {}", endpoint, line_text(*t.line)) : endpoint;
            }
        },
        profile.transport.value);
}

ToolbarLayout toolbar_layout(const std::array<float, toolbar_items>& widths, float panel_width) {
    ToolbarLayout out;
    // The 24 is an inset of 12 on either side; the toolbar adds the left 12 back when it places a
    // slot.
    const float room = std::max(0.0f, panel_width - 24);
    out.content_width = room;
    std::size_t row = 0;
    float x = 0;
    for (std::size_t i = 0; i < toolbar_items; ++i) {
        // An item wider than the content is cut to it, so it fills a row of its own instead of
        // running past the edge.
        const float width = std::min(widths[i], room);
        const bool first_in_row = i == 0 || out.slots[i - 1].row != row;
        if (!first_in_row) {
            // With a panel of 600 the room is 576. Items of 92, 92, 104 and 214 end at 526; a
            // fifth of 256 would end at 790, so it opens row 1 at x 0.
            if (x + 8 + width > room) {
                ++row;
                x = 0;
            } else {
                x += 8;
            }
        }
        out.slots[i] = {row, x, width};
        x += width;
    }
    const std::size_t rows = row + 1;
    out.row_heights.assign(rows, rows == 1 ? 46.0f : 40.0f);
    // The limit of 256 is the switch's full width, below which its label wraps. The toolbar tests
    // the same number when it sizes the switch, so the two must change together.
    if (rows > 1 && room < 256) out.row_heights[out.slots[switch_item].row] = 54;
    return out;
}

}  // namespace mb_ui::scan
