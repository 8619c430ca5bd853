/*
 * Opens a file chooser for the key or certificate path and keeps its pending reply in the dialog,
 * together with the field it is for.
 */
#include <opc_ui/connection_dialog/sections/file_chooser.hpp>

#include <string>
#include <utility>

namespace opc_ui::connection_dialog::sections {

namespace {

namespace fs = std::filesystem;

const std::string& path_text(const Form& form, FormField field) {
    return field == FormField::KeyPath ? form.key_path : form.cert_path;
}

// Any field but `KeyPath` counts as the certificate path, so callers should pass only these two.
FormField other_path(FormField field) { return field == FormField::KeyPath ? FormField::CertPath : FormField::KeyPath; }

}  // namespace

halvex::FileRequest file_request(const Form& form, FormField field) {
    const bool key = field == FormField::KeyPath;
    std::optional<fs::path> folder = file_dialog::start_folder(path_text(form, field));
    // With no start folder from the field's own path, the other path's folder is tried; if that
    // fails too, the request names none.
    if (!folder) folder = file_dialog::start_folder(path_text(form, other_path(field)));
    return {.title = key ? "Choose the private key" : "Choose the user certificate",
            .file_name = std::nullopt,
            .start_folder = std::move(folder),
            .filter = key ? halvex::FileFilter{"All files", {}} : file_dialog::certificate_filter(),
            // Without a portal the path is typed into the form's own field.
            .prompt = false};
}

void browse_for_file(NewConn& dialog, const FileOpener& open, FormField field) {
    // One chooser at a time: returning here also keeps `file_target` on the field the pending
    // reply belongs to.
    if (dialog.file_reply) return;
    halvex::FileRequest request = file_request(dialog.form, field);
    dialog.file_reply = open ? open(std::move(request)) : file_dialog::spawn(file_dialog::Host{}, std::move(request));
    dialog.file_target = field;
}

}  // namespace opc_ui::connection_dialog::sections
