/*
 * Lays out one line of text, allocates a box from its width and font size, and paints it centred
 * in height.
 */
#include <tessel_ui/form/line_text.hpp>

#include <tessel_ui/painter.hpp>

#include <cmath>

namespace tessel_ui::form {

Response line_text(Ui& ui, std::string_view text, FontId font, Colour colour) {
    const GalleyRef galley = ui.fonts().layout(TextJob::simple(text, font, colour));
    // The height follows the font size and not the galley, so rows stay equal whatever the text:
    // 12 points give 17.4.
    const Response box = ui.allocate({galley->size.x, 1.45f * font.size}, Sense::Hover);
    if (!text.empty() && box.visible)
        ui.painter().galley({box.rect.min.x, std::round(box.rect.centre().y - galley->size.y / 2)}, *galley, colour);
    return box;
}

}  // namespace tessel_ui::form
