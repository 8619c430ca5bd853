#include <tessel_ui/widgets/one_line.hpp>

#include <algorithm>

namespace tessel_ui::widgets {

GalleyRef one_line(Fonts& fonts, std::string_view text, FontId font, Colour colour, float width) {
    TextJob job = TextJob::simple(text, font, colour, std::max(width, 0.0f));
    job.wrap.max_rows = 1;
    job.wrap.break_anywhere = true;
    job.wrap.overflow_character = "…";
    return fonts.layout(job);
}

}  // namespace tessel_ui::widgets
