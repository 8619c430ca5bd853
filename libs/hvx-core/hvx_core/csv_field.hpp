// One field of a CSV line as every export and recording here writes it: as it stands unless it holds
// a comma, a double quote, a line feed or a carriage return; then in double quotes with each quote
// doubled. A bare carriage return is quoted too: spreadsheets end a row there.
#pragma once

#include <string>
#include <string_view>

namespace hvx_core {

void append_csv_field(std::string& out, std::string_view field);
std::string csv_field(std::string_view field);

}  // namespace hvx_core
