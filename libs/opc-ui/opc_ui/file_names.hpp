// The file names the Save dialogs propose for a subscription: the letters and digits of its name
// (any script), every run of other characters one "-", none at either end.
#pragma once

#include <string>
#include <string_view>

namespace opc_ui {

// Only ASCII capitals lowered; "items" when nothing is left; then ".csv". "Überdruck / Ölstand"
// gives "Überdruck-Ölstand.csv".
std::string csv_file_name(std::string_view subscription_name);

// Every letter lowered; "watch-list" when nothing is left; then ".uawatch.yaml". "Überdruck /
// Ölstand" gives "überdruck-ölstand.uawatch.yaml".
std::string watch_file_name(std::string_view subscription_name);

}  // namespace opc_ui
