// One field of a CSV line as every export and recording here writes it: as it stands unless it holds
// a comma, a double quote, a line feed or a carriage return; then in double quotes with each quote
// doubled. A bare carriage return is quoted too: spreadsheets end a row there.
#pragma once

#include <string>
#include <string_view>

namespace hvx_core {

void append_csv_field(std::string& out, std::string_view field);
std::string csv_field(std::string_view field);

// A field of outside text (a topic, a payload) in double quotes with each quote doubled; text a
// spreadsheet would take for a formula (it starts with "=", "+", "-" or "@") gets an apostrophe
// in front, so opening the file never runs it.
void append_quoted_text_field(std::string& out, std::string_view text);

}  // namespace hvx_core
