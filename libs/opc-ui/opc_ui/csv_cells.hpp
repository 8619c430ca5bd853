// The cells of the plug-in's CSV exports, on the application's CSV field rules (hvx_core/csv_field):
// a text a server supplied is guarded against formulas, then quoted where the line needs it; a
// cell the program made is only quoted. Numbers are exact: 64-bit integers never pass a double.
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
