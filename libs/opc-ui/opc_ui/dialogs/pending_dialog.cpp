/*
 * Small text and path helpers for the dialogs; the folder that home_folder finds is what
 * home_file_path expects as its second argument.
 */
#include <opc_ui/dialogs/pending_dialog.hpp>

#include <fmt/format.h>

namespace opc_ui::dialogs {

std::string credentials_message(std::string_view connection_name) {
    return fmt::format("Enter the password for {}. It did not come with the imported file: passwords stay on the "
                       "computer that saved them.",
                       connection_name);
}

std::optional<std::filesystem::path> home_folder(const hvx_core::EnvLookup& env) {
    std::optional<std::string> home = env("HOME");
    if (!home || home->empty()) return std::nullopt;
    return std::filesystem::path(std::move(*home));
}

std::string home_file_path(std::string_view name, const std::optional<std::filesystem::path>& home) {
    // The path operator lets an absolute `name` replace the folder, so pass a plain file name.
    return ((home ? *home : std::filesystem::path(".")) / name).string();
}

}  // namespace opc_ui::dialogs
