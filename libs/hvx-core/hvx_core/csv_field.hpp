// One field of a CSV line as every export and recording here writes it: as it stands unless it holds
// a comma, a double quote, a line feed or a carriage return; then in double quotes with each quote
// doubled. A bare carriage return is quoted too: spreadsheets end a row there.
#pragma once

#include <string>
#include <string_view>

namespace hvx_core {

void append_csv_field(std::string& out, std::string_view field);
std::string csv_field(std::string_view field);

// Whether outside text (a topic, a payload, a name a device or a user gave) gets an apostrophe in
// front when written to CSV: a spreadsheet would take it for a formula (it starts with "=", "+", "-"
// or "@"), or it starts with an apostrophe that a reader could take for that guard (an apostrophe
// followed by another one or by formula text). The second case keeps the guard reversible.
bool needs_formula_guard(std::string_view text);

// A field of outside text in double quotes with each quote doubled, guarded as above, so opening
// the file never runs it.
void append_quoted_text_field(std::string& out, std::string_view text);

// A field of outside text written like `append_csv_field` (quoted only where the line needs it),
// guarded as above.
void append_text_field(std::string& out, std::string_view text);

// A value cell: a plain decimal number ("-12", "+3.5e2") cannot be a formula and is written as it
// stands, so that spreadsheets still read it as a number; any other text as `append_text_field`.
void append_value_field(std::string& out, std::string_view text);

// What a reader of our own files makes of a field that `append_text_field` or
// `append_quoted_text_field` or `append_value_field` wrote (after the CSV quoting is undone): the text without its guard.
std::string_view unguard_text_field(std::string_view field);

}  // namespace hvx_core
