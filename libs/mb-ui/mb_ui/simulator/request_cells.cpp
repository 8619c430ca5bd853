/*
 * Formats the simulator's request log for display, one cell at a time. The caller first collects
 * the positions of the served records, then hands those positions and the log to the cell
 * function, which looks the record up and fills the one cell asked for. The positions are plain
 * indices, so they hold only for the log they were taken from, and the two have to be replaced
 * together.
 */
#include <mb_ui/simulator/request_cells.hpp>

#include <mb_ui/traffic/frame_texts.hpp>

#include <mb_core/frame.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

namespace mb_ui::simulator {
namespace {

namespace icons = tessel_ui::icons;
using tessel_ui::widgets::grid::CellGlyph;
using tessel_ui::widgets::grid::GridCell;

constexpr std::uint8_t mono = 0;
constexpr std::uint8_t proportional = 2;

// Each outcome other than Ok and Exception shares one icon and colour and differs in its text
// alone. The last branch reads o.text, so a new alternative without such a member stops the build
// here instead of showing an empty cell.
void outcome_cell(const mb_engine::FrameOutcome& outcome, const tessel_ui::theme::Colours& p, GridCell& cell) {
    cell.font = proportional;
    std::visit(
        [&](const auto& o) {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, mb_engine::FrameOutcome::Ok>) {
                cell.text = "ok";
                cell.leading = CellGlyph{std::string(icons::check_circle_2), p.good};
            } else if constexpr (std::is_same_v<T, mb_engine::FrameOutcome::Exception>) {
                cell.text = fmt::format("exception {:02}", o.code);
                cell.leading = CellGlyph{std::string(icons::alert_triangle), p.warn};
            } else {
                if constexpr (std::is_same_v<T, mb_engine::FrameOutcome::Timeout>) cell.text = "silence";
                else if constexpr (std::is_same_v<T, mb_engine::FrameOutcome::CrcMismatch>) cell.text = "bad CRC";
                else cell.text = o.text;
                cell.leading = CellGlyph{std::string(icons::x_circle), p.bad};
            }
        },
        outcome.value);
}

}  // namespace

void push_hex_bytes(std::string& out, std::span<const std::uint8_t> bytes) {
    traffic::fmt::hex_bytes(bytes, out);
}

SniffedRequest sniff_request(std::span<const std::uint8_t> r) {
    namespace frame = mb_core::frame;
    // The CRC test comes first because it is the stronger sign: random bytes pass a 16-bit check
    // about once in 65536 times.
    if (const auto rtu = frame::check_rtu(r)) return {true, rtu->unit};
    if (r.size() >= frame::mbap_min_frame)
        if (const auto tcp = frame::check_mbap(r)) return {false, tcp->unit};
    return {false, 0};
}

std::vector<std::size_t> served_rows(const std::deque<mb_engine::FrameRecord>& log) {
    std::vector<std::size_t> rows;
    // The test reads i before lowering it, so the unsigned index runs from size - 1 down to 0 and
    // an empty log gives no pass. With served records at 0, 2 and 3 the result is 3, 2, 0.
    for (std::size_t i = log.size(); i-- > 0;)
        if (log[i].purpose == mb_engine::purpose::served) rows.push_back(i);
    return rows;
}

void request_cell(const RequestCells& c, std::size_t row, std::size_t column, GridCell& cell) {
    // The test on c.rows[row] catches a position that lies past the end of the log.
    if (!c.log || !c.palette || row >= c.rows.size() || c.rows[row] >= c.log->size() || column >= request_columns)
        return;
    const auto& r = (*c.log)[c.rows[row]];
    const auto& p = *c.palette;
    cell.font = mono;
    switch (column) {
        case 0:
            cell.text = traffic::fmt::time_of_day(c.time_origin_us + std::int64_t(r.start_us));
            cell.text_colour = p.code_function;
            break;
        case 1:
            cell.text = fmt::format("{}", r.unit);
            cell.text_colour = p.code_number;
            break;
        case 2:
            cell.text = fmt::format("{:02}", r.fc);
            cell.text_colour = p.code_keyword;
            break;
        case 3: {
            const auto kind = sniff_request(r.request);
            using traffic::fmt::Layout;
            // A TCP unit of 0 is an ordinary address; only an RTU broadcast goes unanswered.
            traffic::fmt::request_summary(r.request, !(kind.rtu && kind.unit == 0),
                                                 kind.rtu ? Layout::Rtu : Layout::Mbap, c.notation, c.map, cell.text);
            cell.font = proportional;
            break;
        }
        case 4:
            push_hex_bytes(cell.text, r.request);
            cell.text_colour = p.text_secondary;
            break;
        case 5:
            if (r.response.empty()) {
                cell.text = "(no reply)";
                cell.font = proportional;
                cell.text_colour = p.text_muted;
            } else {
                push_hex_bytes(cell.text, r.response);
                cell.text_colour = p.text_secondary;
            }
            break;
        // The check at the top limits the column to 0 to 6, so this is column 6, the result.
        default: outcome_cell(r.outcome, p, cell); break;
    }
}

}  // namespace mb_ui::simulator
