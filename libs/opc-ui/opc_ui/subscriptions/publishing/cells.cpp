/*
 * Turns one publishing row into grid cells in two steps. cell_text picks the words and a tone
 * without touching the UI, and paint_cell maps the tone to a theme colour and draws. The warning
 * tone marks a revised value that differs from the request, and a non-zero overflow count.
 * Intervals are compared as the digits shown, so a cell does not warn about a difference the
 * reader cannot see.
 */
#include <opc_ui/subscriptions/publishing/cells.hpp>

#include <opc_ui/subscriptions/publishing/figures.hpp>
#include <opc_ui/views/texts.hpp>

#include <fmt/format.h>

#include <array>

namespace opc_ui::subscriptions::publishing {
namespace {

using tessel_ui::widgets::GridColumn;
namespace rich_grid = tessel_ui::widgets::rich_grid;

// The order must follow CellColumn, because paint_cell casts the column index to that enum. Each
// "rev" column stands right after the requested value it answers.
const std::array<GridColumn, cell_columns> columns{{
    {"h", std::nullopt, 34, true, false},
    {"item", std::nullopt, 130, false, true},
    {"sampling", "req", 100, true, false},
    {"rev", std::nullopt, 44, true, false},
    {"queue", "req", 84, true, false},
    {"rev", std::nullopt, 44, true, false},
    {"filter", std::nullopt, 108, false, false},
    {"values", "/min", 94, true, false},
    {"overflow", std::nullopt, 72, true, false},
}};

constexpr std::string_view not_known = "—";

CellText plain(std::string text, CellTone tone = CellTone::Text) { return {std::move(text), tone, {}, CellTone::Muted}; }

// A handle missing from the map and one mapped to null are treated alike: handle 7 reads "Item 7".
// An owner's name becomes the muted second part, with a leading space to part it from the item's
// name.
CellText item_cell(const PublishingRow& row, const CellInputs& in) {
    const auto found = in.items->find(row.client_handle);
    if (found == in.items->end() || !found->second) return plain(fmt::format("Item {}", row.client_handle));
    const items::ItemRow& item = *found->second;
    if (!item.owner) return plain(item.name);
    return {item.name, CellTone::Text, " " + *item.owner, CellTone::Muted};
}

// A negative request stands for the publishing interval: -1 at 500 ms publishing reads "500". A
// request of 0 stays "0".
std::string requested_sampling(const PublishingRow& row, const CellInputs& in) {
    return interval_digits(row.requested_sampling_ms < 0 ? in.publishing_ms : row.requested_sampling_ms);
}

// A revised interval of 0 or less is shown as the publishing interval. Asked 250 and given 250.3,
// both round to "250" and the tone stays normal; given 500, it warns.
CellText revised_sampling(const PublishingRow& row, const CellInputs& in) {
    if (row.revised_known == 0) return plain(std::string(not_known), CellTone::Muted);
    const std::string digits = interval_digits(row.revised_sampling_ms > 0 ? row.revised_sampling_ms : in.publishing_ms);
    return plain(digits, digits == requested_sampling(row, in) ? CellTone::Text : CellTone::Warn);
}

CellText revised_queue(const PublishingRow& row) {
    if (row.revised_known == 0) return plain(std::string(not_known), CellTone::Muted);
    return plain(std::to_string(row.revised_queue_size),
                 row.revised_queue_size == row.requested_queue_size ? CellTone::Text : CellTone::Warn);
}

// Text leaves the switch for the final return, so a value outside the enum also gets the normal
// text colour.
tessel_ui::Colour colour_of(CellTone tone, const tessel_ui::theme::Colours& c) {
    switch (tone) {
    case CellTone::Muted: return c.text_muted;
    case CellTone::Warn: return c.warn;
    case CellTone::Text: break;
    }
    return c.text;
}

}  // namespace

std::span<const GridColumn> grid_columns() { return columns; }

CellText cell_text(CellColumn column, const PublishingRow& row, std::size_t position, const CellInputs& in) {
    switch (column) {
    // An empty focus equals no position, so without a focused row the handles are all muted.
    case CellColumn::Handle:
        return plain(std::to_string(row.client_handle), in.focus == position ? CellTone::Text : CellTone::Muted);
    case CellColumn::Item: return item_cell(row, in);
    case CellColumn::Sampling: return plain(requested_sampling(row, in), CellTone::Muted);
    case CellColumn::SamplingRevised: return revised_sampling(row, in);
    case CellColumn::Queue: return plain(std::to_string(row.requested_queue_size), CellTone::Muted);
    case CellColumn::QueueRevised: return revised_queue(row);
    case CellColumn::Filter: return plain("StatusValue", CellTone::Muted);
    case CellColumn::Values:
        // The dash keeps "not known" apart from a known count of 0, which is drawn as a number.
        if (row.values_known != 1) return plain(std::string(not_known), CellTone::Muted);
        return plain(views::format_grouped(static_cast<double>(row.values_last_minute), 0), CellTone::Text);
    case CellColumn::Overflow:
        if (row.overflow_count == 0) return plain("0", CellTone::Muted);
        return plain(views::format_grouped(static_cast<double>(row.overflow_count), 0), CellTone::Warn);
    }
    // Reached only by a value outside the enum.
    return plain({});
}

void paint_cell(const rich_grid::CellContext& cell, tessel_ui::Fonts& fonts, const tessel_ui::theme::Colours& colours,
                const PublishingRow& row, const CellInputs& in) {
    // Keeps the cast below within CellColumn's values.
    if (cell.column >= cell_columns) return;
    const CellText text = cell_text(static_cast<CellColumn>(cell.column), row, cell.row, in);
    const tessel_ui::FontId font = tessel_ui::FontId::monospace(12.5f);
    if (text.second.empty()) {
        rich_grid::cell_text(cell, fonts, text.text, font, colour_of(text.tone, colours));
        return;
    }
    rich_grid::two_tone_cell(cell, fonts, text.text, colour_of(text.tone, colours), text.second,
                             colour_of(text.second_tone, colours), font);
}

}  // namespace opc_ui::subscriptions::publishing
