/*
 * Paints the small building blocks of the views: a rule with caption and value, hint lines,
 * icon-and-text rows, and filled callouts. Most follow one pattern: lay out the text, derive the
 * height, allocate, then paint if visible. notice_line, icon_label_row_at and callout all end in
 * icon_label_row, which takes its text from icon_label_text and its symbol from icon_label_glyph.
 * callout measures the same text itself beforehand, so its width arithmetic has to stay in step
 * with that of icon_label_row.
 */
#include <opc_ui/views/rows.hpp>

#include <opc_ui/views/callout.hpp>

#include <tessel_ui/chrome/mix.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>

#include <algorithm>
#include <limits>

namespace opc_ui::views {
namespace {

using tessel_ui::FontFamily;
using tessel_ui::FontId;
using tessel_ui::TextFormat;

constexpr float rule_height = 23;
constexpr float caption_left = 10;
// A fixed column, so the values of rules below one another line up whatever the length of their
// captions.
constexpr float value_left = 124;
constexpr float value_right_gap = 8;
constexpr float caption_size = 11;

constexpr float hint_size = 11;
constexpr float hint_margin_x = 12;
constexpr float hint_margin_top = 6;
constexpr float hint_margin_bottom = 4;
const ImVec2 hint_icon_cell{12, 14};
constexpr float hint_icon_size = 12;
constexpr float hint_gap = 6;

// For a row 23 high and text 13 high the top lies 11.5 - 6.5 = 5 below the row's upper edge.
float centred_top(const tessel_ui::Rect& row, float height) { return row.centre().y - height / 2; }

}  // namespace

// The value is taken as a copy because its wrap settings are overwritten below to force a single
// line.
void captioned_rule(tessel_ui::Ui& ui, std::string_view caption, tessel_ui::TextJob value,
                    const tessel_ui::theme::Colours& colours) {
    const float width = ui.available_width();
    const tessel_ui::Response row = ui.allocate({width, rule_height}, tessel_ui::Sense::Hover, "captioned-rule");
    if (!row.visible) return;
    const tessel_ui::Painter p = ui.painter();
    // Half a point down, then onto the pixel centre nearest to it: the hairline stays one pixel thick.
    p.hline(row.rect.min.x, row.rect.max.x, row.rect.min.y + 0.5f, tessel_ui::Stroke{1, colours.divider});
    const auto caption_galley =
        ui.fonts().layout(tessel_ui::TextJob::simple(caption, FontId::proportional(caption_size), colours.text_secondary));
    p.galley({row.rect.min.x + caption_left, centred_top(row.rect, caption_galley->size.y)}, *caption_galley,
             colours.text_secondary);
    // Without a value the rule and its caption stand alone.
    if (value.sections.empty()) return;
    value.wrap.max_rows = 1;
    value.wrap.overflow_character = "\u2026";
    value.wrap.break_anywhere = true;
    // At a width of 400 the value gets 400 - 124 - 8 = 268 before it is cut with the ellipsis.
    value.wrap.max_width = std::max(0.0f, width - value_left - value_right_gap);
    const auto value_galley = ui.fonts().layout(value);
    p.galley({row.rect.min.x + value_left, centred_top(row.rect, value_galley->size.y)}, *value_galley, colours.text);
}

void hint_line(tessel_ui::Ui& ui, std::string_view icon, std::span<const HintSegment> segments, bool warning,
               const tessel_ui::theme::Colours& colours) {
    // A warning uses the same colour for plain and monospace segments, so only the font still sets
    // them apart.
    const tessel_ui::Colour plain = warning ? colours.bad : colours.text_muted;
    const tessel_ui::Colour mono = warning ? colours.bad : colours.text_secondary;
    tessel_ui::TextJob job;
    for (const HintSegment& s : segments)
        job.append(s.text, 0,
                   s.mono ? TextFormat::simple(FontId{hint_size, FontFamily::MonoMedium}, mono)
                          : TextFormat::simple(FontId::proportional(hint_size), plain));
    const float width = ui.available_width();
    // At a width of 300 the text wraps at 300 - 24 - 12 - 6 = 258. The row's height depends on
    // this, so layout comes before allocation; text of up to 14 gives 6 + 14 + 4 = 24.
    job.wrap.max_width = std::max(0.0f, width - 2 * hint_margin_x - hint_icon_cell.x - hint_gap);
    const auto galley = ui.fonts().layout(job);
    // An empty job still lays out one empty row: without segments only the icon cell counts.
    const float content_height = job.sections.empty() ? hint_icon_cell.y : std::max(hint_icon_cell.y, galley->size.y);
    const tessel_ui::Response row =
        ui.allocate({width, hint_margin_top + content_height + hint_margin_bottom}, tessel_ui::Sense::Hover, "hint-line");
    if (!row.visible) return;
    const tessel_ui::Painter p = ui.painter();
    const ImVec2 cell{row.rect.min.x + hint_margin_x, row.rect.min.y + hint_margin_top};
    p.glyph({cell.x + hint_icon_cell.x / 2, cell.y + hint_icon_cell.y / 2}, FontId{hint_icon_size, FontFamily::Icons}, icon, plain);
    if (!job.sections.empty()) p.galley({cell.x + hint_icon_cell.x + hint_gap, cell.y}, *galley, plain);
}

void notice_line(tessel_ui::Ui& ui, std::uint8_t kind, tessel_ui::Colour icon_colour, std::string_view title,
                 std::string_view detail, const tessel_ui::theme::Colours& colours) {
    // The row only points at the palette, which is enough because it is used up within this call.
    icon_label_row(IconLabelRow{kind, icon_colour, title, &colours, detail}, ui, true);
}

namespace {

using tessel_ui::Rect;
using tessel_ui::Ui;

constexpr float icon_box = 14;
constexpr float row_icon_gap = 8;
constexpr float row_title_gap = 4;
constexpr float icon_label_text_size = 12;
constexpr float interact_height = 24;

constexpr float callout_narrower = 20;
constexpr float callout_min_height = 28;
constexpr float margin_left = 12;
constexpr float margin_right = 8;
constexpr float margin_y = 4;
constexpr float callout_fill_share = 0.09f;

// Given as the wrap width, infinity keeps the text from ever reaching a line break for lack of
// room.
constexpr float no_wrap = std::numeric_limits<float>::infinity();

}  // namespace

// Kinds other than info and warning all get the crossed circle, including values no constant
// stands for.
std::string_view icon_label_glyph(std::uint8_t icon) {
    switch (icon) {
    case icon_info: return tessel_ui::icons::info;
    case icon_warning: return tessel_ui::icons::alert_triangle;
    default: return tessel_ui::icons::x_circle;
    }
}

// The palette pointer is dereferenced unchecked and must be set. The gap before the detail is
// added only after a title, so a detail on its own starts flush left.
tessel_ui::TextJob icon_label_text(const IconLabelRow& row, float wrap_width) {
    const tessel_ui::theme::Colours& c = *row.palette;
    tessel_ui::TextJob job;
    if (!row.title.empty())
        job.append(row.title, 0, tessel_ui::TextFormat::simple(FontId{icon_label_text_size, tessel_ui::FontFamily::InterMedium}, c.text));
    job.append(row.detail, row.title.empty() ? 0 : row_title_gap, tessel_ui::TextFormat::simple(FontId::proportional(icon_label_text_size), c.text_secondary));
    job.wrap.max_width = wrap_width;
    return job;
}

// The response returned is that of the text, not of the icon or the whole row.
tessel_ui::Response icon_label_row(const IconLabelRow& row, Ui& ui, bool wrap) {
    tessel_ui::Response label;
    ui.horizontal([&](Ui& line) {
        // Only the horizontal spacing is replaced; it makes the gap between the icon and the text.
        line.set_spacing({row_icon_gap, line.spacing().y});
        const tessel_ui::Response box = line.allocate({icon_box, icon_box}, tessel_ui::Sense::Hover);
        if (line.is_rect_visible(box.rect))
            line.painter().glyph(box.rect.centre(), FontId{icon_box, tessel_ui::FontFamily::Icons}, icon_label_glyph(row.icon),
                                 row.icon_colour);
        // The gap is taken off the remaining width so that wrapped text ends inside the line.
        // Without wrapping the text keeps its natural width, even past the ui's edge.
        const float width = wrap ? std::max(0.0f, line.available_width() - row_icon_gap) : no_wrap;
        const auto galley = line.fonts().layout(icon_label_text(row, width));
        label = line.allocate(galley->size, tessel_ui::Sense::Hover, "icon-label-text");
        if (line.is_rect_visible(label.rect)) line.painter().galley(label.rect.min, *galley, row.palette->text);
    });
    return label;
}

// Lays the row into a given rectangle and returns the area it really took, which can differ from
// that rectangle. An absent wrap means no wrapping.
Rect icon_label_row_at(Ui& parent, const Rect& rect, const IconLabelRow& row, std::optional<bool> wrap) {
    Rect used{rect.min, rect.min};
    parent.child(rect, [&](Ui& area) {
        icon_label_row(row, area, wrap.value_or(false));
        used = area.min_rect();
    });
    return used;
}

// From callout_wide_from upwards the text wraps; below that it stays on one line at its natural
// width.
void callout(Ui& ui, const IconLabelRow& row, tessel_ui::Colour fill) {
    const float available = ui.available_width();
    const bool wide = available >= callout_wide_from;
    const float outer_width = std::max(0.0f, available - callout_narrower);
    const float content_width = std::max(0.0f, outer_width - margin_left - margin_right);
    // The row is measured before the frame is painted, so the fill lies under it.
    const float text_width = wide ? std::max(0.0f, content_width - icon_box - 2 * row_icon_gap) : no_wrap;
    const auto galley = ui.fonts().layout(icon_label_text(row, text_width));
    // A wide callout with one line of text is 24 + 8 = 32 high. A narrow one with text 15 high
    // would need 23 and is raised to the minimum of 28.
    const float row_height = std::max({icon_box, galley->size.y, wide ? interact_height : 0.0f});
    const float height = std::max(callout_min_height, row_height + 2 * margin_y);
    const tessel_ui::Response frame = ui.allocate({outer_width, height}, tessel_ui::Sense::Hover, "callout");
    if (ui.is_rect_visible(frame.rect)) ui.painter().rect_filled(frame.rect, tessel_ui::Rounding(4), fill);
    const Rect content({frame.rect.min.x + margin_left, frame.rect.min.y + margin_y},
                       {frame.rect.max.x - margin_right, frame.rect.max.y - margin_y});
    if (wide) {
        // Shortened by one gap to agree with text_width above; a different width here could wrap
        // the text into more lines than the frame was measured for.
        icon_label_row_at(ui, Rect(content.min, {content.min.x + std::max(0.0f, content_width - row_icon_gap), content.max.y}), row, true);
    } else {
        icon_label_row_at(ui, content, row, std::nullopt);
    }
}

tessel_ui::Colour error_callout_fill(const tessel_ui::theme::Colours& colours) {
    // The base page background, not a panel colour a page may have changed.
    const tessel_ui::Colour base = colours.dark ? tessel_ui::Colour::rgb(0x1e1f22) : tessel_ui::Colour::rgb(0xffffff);
    return tessel_ui::chrome::mix(colours.bad, base, callout_fill_share);
}

tessel_ui::Response painted_text(tessel_ui::Ui& ui, std::string_view text, tessel_ui::FontId font, tessel_ui::Colour colour) {
    const auto galley = ui.fonts().layout(tessel_ui::TextJob::simple(text, font, colour));
    const tessel_ui::Response r = ui.allocate(galley->size, tessel_ui::Sense::Hover);
    // Only the painting depends on the text; the allocation happens for an empty one too, so the
    // caller gets a response in both cases.
    if (!text.empty()) ui.painter().galley(r.rect.min, *galley, colour);
    return r;
}

}  // namespace opc_ui::views
