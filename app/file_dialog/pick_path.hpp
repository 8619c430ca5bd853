// The file-chooser conversation with the desktop portal (org.freedesktop.portal.FileChooser on the
// D-Bus session bus): one OpenFile or SaveFile call, then the Response signal of the Request object
// the portal answers with.
#pragma once

#include "dialog_request.hpp"

#include <hvx_core/session_bus.hpp>

#include <stop_token>
#include <string_view>

namespace halvex::file_dialog {

// A dialog request as the runner hands it on: `save` is set for a save dialog.
struct PathRequest {
    DialogRequest dialog;
    bool save = false;
};

// Runs the dialog to its end and waits for the user, on the calling thread. A stop request closes
// the portal's dialog and ends the wait with "The file dialog was closed".
Answer pick_path(const PathRequest& request, std::stop_token stop = {},
                 const hvx_core::EnvLookup& env = hvx_core::process_env);

// The chooser the shell lends its plug-ins: pick_path without a stop.
FileChooser desktop_chooser();

// The local path of a "file://" URI as the portal gives it (percent-encoded, RFC 8089); an error for
// any other kind of address.
hvx_core::Result<std::filesystem::path> path_from_file_uri(std::string_view uri);

}  // namespace halvex::file_dialog
