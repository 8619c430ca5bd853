// The cells of the plug-in's CSV exports. A cell holding a comma, a double quote, CR or LF is
// quoted with its quotes doubled. A text a server supplied that starts with "=", "+", "-" or "@"
// gets a leading apostrophe first, so a spreadsheet shows it as text instead of running it as a
// formula. Numbers are written exactly: 64-bit integers never pass through a double.
#pragma once

#include <opc_core/value.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace opc_ui::csv {

// A cell of text from outside the program (names, units, string values): neutralised, then quoted.
std::string text_cell(std::string_view text);

// A cell the program made itself (a number, a timestamp): quoted when it must be, never changed.
std::string plain_cell(std::string_view text);

// The exact decimal text of an integer scalar; for Float and Double the shortest text of the
// double without an exponent; none for every other kind and for NaN and the infinities.
std::optional<std::string> number_text(const opc_core::Variant& scalar);

}  // namespace opc_ui::csv
