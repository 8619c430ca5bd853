// Text at a fixed line height: every section's rows get the requested height and the caller moves
// the text down by the returned offset, so smaller glyphs sit centred in their lines.
#pragma once

#include <tessel_ui/fonts.hpp>
#include <tessel_ui/text.hpp>

#include <utility>

namespace tessel_ui::widgets {

// (laid-out text, vertical offset): offset = max((line height - tallest row of the sections'
// fonts) / 2, 0), rounded to a whole point.
std::pair<GalleyRef, float> layout_with_line_height(Fonts& fonts, TextJob job, float line_height);

}  // namespace tessel_ui::widgets
