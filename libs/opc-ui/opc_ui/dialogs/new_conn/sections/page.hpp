// The connection dialog's section page: what concerns the whole dialog (the protocol row, the save
// error, the server-does-not-trust-us banner, the security advice), then the open section. It edits
// the dialog state in place; what it asks for is a `DialogAction` in the state, carried out by the
// dialog after the frame.
#pragma once

#include <opc_ui/dialogs/new_conn/dialog_state.hpp>
#include <opc_ui/dialogs/new_conn/sections/file_chooser.hpp>

#include <tessel_ui/rect.hpp>
#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace opc_ui::dialogs::new_conn::sections {

// What the dialog reads from the plug-in once per frame for its sections.
struct SectionInputs {
    std::vector<std::string> site_names;           // in the store's order
    std::uint8_t secret_backend = 255;             // 0 keychain, 1 encrypted file, 2 memory, 255 none
    std::optional<std::string> our_thumbprint;     // our certificate's SHA-1, hexadecimal
    FileOpener open_file;                          // the plug-in's file chooser ("Browse…")
};

// Draws the page into `area`; sets `close` when the dialog should close after this frame.
void show(tessel_ui::Ui& ui, tessel_ui::Rect area, NewConn& dialog, bool& close, const SectionInputs& inputs);

}  // namespace opc_ui::dialogs::new_conn::sections
