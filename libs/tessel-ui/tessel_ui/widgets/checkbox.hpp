// The check box: a 14 x 14 box with a check mark and an optional label; the flag is the caller's.
#pragma once

#include <tessel_ui/font_id.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/response.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/ui.hpp>

#include <string_view>

namespace tessel_ui::widgets {

// Flips `checked` on a primary click or keyboard activation (when enabled) and marks the result
// changed. The label is laid out on one line in `font`, in `text_secondary` when `muted`.
Response checkbox(Ui& ui, bool& checked, std::string_view label, FontId font, float row_height, bool muted,
                  bool enabled);

// The box alone, centred on (cx, cy): filled `accent` with the check glyph when checked, else
// `field` with a `field_border` border.
void check_square(const Painter& painter, bool checked, const theme::Colours& colours, float cx, float cy);

}  // namespace tessel_ui::widgets
