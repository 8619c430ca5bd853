/*
 * Allocates a caption row, then draws its text on one line, inset 8 points from the left and laid
 * out for the row's width less 16.
 */
#include <tessel_ui/widgets/caption.hpp>

#include <tessel_ui/widgets/one_line.hpp>

#include <algorithm>
#include <cmath>

namespace tessel_ui::widgets {

void caption(Ui& ui, std::string_view text) {
    constexpr float min_width = 210;
    constexpr float height = 25.95f;
    const float width = ui.sizing_pass() ? min_width : std::max(ui.available_width(), min_width);
    const Response r = ui.allocate({width, height}, Sense::Hover, text);
    if (!r.visible) return;
    const GalleyRef galley =
        one_line(ui.fonts(), text, FontId::proportional(11), ui.colours().text_muted, r.rect.width() - 16);
    // Centres the text one point below the row's middle (12.975), on a whole coordinate.
    const float top = std::round(r.rect.min.y + 13.975f - galley->size.y / 2);
    ui.painter().galley({r.rect.min.x + 8, top}, *galley, ui.colours().text_muted);
}

}  // namespace tessel_ui::widgets
