/*
 * Builds a dialog's starting form, its password prompt and an export's proposed path as plain
 * return values, keeping no state between calls.
 */
#include <opc_ui/plugin/pending_dialog.hpp>

#include <fmt/format.h>

namespace opc_ui::plugin {

ConnectionDialog new_connection_dialog(std::optional<std::string> site) {
    // `section`, `message` and `lookup` keep their defaults: `AsOpened`, no message, no lookup
    // running.
    ConnectionDialog dialog;
    dialog.form = dialogs::new_conn::Form::new_connection(std::move(site));
    return dialog;
}

std::string credentials_message(std::string_view connection_name) {
    return fmt::format("Enter the password for {}. It did not come with the imported file: passwords stay on the "
                       "computer that saved them.",
                       connection_name);
}

std::string home_file_path(std::string_view name, const std::optional<std::filesystem::path>& home) {
    // Without a home, "a.csv" gives "./a.csv"; an absolute `name` replaces the folder altogether.
    return ((home ? *home : std::filesystem::path(".")) / name).string();
}

}  // namespace opc_ui::plugin
