/*
 * Draws the side panel for a history read: the selected point or gap, the request, the result and
 * a foot line. inspector_body runs from top to bottom and hands each caption and value to row or
 * captioned_rule. selected picks gap_rows or point_rows from the selection, and point_rows asks
 * historian_explanation what the low status bits mean. The functions keep no state of their own:
 * what is shown comes from the HistoryResult and the selection passed in.
 */
#include <opc_ui/history/view.hpp>

#include <opc_ui/history/table.hpp>
#include <opc_ui/views/rows.hpp>
#include <opc_ui/views/texts.hpp>

#include <opc_core/codec/text/status.hpp>
#include <opc_core/value.hpp>
#include <opc_core/codec/text/datetime_scale.hpp>

#include <tessel_ui/font_id.hpp>
#include <tessel_ui/widgets/one_line.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace opc_ui::history {
namespace {

using opc_core::codec::text::unix_ms_of_ticks;
namespace h = opc_ui::history;
namespace engine = opc_engine::engine;
using tessel_ui::Colour;
using tessel_ui::TextJob;
using tessel_ui::Ui;

constexpr std::string_view info_glyph = "\xee\x83\xb9";      // U+E0F9
constexpr std::string_view circle_x_glyph = "\xee\x82\x84";  // U+E084

tessel_ui::TextFormat mono(Colour colour) { return tessel_ui::TextFormat::simple(tessel_ui::FontId::monospace(12), colour); }

// Takes a plain caption and value in one colour. Rows that mix colours, such as the value with its
// unit, build a TextJob themselves and call captioned_rule directly.
void row(Ui& ui, std::string_view caption, std::string_view value, Colour colour, const tessel_ui::theme::Colours& c) {
    views::captioned_rule(ui, caption, TextJob::single(value, mono(colour)), c);
}

// Cuts a double interval down to whole milliseconds: 1500.9 gives 1500. The negated test also
// sends NaN to 0, and the cap at the largest 32-bit value keeps the cast defined for huge or
// infinite input.
std::uint32_t interval_whole_ms(double ms) {
    if (!(ms > 0)) return 0;
    return static_cast<std::uint32_t>(std::min(std::trunc(ms), 4'294'967'295.0));
}

// A status that is neither Bad nor Uncertain counts as good. This includes 0, which point_of
// stores when the server sent no status.
Colour severity_colour(std::uint32_t status, const tessel_ui::theme::Colours& c) {
    if (opc_core::is_bad(status)) return c.bad;
    if (opc_core::is_uncertain(status)) return c.warn;
    return c.good;
}

void hint(Ui& ui, std::string_view glyph, const std::vector<ExplainedPiece>& pieces, bool warning, const tessel_ui::theme::Colours& c) {
    std::vector<views::HintSegment> segments;
    for (const ExplainedPiece& p : pieces) segments.push_back({p.text, p.mono});
    views::hint_line(ui, glyph, segments, warning, c);
}

void gap_rows(Ui& ui, const h::HistoryBand& gap, const tessel_ui::theme::Colours& c) {
    row(ui, "From", views::format_date_time_ms(gap.start_ms), c.text, c);
    row(ui, "To", views::format_date_time_ms(gap.end_ms), c.text, c);
    // The length is end minus start in milliseconds, so a gap from 1000 to 4500 is passed to
    // format_span as 3500.
    row(ui, "Length", format_span(gap.end_ms - gap.start_ms), c.warn, c);
    hint(ui, info_glyph,
         {{gap.bad ? "The values here are Bad or empty. The line stops at the gap."
                   : "The server stored nothing for this stretch, and returned no Bad values for it. The line stops at the gap.",
           false}},
         false, c);
}

void point_rows(Ui& ui, const h::HistoryPoint& p, const h::HistoryResult& r, std::string_view unit, const tessel_ui::theme::Colours& c) {
    // In a processed read a point stands for an interval, so its time is captioned as the
    // interval's start.
    row(ui, processed(r) ? "Interval start" : "Time", views::format_date_time_ms(p.time_ms), c.text, c);
    TextJob value;
    value.append(sample_value_text(p, r.decimals, whole_values(r)), 0, mono(sample_value_colour(p, c)));
    // The unit follows numbers only. A text, a boolean or an empty value stands without it.
    if (p.numeric && !unit.empty()) value.append(fmt::format(" {}", unit), 0, mono(c.text_muted));
    views::captioned_rule(ui, "Value", std::move(value), c);
    TextJob status;
    status.append(opc_core::codec::text::status_code_text(p.status).view(), 0, mono(severity_colour(p.status, c)));
    status.append(fmt::format(" 0x{:08X}", p.status), 0, mono(c.text_muted));
    views::captioned_rule(ui, "StatusCode", std::move(status), c);
    // The two hints are independent: a Bad status that also carries historian bits shows the
    // explanation first and the Bad line after it.
    if (const auto explained = historian_explanation(p.status, r); !explained.empty()) hint(ui, info_glyph, explained, false, c);
    // Repeats the status name in mono, then its description. A code without a description leaves
    // the text after the colon empty.
    if (opc_core::is_bad(p.status))
        hint(ui, circle_x_glyph,
             {{opc_core::codec::text::status_code_text(p.status).str(), true},
              {": ", false},
              {std::string(opc_core::codec::text::status_description(p.status).value_or("")), false}},
             true, c);
}

void selected(Ui& ui, const std::optional<history::HistorySelection>& selection, const h::HistoryResult& r, std::string_view unit,
              const tessel_ui::theme::Colours& c) {
    using Kind = history::HistorySelection::Kind;
    // The index is checked against the bands because the selection is held apart from the result,
    // and nothing in its type ties it to this result's size.
    if (selection && selection->kind == Kind::Gap && selection->index < r.shape.bands.size())
        return gap_rows(ui, r.shape.bands[selection->index], c);
    if (selection && selection->kind == Kind::Point && selection->index < r.points.size())
        return point_rows(ui, r.points[selection->index], r, unit, c);
    // Reached without a selection, and also when the selected index lies past the end of the bands
    // or points.
    row(ui, "Value", "nothing read yet", c.text_muted, c);
}

void result_rows(Ui& ui, const h::HistoryResult& r, const tessel_ui::theme::Colours& c) {
    // No page has been applied while pages is 0, so page_status and elapsed_ms say nothing yet and
    // the row is left out.
    if (r.pages != 0) {
        TextJob result;
        result.append(opc_core::codec::text::status_code_text(r.page_status).view(), 0,
                      mono(opc_core::is_bad(r.page_status) ? c.bad : c.text));
        // The time is that of the latest page, not a sum: a third page answered in 12 ms reads "
        // 12 ms · page 3".
        const std::string elapsed = r.pages == 1 ? fmt::format(" {} ms", r.elapsed_ms)
                                                 : fmt::format(" {} ms · page {}", r.elapsed_ms, r.pages);
        result.append(elapsed, 0, mono(c.text_muted));
        views::captioned_rule(ui, "Result", std::move(result), c);
    }
    if (r.cursor) row(ui, "ContinuationPoint", fmt::format("{} bytes", r.cursor->continuation_point.size()), c.text, c);
}

}  // namespace

// The caller passes the same flag to successive calls. It starts false, so the first label gets no
// comma, and it tells the caller afterwards whether a closing full stop is due.
void push_explained(bool& pushed, std::string_view label, std::string_view explanation, std::vector<ExplainedPiece>& pieces) {
    if (pushed) pieces.push_back({", ", false});
    pieces.push_back({std::string(label), true});
    pieces.push_back({fmt::format(" ({})", explanation), false});
    pushed = true;
}

// Reads the three lowest status bits. A status ending in binary 110 gives "Interpolated (computed
// between two stored values), Partial (...)."; one ending in 000 gives an empty list, which
// point_rows takes as no hint at all.
std::vector<ExplainedPiece> historian_explanation(std::uint32_t status, const h::HistoryResult& r) {
    std::vector<ExplainedPiece> pieces;
    bool pushed = false;
    // The lowest two bits are one field and not two flags, so they are compared as a number. The
    // value 3 matches neither line and adds nothing.
    if ((status & 3u) == 1) push_explained(pushed, "Calculated", "an aggregate", pieces);
    if ((status & 3u) == 2) push_explained(pushed, "Interpolated", "computed between two stored values", pieces);
    // This bit stands by itself and can join either label above. Its wording names the interval
    // when the read was processed, since the length is known then.
    if ((status & 4u) != 0) {
        const auto* p = std::get_if<engine::ProcessedDetails>(&r.details);
        const std::string covers = p ? fmt::format("the interval has a gap, so it covers less than {}",
                                                   views::format_ms(interval_whole_ms(p->interval_ms)))
                                     : std::string("the value covers less than its whole period");
        push_explained(pushed, "Partial", covers, pieces);
    }
    if (pushed) pieces.push_back({".", false});
    return pieces;
}

// Builds the rows from the details stored with the result, not from the form, so later edits in
// the form do not change what is shown here.
std::vector<std::pair<std::string, std::string>> sent_request_rows(const h::HistoryResult& r) {
    std::vector<std::pair<std::string, std::string>> rows;
    const auto times = [&](opc_core::DateTime start, opc_core::DateTime end) {
        rows.emplace_back("StartTime", views::format_date_time(unix_ms_of_ticks(start.ticks)));
        rows.emplace_back("EndTime", views::format_date_time(unix_ms_of_ticks(end.ticks)));
    };
    if (const auto* p = std::get_if<engine::ProcessedDetails>(&r.details)) {
        const AggregateChoice& a = aggregate_choice(static_cast<std::uint8_t>(p->aggregate));
        rows.emplace_back("Details", "ReadProcessedDetails");
        times(p->start, p->end);
        // Rounds to whole milliseconds, while the Partial hint truncates: 1500.6 reads "1501 ms"
        // here and counts as 1500 there. NaN and infinity are shown as 0.
        rows.emplace_back("ProcessingInterval", fmt::format("{:.0f} ms", std::isfinite(p->interval_ms) ? p->interval_ms : 0.0));
        rows.emplace_back("AggregateType", fmt::format("{} (i={})", a.name, a.node_id));
        rows.emplace_back("Configuration", "UseServerCapabilitiesDefaults");
    } else {
        // Relies on details being either processed or raw. Another alternative would make std::get
        // throw.
        const auto& raw = std::get<engine::RawDetails>(r.details);
        rows.emplace_back("Details", "ReadRawModifiedDetails");
        times(raw.start, raw.end);
        rows.emplace_back("IsReadModified", "false");
        rows.emplace_back("NumValuesPerNode", fmt::format("{}", raw.max_values));
        rows.emplace_back("ReturnBounds", raw.return_bounds ? "true" : "false");
    }
    rows.emplace_back("TimestampsToReturn", "Source");
    return rows;
}

void inspector_body(Ui& ui, const std::optional<history::HistorySelection>& selection, const h::HistoryResult& r,
                    std::string_view unit, const tessel_ui::theme::Colours& c) {
    // Without item spacing the rows and section headers follow one another directly. The explicit
    // add_space calls supply the margins at top and bottom.
    ui.set_spacing({0, 0});
    ui.add_space(4);
    tessel_ui::widgets::section_header(ui, "Selected", std::nullopt, true);
    selected(ui, selection, r, unit, c);
    tessel_ui::widgets::section_header(ui, "Request", std::nullopt, false);
    for (const auto& [caption, value] : sent_request_rows(r)) row(ui, caption, value, c.text, c);
    // Has no header of its own, so the result and continuation point rows continue the Request
    // section.
    result_rows(ui, r, c);
    ui.add_space(16);
}

// Puts the clock note at the left and the caller's text at the right edge, by measuring both and
// filling the width between them.
void inspector_foot(Ui& ui, const tessel_ui::theme::Colours& c, std::string_view foot) {
    ui.horizontal([&](Ui& line) {
        line.set_spacing({12, 0});
        // Measured before anything is painted on the line, because the sum below subtracts the
        // note's width itself.
        const float available = line.available_width();
        const tessel_ui::Response said =
            tessel_ui::widgets::paint_text(line, "Times in UTC, the server's clock", tessel_ui::FontId::proportional(11), c.text_muted);
        // The infinite width keeps the text in one piece, so galley->size is its full width.
        const auto galley = tessel_ui::widgets::one_line(line.fonts(), foot, tessel_ui::FontId::monospace(11), c.text_muted,
                                                         std::numeric_limits<float>::infinity());
        // With 400 available, a note of 150 and a text of 100, the filler is 400 - 150 - 100 - 24
        // - 1 = 125. On a narrow panel the sum turns negative and is held at 0.
        const float space = std::max(0.0f, available - said.rect.width() - galley->size.x - 24 - 1);
        // Rounds to the nearest 1/32: 10.4 becomes 333/32 = 10.40625.
        line.add_space(std::round(space * 32) / 32);
        const tessel_ui::Response at = line.allocate(galley->size, tessel_ui::Sense::Hover, "history-foot");
        line.painter().galley(at.rect.min, *galley, c.text_muted);
    });
}

}  // namespace opc_ui::history
