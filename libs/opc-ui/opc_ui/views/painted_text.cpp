/*
 * Measures a text, reserves exactly that size and paints it at the reserved corner; an empty text
 * is still allocated but not painted.
 */
#include <opc_ui/views/painted_text.hpp>

namespace opc_ui::views {

tessel_ui::Response painted_text(tessel_ui::Ui& ui, std::string_view text, tessel_ui::FontId font, tessel_ui::Colour colour) {
    const auto galley = ui.fonts().layout(tessel_ui::TextJob::simple(text, font, colour));
    const tessel_ui::Response r = ui.allocate(galley->size, tessel_ui::Sense::Hover);
    if (!text.empty()) ui.painter().galley(r.rect.min, *galley, colour);
    return r;
}

}  // namespace opc_ui::views
