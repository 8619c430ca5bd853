// The text and colour in which a monitored item's current value is shown outside the items grid
// (the watch-list page), the same as the grid's value column says it.
#pragma once

#include <opc_ui/items/item_rows.hpp>

#include <tessel_ui/theme.hpp>

#include <string>

namespace opc_ui::views {

struct ValueCell {
    std::string text;
    tessel_ui::Colour colour;
};

// The kept value text, else the value's text. Bad is in the error colour and Uncertain in the
// warning colour whatever the value; a Good value by its type: Boolean and named numbers as
// literals, strings and numbers in their code colours, anything else muted.
ValueCell value_cell(const items::ItemRow& item, const tessel_ui::theme::Colours& palette);

}  // namespace opc_ui::views
