/*
 * Opens the file chooser for the certificate or key path and works out the folder it starts in.
 * `browse_for_file` builds the request from the form and leaves the pending reply in the dialog,
 * together with the field it is meant for.
 */
#include <opc_ui/dialogs/new_conn/sections/file_chooser.hpp>

#include <hvx_core/unicode_text.hpp>

#include <string>
#include <system_error>
#include <utility>

namespace opc_ui::dialogs::new_conn::sections {

namespace {

namespace fs = std::filesystem;

// A status that cannot be read counts as no folder.
bool is_folder(const fs::path& path) {
    // The overload with an error code returns false on failure where the other one would throw.
    std::error_code error;
    return fs::is_directory(path, error);
}

const std::string& path_text(const Form& form, FormField field) {
    return field == FormField::KeyPath ? form.key_path : form.cert_path;
}

FormField other_path(FormField field) { return field == FormField::KeyPath ? FormField::CertPath : FormField::KeyPath; }

}  // namespace

// A path to a folder gives that folder, a path to a file its parent: "/certs/user.pem" gives
// "/certs". Only one level up is tried.
std::optional<fs::path> start_folder_of(std::string_view path_text) {
    const std::string_view trimmed = hvx_core::unicode::trim(path_text);
    if (trimmed.empty()) return std::nullopt;
    const fs::path path{std::string(trimmed)};
    if (is_folder(path)) return path;
    if (path.has_parent_path() && is_folder(path.parent_path())) return path.parent_path();
    return std::nullopt;
}

halvex::FileRequest file_request(const Form& form, FormField field) {
    const bool key = field == FormField::KeyPath;
    std::optional<fs::path> folder = start_folder_of(path_text(form, field));
    // With only the certificate path filled in, the key's chooser starts beside the certificate,
    // and the other way round.
    if (!folder) folder = start_folder_of(path_text(form, other_path(field)));
    return {.title = key ? "Choose the private key" : "Choose the user certificate",
            .file_name = std::nullopt,
            .start_folder = std::move(folder),
            .filter = key ? halvex::FileFilter{"All files", {}} : file_dialog::certificate_filter(),
            // Without a portal the path is typed into the form's own field.
            .prompt = false};
}

void browse_for_file(NewConn& dialog, const FileOpener& open, FormField field) {
    // One chooser at a time: a second request would replace the pending reply and its target
    // field.
    if (dialog.file_reply) return;
    halvex::FileRequest request = file_request(dialog.form, field);
    dialog.file_reply = open ? open(std::move(request)) : file_dialog::spawn(file_dialog::Host{}, std::move(request));
    dialog.file_target = field;
}

}  // namespace opc_ui::dialogs::new_conn::sections
