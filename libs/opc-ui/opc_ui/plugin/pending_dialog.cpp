#include <opc_ui/plugin/pending_dialog.hpp>

#include <fmt/format.h>

namespace opc_ui::plugin {

ConnectionDialog new_connection_dialog(std::optional<std::string> site) {
    using dialogs::new_conn::SecretState;
    ConnectionDialog dialog;
    dialog.form = dialogs::new_conn::Form::from_profile(Profile{}, SecretState::Absent, SecretState::Absent);
    dialog.form.name.clear();
    dialog.form.site = site ? std::move(*site) : std::string("Unsorted");
    dialog.form.editing.reset();
    return dialog;
}

std::string credentials_message(std::string_view connection_name) {
    return fmt::format("Enter the password for {}. It did not come with the imported file: passwords stay on the "
                       "computer that saved them.",
                       connection_name);
}

std::string home_file_path(std::string_view name, const std::optional<std::filesystem::path>& home) {
    return ((home ? *home : std::filesystem::path(".")) / name).string();
}

}  // namespace opc_ui::plugin
