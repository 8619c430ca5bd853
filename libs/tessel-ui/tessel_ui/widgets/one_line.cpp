/*
 * Both functions build a TextJob and lay it out through Fonts; one hands the galley back, the
 * other also allocates and paints.
 */
#include <tessel_ui/widgets/one_line.hpp>

#include <tessel_ui/painter.hpp>

#include <algorithm>

namespace tessel_ui::widgets {

GalleyRef one_line(Fonts& fonts, std::string_view text, FontId font, Colour colour, float width) {
    TextJob job = TextJob::simple(text, font, colour, std::max(width, 0.0f));
    job.wrap.max_rows = 1;
    job.wrap.break_anywhere = true;
    job.wrap.overflow_character = "…";
    return fonts.layout(job);
}

Response paint_text(Ui& ui, std::string_view text, FontId font, Colour colour) {
    const auto galley = ui.fonts().layout(TextJob::simple(text, font, colour));
    const Response r = ui.allocate(galley->size, Sense::Hover);
    // The space is already allocated, so skipping the paint leaves the layout unchanged.
    if (r.visible && !galley->text.empty()) ui.painter().galley(r.rect.min, *galley, colour);
    return r;
}

}  // namespace tessel_ui::widgets
