/*
 * Lays out a text job with one line height for its sections and returns the downward shift that
 * centres the tallest font's row.
 */
#include <tessel_ui/widgets/layout_with_line_height.hpp>

#include <algorithm>
#include <cmath>

namespace tessel_ui::widgets {

std::pair<GalleyRef, float> layout_with_line_height(Fonts& fonts, TextJob job, float line_height) {
    float tallest = 0;
    for (TextSection& section : job.sections) {
        FontId font = section.format.font;
        if (section.format.italics) font.family = italic_of(font.family);
        tallest = std::max(tallest, fonts.metrics(font).row_height);
        section.format.line_height = line_height;
    }
    GalleyRef galley = fonts.layout(job);
    // Line height 20 with a tallest row of 15 gives 2.5, rounded to 3; a row taller than the line
    // gives 0.
    const float offset = std::round(std::max((line_height - tallest) / 2, 0.0f));
    return {std::move(galley), offset};
}

}  // namespace tessel_ui::widgets
