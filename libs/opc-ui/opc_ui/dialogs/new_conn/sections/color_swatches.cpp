/*
 * Turns the palette texts into colours for the shared swatch widget and maps the clicked index
 * back to its palette text.
 */
#include <opc_ui/dialogs/new_conn/sections/color_swatches.hpp>

#include <opc_ui/dialogs/new_conn/form.hpp>

#include <tessel_ui/form/swatches.hpp>

#include <array>

namespace opc_ui::dialogs::new_conn::sections {

void color_swatches(tessel_ui::Ui& ui, std::string_view current, std::optional<std::string_view>& picked) {
    std::array<tessel_ui::Colour, palette.size()> colours;
    // Every palette text must parse as a hex colour, because the result is dereferenced here.
    for (std::size_t i = 0; i < palette.size(); ++i) colours[i] = *tessel_ui::form::hex_colour(palette[i]);
    const std::optional<std::size_t> clicked =
        tessel_ui::form::colour_swatches(ui, colours, tessel_ui::form::hex_colour(current), ui.colours().panel);
    if (clicked) picked = palette[*clicked];
}

}  // namespace opc_ui::dialogs::new_conn::sections
