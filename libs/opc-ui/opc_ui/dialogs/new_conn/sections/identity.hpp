// The Identity section of the connection dialog: how the session logs in (anonymous, user name and
// password, or a user certificate with its key), which identities the picked endpoint offers, how
// a password would travel, and where a typed secret is kept.
#pragma once

#include <opc_ui/dialogs/new_conn/dialog_state.hpp>
#include <opc_ui/dialogs/new_conn/sections/page.hpp>

#include <tessel_ui/ui.hpp>

namespace opc_ui::dialogs::new_conn::sections {

// Picking another identity clears the last outcome; an edit drops its field's problems; "Browse…"
// opens the file chooser through `inputs.open_file`.
void identity_section(tessel_ui::Ui& ui, NewConn& dialog, const SectionInputs& inputs);

}  // namespace opc_ui::dialogs::new_conn::sections
