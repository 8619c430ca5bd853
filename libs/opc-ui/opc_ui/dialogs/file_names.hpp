// The file names the Save dialogs propose for a subscription: the letters and digits of its name
// (any script), every run of other characters one "-", none at either end.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace opc_ui::dialogs {

// Only ASCII capitals lowered; "items" when nothing is left; then ".csv". "Überdruck / Ölstand"
// gives "Überdruck-Ölstand.csv".
std::string csv_file_name(std::string_view subscription_name);

// Every letter lowered; "watch-list" when nothing is left; then ".uawatch.yaml". "Überdruck /
// Ölstand" gives "überdruck-ölstand.uawatch.yaml".
std::string watch_file_name(std::string_view subscription_name);

// `base` and `extension` in `folder`; when something is there already, the first free name of
// base-2, base-3 ... with the extension. The desktop's chooser asked about the name the user typed,
// not about the one completed here, so a completed name never replaces a file.
std::filesystem::path completed_path(const std::filesystem::path& folder, const std::string& base,
                                     std::string_view extension);

}  // namespace opc_ui::dialogs
