// The Safety section of the connection dialog: the guards that decide how the views treat writes,
// method calls and acknowledgements on this connection.
#pragma once

#include <opc_ui/profile.hpp>

#include <tessel_ui/ui.hpp>

namespace opc_ui::dialogs::new_conn::sections {

// Four switches. "Live plant" and "Read-only" exclude each other: switching one on switches the
// other off; a form that arrives with both on shows both until one is clicked.
void safety_section(tessel_ui::Ui& ui, Safety& safety);

}  // namespace opc_ui::dialogs::new_conn::sections
