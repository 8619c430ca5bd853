#include <opc_ui/views/value_cell.hpp>

#include <opc_ui/views/items/grid_cells.hpp>

namespace opc_ui {

ValueCell value_cell(const live::ItemRow& item, const tessel_ui::theme::Colours& palette) {
    views::items::ItemCell cell = views::items::value_cell(item);
    return {std::move(cell.text), views::items::tone_colour(cell.tone, palette)};
}

}  // namespace opc_ui
