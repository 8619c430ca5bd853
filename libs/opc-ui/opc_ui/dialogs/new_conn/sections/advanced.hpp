// The Advanced section of the connection dialog: the session and transport settings, each typed as
// text in the unit its label names; validation checks them and the save turns them into numbers.
#pragma once

#include <opc_ui/dialogs/new_conn/dialog_state.hpp>

#include <tessel_ui/ui.hpp>

namespace opc_ui::dialogs::new_conn::sections {

// Four rows of two columns; an edited field's problems are dropped after all rows are drawn.
void advanced_section(tessel_ui::Ui& ui, NewConn& dialog);

}  // namespace opc_ui::dialogs::new_conn::sections
