// The General section of the connection dialog: the connection's name, its site and its colour.
#pragma once

#include <opc_ui/dialogs/new_conn/dialog_state.hpp>
#include <opc_ui/dialogs/new_conn/sections/page.hpp>

#include <tessel_ui/ui.hpp>

#include <span>
#include <string>

namespace opc_ui::dialogs::new_conn::sections {

// Name (focused once for a new connection) and site side by side, then the colour swatches. An edit
// of the name drops the name's problems.
void general_section(tessel_ui::Ui& ui, NewConn& dialog, const SectionInputs& inputs);

// A free text field on `site` whose drop-down glyph opens the list of the known sites; a row picked
// replaces the text. A new name may always be typed.
void site_field(tessel_ui::Ui& ui, std::string& site, std::span<const std::string> site_names);

}  // namespace opc_ui::dialogs::new_conn::sections
