/*
 * Takes the text and tone from the items grid's own cell function and turns the tone into a
 * palette colour.
 */
#include <opc_ui/views/value_cell.hpp>

#include <opc_ui/items/grid_cells.hpp>

namespace opc_ui::views {

ValueCell value_cell(const items::ItemRow& item, const tessel_ui::theme::Colours& palette) {
    opc_ui::items::ItemCell cell = opc_ui::items::value_cell(item);
    return {std::move(cell.text), opc_ui::items::tone_colour(cell.tone, palette)};
}

}  // namespace opc_ui::views
