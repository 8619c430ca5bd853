// The go-to dialog's server chooser: a field showing the chosen server's name that opens, over
// itself, the list of every connected server, the chosen row over the field.
#pragma once

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <span>
#include <string>

namespace opc_ui::dialogs::ui {

// True when the user picked a row this frame (`selected` then holds it, possibly the same index).
// A `selected` past the labels shows an empty field and marks no row.
bool server_chooser(tessel_ui::Ui& ui, std::span<const std::string> labels, std::size_t& selected);

}  // namespace opc_ui::dialogs::ui
