// The small rows the OPC UA inspectors and panels are built of: a caption and a value under a
// hairline, a hint with an icon and some monospace words, a notice with a status icon, a title and
// a detail; the icon-label row under the notice and the OPC UA callouts (an icon glyph, a short
// title and a longer detail after it, such as "The disk refused a write." and what the disk said),
// the container that places it in a rectangle and the tinted callout that arranges it by the width
// available; and one line of text at its natural size, as the panels' header texts are drawn.
// Each call allocates its place, paints and keeps nothing between frames.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/response.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace opc_ui::views {

// A full-width row 23 px high under a 1 px divider: the caption at 11 px in secondary text from
// 10 px, the value from 124 px, cut to one row with "…" 8 px before the right edge. The value's
// sections keep their own colours; a job without sections paints no value. Recorded as
// "captioned-rule".
void captioned_rule(tessel_ui::Ui& ui, std::string_view caption, tessel_ui::TextJob value,
                    const tessel_ui::theme::Colours& colours);

// One piece of a hint; `mono` pieces are set in "mono-medium".
struct HintSegment {
    std::string_view text;
    bool mono = false;
};

// An icon and a wrapping line of 11 px text inside margins of 12 px at the sides, 6 above and 4
// below: plain words muted, mono words in secondary text, all of it red when `warning`. Recorded
// as "hint-line".
void hint_line(tessel_ui::Ui& ui, std::string_view icon, std::span<const HintSegment> segments, bool warning,
               const tessel_ui::theme::Colours& colours);

// A notice: the kind's glyph (0 information, 1 warning, 2 error) in `icon_colour` in a 14 px cell,
// 8 px before the title (12 px "inter-medium", strong text) and the detail (12 px, secondary
// text, 4 px after a title), wrapped to the width left.
void notice_line(tessel_ui::Ui& ui, std::uint8_t kind, tessel_ui::Colour icon_colour, std::string_view title,
                 std::string_view detail, const tessel_ui::theme::Colours& colours);

// The inputs of one row, borrowed for the call.
struct IconLabelRow {
    std::uint8_t icon = 0;  // 0 information, 1 warning, 2 error
    tessel_ui::Colour icon_colour;
    std::string_view title;  // may be empty
    const tessel_ui::theme::Colours* palette = nullptr;
    std::string_view detail;
};

inline constexpr std::uint8_t icon_info = 0;
inline constexpr std::uint8_t icon_warning = 1;
inline constexpr std::uint8_t icon_error = 2;

// The glyph of an icon index (an index past the table draws the error glyph).
std::string_view icon_label_glyph(std::uint8_t icon);
// The title at 12 points in "inter-medium" and strong text, then the detail in secondary text 4
// points after it (right after the icon without a title), wrapped at `wrap_width`.
tessel_ui::TextJob icon_label_text(const IconLabelRow& row, float wrap_width);

// Draws the row at the ui's cursor, wrapping the texts to the width left when `wrap` is set, and
// gives the text label's response (id "icon-label-text").
tessel_ui::Response icon_label_row(const IconLabelRow& row, tessel_ui::Ui& ui, bool wrap);
// The row in a child area over `rect`; the parent's cursor does not move. Gives the rectangle the
// child used.
tessel_ui::Rect icon_label_row_at(tessel_ui::Ui& parent, const tessel_ui::Rect& rect, const IconLabelRow& row,
                                  std::optional<bool> wrap);

// The row in a frame filled with `fill`: inner margins 12 left, 8 right and 4 above and below, 20
// points narrower than the available width and at least 28 high. From `callout_wide_from` on the
// texts wrap inside it; below it they keep one line.
void callout(tessel_ui::Ui& ui, const IconLabelRow& row, tessel_ui::Colour fill);
// The fill of an error callout: the error colour mixed 9 % into the page background.
tessel_ui::Colour error_callout_fill(const tessel_ui::theme::Colours& colours);

// One line of text: allocates exactly the laid-out size (sensing hover only) and paints the text there; an empty
// text takes a zero-width area and paints nothing.
tessel_ui::Response painted_text(tessel_ui::Ui& ui, std::string_view text, tessel_ui::FontId font, tessel_ui::Colour colour);

}  // namespace opc_ui::views
