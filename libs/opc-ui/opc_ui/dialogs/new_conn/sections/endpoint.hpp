// The Endpoint section of the connection dialog: the server address, "Get endpoints", and one card
// per endpoint of the last answer; a picked card puts its policy and mode into the form.
#pragma once

#include <opc_ui/dialogs/new_conn/dialog_state.hpp>

#include <tessel_ui/ui.hpp>

namespace opc_ui::dialogs::new_conn::sections {

// Editing the address drops its problems and the security advice; the button, or Enter leaving the
// field, asks for endpoints unless a request is already waiting.
void endpoint_section(tessel_ui::Ui& ui, NewConn& dialog);

}  // namespace opc_ui::dialogs::new_conn::sections
