/*
 * Decides which items stand on the chart and paints the inspector panel where the user changes
 * that. Rows are split into chartable and other ones, resolve_series settles the first choice, and
 * series_rows turns the chosen handles back into rows for drawing. The panel works from those row
 * lists and leaves ChartState alone: it returns a handle, which toggle_series can apply. The
 * choice is kept as handles rather than row pointers, so it does not depend on the snapshot the
 * rows came from.
 */
#include <opc_ui/views/chart/series_choice.hpp>

#include <opc_ui/views/frames.hpp>
#include <opc_ui/views/texts.hpp>

#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/widgets/chart.hpp>
#include <tessel_ui/widgets/checkbox.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace opc_ui::views::chart {
namespace {

const items::ItemRow* row_of(std::span<const items::ItemRow* const> rows, opc_engine::ItemHandle handle) {
    const auto found = std::ranges::find(rows, handle, &items::ItemRow::handle);
    return found == rows.end() ? nullptr : *found;
}

std::vector<opc_engine::ItemHandle> named_choice(std::span<const std::string> names,
                                                 std::span<const items::ItemRow* const> chartable) {
    std::vector<opc_engine::ItemHandle> chosen;
    for (const std::string& name : names) {
        if (chosen.size() == max_series) break;
        const auto found = std::ranges::find(chartable, name, &items::ItemRow::name);
        if (found != chartable.end()) chosen.push_back((*found)->handle);
    }
    return chosen;
}

// The first row, and the first later one whose unit is the same text, so the two share an axis.
std::vector<opc_engine::ItemHandle> default_choice(std::span<const items::ItemRow* const> chartable) {
    // Guards both front() and begin() + 1 below. With units "bar", "mm", "bar" the first and third
    // rows are chosen; two rows without a unit match as well, since their empty texts are equal.
    if (chartable.empty()) return {};
    const items::ItemRow& first = *chartable.front();
    std::vector<opc_engine::ItemHandle> chosen{first.handle};
    const auto twin = std::find_if(chartable.begin() + 1, chartable.end(),
                                   [&](const items::ItemRow* row) { return row->units == first.units; });
    if (twin != chartable.end()) chosen.push_back((*twin)->handle);
    return chosen;
}

}  // namespace

std::optional<double> numeric_scalar(const opc_core::Value& value) {
    const opc_core::Variant* scalar = value.scalar();
    return scalar ? opc_core::numeric_value(*scalar) : std::nullopt;
}

// Samples alone are enough, so an item keeps its line while its current value is not a number.
bool chartable(const items::ItemRow& row) {
    return !row.history.empty() || numeric_scalar(row.value).has_value();
}

SplitRows split_rows(std::span<const items::SnapshotItem> rows) {
    SplitRows out;
    // The lists borrow the row pointers from the snapshot items, so they may be used only as long
    // as those rows live.
    for (const items::SnapshotItem& item : rows) (chartable(*item) ? out.chartable : out.other).push_back(item.row.get());
    return out;
}

void resolve_series(ChartState& state, std::span<const items::ItemRow* const> chartable) {
    // The names are used up even when a choice already exists. An empty `chartable` also settles
    // the choice, as an empty list that later calls leave alone, so call this once there is
    // something to chart.
    const std::vector<std::string> names = std::exchange(state.pending, {});
    if (state.chosen) return;
    std::vector<opc_engine::ItemHandle> chosen = named_choice(names, chartable);
    state.chosen = chosen.empty() ? default_choice(chartable) : std::move(chosen);
}

RowRefs series_rows(const ChartState& state, std::span<const items::ItemRow* const> chartable) {
    RowRefs rows;
    if (!state.chosen) return rows;
    // The result follows the chosen list, not the subscription, so a line's position and colour do
    // not depend on where its item sits among the rows.
    for (const opc_engine::ItemHandle handle : *state.chosen)
        if (const items::ItemRow* row = row_of(chartable, handle)) rows.push_back(row);
    return rows;
}

void toggle_series(ChartState& state, opc_engine::ItemHandle handle, std::span<const items::ItemRow* const> chartable) {
    if (!state.chosen) {
        // No choice is settled yet: the toggled item becomes the only series, and names arriving
        // later no longer matter.
        state.chosen = std::vector{handle};
        return;
    }
    std::vector<opc_engine::ItemHandle>& chosen = *state.chosen;
    // The toggled handle is spared even without a row, so that the search below still finds it and
    // takes it off. With 1, 2, 3, 4 chosen and the row of 2 gone, toggling 5 first drops 2 and
    // then leaves 1, 3, 4, 5.
    std::erase_if(chosen, [&](opc_engine::ItemHandle h) { return h != handle && !row_of(chartable, h); });
    if (const auto at = std::ranges::find(chosen, handle); at != chosen.end()) {
        chosen.erase(at);
        return;
    }
    if (chosen.size() < max_series) chosen.push_back(handle);
}

std::string series_label(const items::ItemRow& row) { return row.owner ? *row.owner + " " + row.name : row.name; }

namespace {

using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;
namespace widgets = tessel_ui::widgets;

constexpr float side_inset = 12;
constexpr float check_row_height = 26;
constexpr float check_height = 20;
constexpr float other_row_height = 24;
constexpr float dot_radius = 4;

// Paints `text` so that it ends `side_inset` before the row's right edge, centred vertically.
void right_text(Ui& ui, const Rect& row, std::string_view text, tessel_ui::Colour colour) {
    const auto galley = ui.fonts().layout(TextJob::simple(text, FontId::proportional(12), colour));
    ui.painter().galley({row.max.x - side_inset - galley->size.x, std::round(row.centre().y - galley->size.y / 2)},
                        *galley, colour);
}

// Where a chartable row stands: on the chart at `position`, or not chosen.
struct RowChoice {
    bool chosen = false;
    std::size_t position = 0;
};

RowChoice choice_of(std::span<const items::ItemRow* const> chosen, opc_engine::ItemHandle handle) {
    const auto at = std::ranges::find(chosen, handle, &items::ItemRow::handle);
    if (at == chosen.end()) return {};
    return {true, static_cast<std::size_t>(at - chosen.begin())};
}

// One chartable row; true when its check box changed this frame.
bool check_row(Ui& ui, const items::ItemRow& row, RowChoice choice, bool room_left, const tessel_ui::theme::Colours& c) {
    // Ids follow the handle rather than the place in the list, so a check box keeps its widget
    // memory when rows before it come or go.
    const tessel_ui::IdScope scope(static_cast<int>(row.handle.value));
    const tessel_ui::Response place = ui.allocate({ui.available_width(), check_row_height}, tessel_ui::Sense::Hover);
    // A subscription may hold thousands of items: rows scrolled out of view only take their place.
    if (!place.visible) return false;
    const Rect area = place.rect;
    // Chosen rows stay enabled on a full chart, since clearing one is how the user makes room.
    const bool enabled = choice.chosen || room_left;
    bool checked = choice.chosen;
    bool changed = false;
    // A row from y 100 to 126 has its centre at 113, so the box starts at 103, with 3 left above
    // and below.
    const float top = std::round(area.centre().y - check_height / 2);
    ui.child(Rect({area.min.x + side_inset, top}, {area.max.x - side_inset, top + check_height}), [&](Ui& inner) {
        const tessel_ui::Response box =
            widgets::checkbox(inner, checked, series_label(row), FontId::proportional(13), check_height, false, enabled);
        changed = box.changed;
        // The number is spelled out in this text and has to change together with `max_series`.
        if (!enabled) tessel_ui::chrome::tooltip(box, "Four series at most: clear one first", tessel_ui::chrome::TooltipPlacement::below());
    });
    if (choice.chosen)
        ui.painter().circle_filled({area.max.x - side_inset, area.centre().y}, dot_radius,
                                   widgets::chart::series_colour(c, choice.position));
    else if (!row.units.empty())
        right_text(ui, area, row.units, c.text_muted);
    return changed;
}

void other_row(Ui& ui, const items::ItemRow& row, const tessel_ui::theme::Colours& c) {
    const tessel_ui::Response place = ui.allocate({ui.available_width(), other_row_height}, tessel_ui::Sense::Hover);
    if (!place.visible) return;
    const Rect area = place.rect;
    const auto label = ui.fonts().layout(TextJob::simple(series_label(row), FontId::proportional(13), c.text_secondary));
    ui.painter()
        .with_clip(area)
        .galley({area.min.x + side_inset, std::round(area.centre().y - label->size.y / 2)}, *label, c.text_secondary);
    right_text(ui, area, views::value_type_text(row.value), c.text_muted);
}

std::string not_charted_text(std::size_t count) {
    return fmt::format("{} {} Boolean, enumerations, text or arrays and are not charted.", count,
                       count == 1 ? "item is" : "items are");
}

void not_charted(Ui& ui, std::span<const items::ItemRow* const> other, const tessel_ui::theme::Colours& c) {
    ui.add_space(8);
    widgets::section_header(ui, "Not charted", "not numbers", false);
    for (const items::ItemRow* row : other) other_row(ui, *row, c);
    ui.add_space(4);
    inset(ui, {side_inset, side_inset, 4, 4}, [&](Ui& inner) {
        widgets::paragraph(inner, not_charted_text(other.size()), FontId::proportional(12), c.text_muted);
    });
}

}  // namespace

std::optional<opc_engine::ItemHandle> series_picker(Ui& ui, const PickerInput& in) {
    const tessel_ui::theme::Colours& c = *in.palette;
    std::optional<opc_engine::ItemHandle> toggled;
    ui.set_spacing({ui.spacing().x, 0});
    ui.add_space(4);
    // Counts the rows on the chart, not the handles in the state. With four handles chosen and one
    // row gone this sees three and leaves the boxes enabled, which agrees with toggle_series
    // dropping the lost handle before it adds another.
    const bool room_left = in.chosen.size() < max_series;
    for (const items::ItemRow* row : in.chartable)
        if (check_row(ui, *row, choice_of(in.chosen, row->handle), room_left, c)) toggled = row->handle;
    if (!in.other.empty()) not_charted(ui, in.other, c);
    ui.add_space(16);
    return toggled;
}

void series_picker_footer(Ui& ui, std::string_view note, const tessel_ui::theme::Colours& palette) {
    ui.set_spacing({ui.spacing().x, 12});
    // Laid out before allocating, because the height to ask for is known only once the text is
    // wrapped to the panel's width.
    const auto galley =
        ui.fonts().layout(TextJob::simple(note, FontId::proportional(11), palette.text_muted, ui.available_width()));
    const Rect area = ui.allocate({ui.available_width(), galley->size.y}, tessel_ui::Sense::Hover, "series-note").rect;
    ui.painter().galley(area.min, *galley, palette.text_muted);
}

}  // namespace opc_ui::views::chart
