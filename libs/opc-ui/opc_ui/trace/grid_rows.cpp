/*
 * Turns one listed message into the text, colour and glyph of a single grid cell. A cell is looked
 * up by its position in the list, which yields a sequence number; the store then supplies the
 * message and its summary for that number. The small formatting functions do the work for the
 * time, service, duration and status columns, and missing data ends in an empty cell instead of an
 * error.
 */
#include <opc_ui/trace/grid_rows.hpp>

#include <opc_ui/trace/summary_fields.hpp>
#include <opc_ui/views/texts.hpp>
#include <opc_ui/views/view_texts.hpp>

#include <opc_core/codec/text/status.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <array>
#include <limits>

namespace opc_ui::trace {
namespace {

using tessel_ui::widgets::GridColumn;
using tessel_ui::widgets::grid::CellGlyph;
using tessel_ui::widgets::grid::GridCell;
namespace icons = tessel_ui::icons;

// Kept in the order of TraceColumn's enumerators; the last two values of an entry are right
// alignment and growing.
const std::array<GridColumn, 8> columns = {{
    {"time", std::nullopt, 114, false, false},
    {"", std::nullopt, 22, false, false},
    {"service", std::nullopt, 140, false, false},
    {"handle", std::nullopt, 62, true, false},
    {"summary", std::nullopt, 140, false, true},
    {"bytes", std::nullopt, 58, true, false},
    {"ms", std::nullopt, 44, true, false},
    {"status", std::nullopt, 156, false, false},
}};

GridCell text_cell(std::string text, tessel_ui::Colour colour) {
    GridCell cell;
    cell.text = std::move(text);
    cell.text_colour = colour;
    return cell;
}

// Three outcomes: every good code reads just "Good" in muted text with a coloured check, a bad one
// shows its status text in the error colour, and whatever is neither falls to the warning colour.
GridCell status_cell(std::uint32_t code, const tessel_ui::theme::Colours& c) {
    if (is_good(code)) {
        GridCell cell = text_cell("Good", c.text_muted);
        cell.leading = CellGlyph{std::string(icons::check_circle_2), c.good};
        return cell;
    }
    const bool bad = is_bad(code);
    GridCell cell = text_cell(opc_core::codec::text::status_code_text(code).str(), bad ? c.bad : c.warn);
    cell.leading = CellGlyph{std::string(bad ? icons::x_circle : icons::alert_triangle), cell.text_colour};
    return cell;
}

}  // namespace

std::span<const GridColumn> trace_columns() { return columns; }

std::int64_t unix_ms(const opc_engine::WallTime& wall) {
    // Tested on the seconds alone, before the nanoseconds are added, so a time shortly before the
    // epoch also gives 0.
    if (wall.seconds < 0) return 0;
    std::int64_t ms = 0;
    // Both steps are checked, since the product can fit and the sum still overflow. 1 s and
    // 234,567,890 ns give 1000 + 234 = 1234.
    if (__builtin_mul_overflow(wall.seconds, std::int64_t{1000}, &ms) ||
        __builtin_add_overflow(ms, std::int64_t{wall.nanos / 1'000'000}, &ms))
        return std::numeric_limits<std::int64_t>::max();
    return ms;
}

// The result views the caller's characters or a literal, so it must not outlive the name passed
// in. At most one suffix is cut: "ReadResponse" loses 8 characters and becomes "Read".
std::string_view service_stem(std::optional<std::string_view> service) {
    if (!service) return "Unknown";
    std::string_view name = *service;
    if (name.ends_with("Request")) name.remove_suffix(7);
    else if (name.ends_with("Response")) name.remove_suffix(8);
    return name;
}

// The limit is tested before rounding, which is why 9.96 still takes the one-decimal branch.
std::string duration_number(double ms) { return ms < 10 ? fmt::format("{:.1f}", ms) : fmt::format("{:.0f}", ms); }

GridCell cell_text(std::span<const std::uint64_t> list, TraceStore& store, const tessel_ui::theme::Colours& c,
                   std::size_t position, TraceColumn column) {
    if (position >= list.size()) return {};
    const std::uint64_t seq = list[position];
    const MessageSummary* summary = summary_of(store, seq);
    const TraceMessage* row = message_of(store, seq);
    // Entries are sequence numbers, not positions in the store, so a list can name a message the
    // store has since dropped.
    if (summary == nullptr || row == nullptr) return {};
    switch (column) {
        case TraceColumn::Time: return text_cell(views::format_clock_ms(unix_ms(row->wall)), c.text_muted);
        case TraceColumn::Direction:
            return is_response(*row) ? text_cell("←", c.good) : text_cell("→", c.link);
        case TraceColumn::Service: {
            GridCell cell = text_cell(std::string(service_stem(service_name(*row))), summary->keep_alive ? c.text_secondary : c.text);
            cell.suffix = is_response(*row) ? " Response" : " Request";
            cell.suffix_colour = c.text_muted;
            return cell;
        }
        case TraceColumn::Handle:
            return text_cell(summary->request_handle ? fmt::format("{}", *summary->request_handle) : std::string(), c.text_muted);
        case TraceColumn::Summary: return text_cell(summary->text, summary->keep_alive ? c.text_muted : c.text_secondary);
        case TraceColumn::Bytes:
            // The recorded wire size wins; the count of stored bytes only stands in when there is
            // none.
            return text_cell(views::format_grouped(static_cast<double>(row->wire_size.value_or(row->bytes.size())), 0), c.text_secondary);
        case TraceColumn::Ms:
            return text_cell(row->round_trip_ms ? duration_number(*row->round_trip_ms) : std::string(), c.text_secondary);
        case TraceColumn::Status: return summary->status ? status_cell(*summary->status, c) : GridCell{};
    }
    // Reached only by a value outside the enumerators, since every named column returns above.
    return {};
}

}  // namespace opc_ui::trace
