// Cell rules of the register-map CSV (one register per row under the header
// "address,name,label,kind,type,order,scale,offset,unit,writable,min,max,sentinel"): how a cell is
// quoted on export, how the table, word order, scale, number and sentinel cells read on import,
// and the texts of their errors. Splitting a file into rows and cells is the importer's part.
// The type cell reads through `ValueType::parse`; its error text is `value_type_error`.
#pragma once

#include <mb_core/map.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mb_core {

// A cell that cannot be read, with where it is.
struct CsvRowError {
    std::string message;
    std::string column;    // the column's header name, e.g. "address"
    std::size_t line = 0;  // the line the row starts on

    friend bool operator==(const CsvRowError&, const CsvRowError&) = default;
};

// One data row as the importer split it.
struct CsvRow {
    std::span<const std::string> header;  // column names by position ("address", "min", ...)
    std::span<const std::string> cells;   // this row's cells by position; may be shorter than the header
    std::size_t line = 0;
    bool semicolon = false;  // the file separates cells with ";", so numbers may use a decimal comma
};

// Appends `text` as one cell: between double quotes, inner quotes doubled, when it holds a line
// break, a quote, "," or ";" or starts or ends with a blank; otherwise as it is.
void csv_write_cell(std::string_view text, std::string& out);

// The error of a row whose "address" cell is not an address: the trimmed cell (empty when the row
// has none) in the text "\"{}\" is not an address 0..=65535".
CsvRowError csv_column(const CsvRow& row);

// "coil"/"co", "discrete"/"discrete_input"/"di", "input"/"input_register"/"ir",
// "holding"/"holding_register"/"hr" in any case; empty is holding.
std::expected<RegisterKind, std::string> parse_kind_cell(std::string_view text);

// "ABCD", "CDAB", "BADC", "DCBA" in any case; empty is ABCD.
std::expected<WordOrder, std::string> parse_order_cell(std::string_view text);

// "×0.1", "*0.1", "x0.1", "mul: 0.1", "0.1" multiply; "÷10", "/10", "div:10", "div 10" divide;
// empty is ×1. The number must be finite and not 0.
std::expected<Scale, std::string> parse_scale_cell(std::string_view text);

// The number in column `column` of the row; none when the row has no such cell or it is empty.
// In a semicolon file a decimal comma reads as a point. "inf", "-inf" and "NaN" read back what the
// export writes for such values.
std::expected<std::optional<double>, CsvRowError> number_cell(const CsvRow& row, std::string_view column);

// The integers of a sentinel cell, separated by ";", blanks or "|"; the first item that is not a
// signed 64-bit integer gives the error.
std::expected<std::vector<std::int64_t>, CsvRowError> sentinel_items(std::string_view cell, std::size_t line);

}  // namespace mb_core
