// Three small rows the OPC UA inspectors and panels are built of: a caption and a value under a
// hairline, a hint with an icon and some monospace words, and a notice with a status icon, a title
// and a detail. Each call allocates its place, paints and keeps nothing between frames.
#pragma once

#include <tessel_ui/colour.hpp>
#include <tessel_ui/text.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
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

}  // namespace opc_ui::views
