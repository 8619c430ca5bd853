/*
 * Draws the counted header row of a pane. count_header claims the row, then places the title from
 * the left, the subtitle after it and the optional button at the right edge. text_at passes the
 * next free x along, and the button's width is taken off the subtitle's row beforehand so that the
 * two cannot overlap.
 */
#include <opc_ui/node_page/count_header.hpp>

#include <opc_core/codec/text/number.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/button.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::node_page {
namespace {

constexpr float count_row_height = 32;
constexpr float left_inset = 12;
constexpr float right_inset = 10;
// Kept free for the hairline; text and button centre in the height above it.
constexpr float bottom_inset = 1;
constexpr float gap = 12;
constexpr float count_gap = 4;
constexpr float count_text_size = 12;

// Two formats in one job, so the count and the title are laid out and shortened as one line. The 4
// px lead sits before the title only.
tessel_ui::TextJob count_title(std::uint64_t count, std::string_view title, const tessel_ui::theme::Colours& c) {
    tessel_ui::TextJob job;
    job.append(fmt::format("{}", count), 0,
               tessel_ui::TextFormat::simple({count_text_size, tessel_ui::FontFamily::InterSemibold}, c.text));
    job.append(title, count_gap, tessel_ui::TextFormat::simple(tessel_ui::FontId::proportional(count_text_size), c.text_secondary));
    job.wrap.max_rows = 1;
    return job;
}

// Draws the text from `x`, centred in the row above its bottom inset; gives where the next item
// may start.
float text_at(tessel_ui::Ui& ui, const tessel_ui::Rect& row, float x, tessel_ui::TextJob job) {
    job.wrap.max_rows = 1;
    // Never negative, even when `x` already lies past the right inset in a very narrow pane.
    job.wrap.max_width = std::max(0.f, row.max.x - right_inset - x);
    // A 15 px high text in the 32 px row starts at (32 - 1 - 15) / 2 = 8 px from the top.
    const auto galley = ui.fonts().layout(job);
    const float y = row.min.y + (row.height() - bottom_inset - galley->size.y) / 2;
    ui.painter().galley({x, y}, *galley, ui.colours().text);
    return x + galley->size.x + gap;
}

void action_button(tessel_ui::Ui& ui, const tessel_ui::Rect& row, const CountAction& action) {
    const tessel_ui::widgets::ButtonSpec spec{.icon = tessel_ui::icons::refresh_cw,
                                              .label = action.label,
                                              .kind = tessel_ui::widgets::ButtonKind::Quiet,
                                              .small = true};
    const auto layout = tessel_ui::widgets::button_layout(ui, spec);
    const float top = row.min.y + (row.height() - bottom_inset - layout.height) / 2;
    // Anchored by its right edge, so a longer label grows to the left.
    const tessel_ui::Rect area({row.max.x - right_inset - layout.width, top}, {row.max.x - right_inset, top + layout.height});
    ui.child(area, ui.make_id("count-header-action"), [&](tessel_ui::Ui& inner) {
        // The flag is only ever set, not cleared, so the caller resets it before each frame. A
        // null pointer means nobody listens.
        if (tessel_ui::widgets::button(inner, spec).clicked && action.clicked) *action.clicked = true;
    });
}

}  // namespace

// The separator belongs to the duration text, so no stray dot remains when there is no duration.
std::string read_subtitle(std::uint64_t read_value_ids, std::optional<double> duration_ms) {
    const std::string duration =
        duration_ms ? fmt::format(" \u00b7 {} ms", opc_core::codec::text::format_double_plain(*duration_ms)) : "";
    return fmt::format("one Read, {} ReadValueIds{}", read_value_ids, duration);
}

void count_header(tessel_ui::Ui& ui, std::uint64_t count, std::string_view title, std::string_view subtitle,
                  std::optional<CountAction> action) {
    const tessel_ui::Response r = ui.allocate({ui.available_width(), count_row_height}, tessel_ui::Sense::Hover, "count-header");
    // The row has been allocated by now, so skipping the drawing does not shift what follows.
    if (!r.visible) return;
    const auto& c = ui.colours();
    const tessel_ui::Rect row = r.rect;
    // On the pixel row just above the bottom edge, so the hairline stays one pixel sharp.
    const tessel_ui::Painter painter = ui.painter();
    painter.hline(row.min.x, row.max.x, painter.round_to_pixel_centre(row.max.y - 0.5f), tessel_ui::Stroke{1, c.border});
    const float x = text_at(ui, row, row.min.x + left_inset, count_title(count, title, c));
    tessel_ui::TextJob sub =
        tessel_ui::TextJob::single(subtitle, tessel_ui::TextFormat::simple(tessel_ui::FontId::proportional(count_text_size), c.text_secondary));
    tessel_ui::Rect text_row = row;
    if (action) {
        // This spec must match the one in action_button, or the reserved width is wrong. A 90 px
        // button takes 102 px off the row; after the right inset the text ends 112 px from the
        // edge and the button starts at 100 px, which leaves the 12 px gap.
        const float w = tessel_ui::widgets::button_width(ui, {.icon = tessel_ui::icons::refresh_cw, .label = action->label,
                                                              .kind = tessel_ui::widgets::ButtonKind::Quiet, .small = true});
        text_row.max.x -= w + gap;
    }
    text_at(ui, text_row, x, std::move(sub));
    if (action) action_button(ui, row, *action);
}

}  // namespace opc_ui::node_page
