// The "Browse…" of the certificate login's two path fields: it asks the desktop's file chooser for
// the user certificate or its private key and parks the answer's channel in the dialog state; the
// dialog takes the answer on a later frame and writes the path into the field it was asked for.
#pragma once

#include <opc_ui/connection_dialog/dialog_state.hpp>
#include <opc_ui/dialogs/file_dialogs.hpp>

#include <filesystem>
#include <functional>
#include <optional>

namespace opc_ui::connection_dialog::sections {

// Starts a chooser for a request and returns its answer's channel at once (the plug-in's file
// dialog service; a test's recorder).
using FileOpener = std::function<file_dialog::DialogHandle(halvex::FileRequest)>;

// The chooser's request for `field` (CertPath or KeyPath): its title, the filter of the field and
// the start folder found in the form's two path texts (`file_dialog::start_folder` of the field's,
// else of the other one).
halvex::FileRequest file_request(const Form& form, FormField field);

// Opens the chooser for `field` unless one is already open; then `file_target` is the field and
// `file_reply` the answer's channel. Without an opener the answer says there is no chooser.
void browse_for_file(NewConn& dialog, const FileOpener& open, FormField field);

}  // namespace opc_ui::connection_dialog::sections
