// How a committed cell of the register-map grid changes its register: one rule per column, each
// with the sentence that explains a refusal. A refusal leaves the register exactly as it was, so a
// sentinel list with one bad piece changes nothing. Uniqueness of names and overlaps are not
// enforced here; the map checks report them.
#pragma once

#include <mb_core/map.hpp>
#include <mb_core/notation.hpp>

#include <hvx_core/result.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mb_ui::map_editor {

// "—": what a cell without a value shows, and reads back as empty.
inline constexpr std::string_view em_dash = "\u2014";

// The thirteen grid columns, in display order.
enum class Column : std::uint8_t {
    Address, Name, Label, Kind, Type, Order, Scale, Offset, Unit, Access, Min, Max, Sentinel
};
inline constexpr std::size_t column_count = 13;

// The option lists of the choice columns (ascii types come only from files and CSV imports).
inline constexpr std::array<std::string_view, 4> kind_options{"holding", "input", "coil", "discrete"};
inline constexpr std::array<std::string_view, 13> type_options{"bool",  "int16", "uint16", "int32",       "uint32",
                                                               "float32", "int64", "uint64", "float64",   "bits",
                                                               "enum",  "time_of_day", "bcd16"};
inline constexpr std::array<std::string_view, 4> order_options{"ABCD", "CDAB", "BADC", "DCBA"};
inline constexpr std::array<std::string_view, 2> access_options{"r", "rw"};
// The options of a choice column; empty for a text column.
std::span<const std::string_view> column_options(Column column);

// A finite number typed by a person: the typographic minus (U+2212) reads as "-", a leading "+" is
// allowed. "not a number: {}" or "not a finite number".
hvx_core::Result<double> parse_number(std::string_view text);

// Applies `text` (trimmed first) to the column's field of `reg`; on error `reg` is untouched.
hvx_core::Status commit_field(mb_core::Register& reg, Column column, std::string_view text, mb_core::Notation notation);

}  // namespace mb_ui::map_editor
