// The address-range probe of one unit, as its view reads it: the typed block size, the probe
// report that belongs to the tab, one row per answering range (or per silent table) with the
// addresses the unit's register map does not cover, and the registers "Add to map" appends for
// them. Pure: it sends, draws and writes nothing.
#pragma once

#include <mb_engine/model.hpp>
#include <mb_engine/scan_types.hpp>

#include <mb_core/map.hpp>
#include <mb_core/notation.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mb_ui::scan::ranges {

using mb_core::RegisterKind;
using mb_engine::scanner::RangeHit;

// Addresses probed in each table, counted from 0.
inline constexpr std::uint16_t probe_span = 200;

struct TableInfo {
    std::string_view name;          // "Holding registers"
    std::string_view short_prefix;  // of the names of added registers: "reg"
    std::string_view long_prefix;   // when the short name is taken: "holding"
    std::uint8_t function = 0;      // the read's function code
};
const TableInfo& table_info(RegisterKind table);

// The order of the tables in the findings table and in the strip.
inline constexpr std::array<RegisterKind, 4> display_order{RegisterKind::Holding, RegisterKind::Input,
                                                           RegisterKind::Coil, RegisterKind::Discrete};

// "FC03".
std::string function_text(RegisterKind table);
// The name of an exception code: "Illegal data address"; codes without a standard meaning (0, 7,
// 9, 12 and above) read "Non-standard exception".
std::string_view exception_name(std::uint8_t code);
// "exception 02 Illegal data address".
std::string exception_text(std::uint8_t code);

// The typed block size: a decimal number (one leading "+" allowed, blanks around it ignored) from
// 1 to 125; none otherwise.
std::optional<std::uint16_t> block_size(std::string_view text);
// The line beside the Probe button, with "?" for a block size that is not valid.
std::string hint_text(std::optional<std::uint16_t> block);

// Whether a register of `registers` covers `address` of `table`: a bit at exactly that address, or
// a register whose words reach over it.
bool covered(std::span<const mb_core::Register> registers, RegisterKind table, std::uint16_t address);
// Addresses first..last of `table` that no register of `map` covers; all of them without a map.
std::uint64_t missing_count(const mb_core::Map* map, RegisterKind table, std::uint16_t first, std::uint16_t last);

// The answering ranges of one table in report order; when there are none, the exception code of
// the table's first finding if that finding is an exception answer.
struct TableFindings {
    std::vector<RangeHit> ranges;
    std::optional<std::uint8_t> exception;
};
TableFindings findings_of_table(std::span<const RangeHit> findings, RegisterKind table);

// One row of the findings table: an answering range, or a table where nothing answered.
struct ProbeRow {
    enum class Kind : std::uint8_t { Range, Nothing };
    Kind kind = Kind::Range;
    RegisterKind table = RegisterKind::Holding;
    std::uint16_t first = 0;  // range rows
    std::uint16_t last = 0;
    std::optional<std::uint8_t> exception;  // nothing rows: the table's exception answer
    std::uint64_t missing = 0;              // range rows
    friend bool operator==(const ProbeRow&, const ProbeRow&) = default;
};
// The rows of every table in display order, counted against `map` (none: every address missing).
std::vector<ProbeRow> probe_rows(std::span<const RangeHit> findings, const mb_core::Map* map);

// "100–119" in the notation of the table, or "100" for a single address.
std::string range_text(std::uint16_t first, std::uint16_t last, RegisterKind table, mb_core::Notation notation);
// The map column's text: "in map", "100–119 not in map", "100–119 · 17 not in map"; a nothing row's
// exception, or nothing.
std::string map_text(const ProbeRow& row, mb_core::Notation notation);

// The engine's scan record when it is a probe of `unit` on connection `connection`; none when it
// belongs to another connection, another unit or a unit scan.
const mb_engine::model::ScanState* probe_report(const std::optional<mb_engine::model::ScanState>& scan,
                                                std::string_view connection, std::uint8_t unit);

// Appends a register for every address first..last of `table` that `map` does not cover yet, named
// "{short prefix}_{address}" (the long prefix when a register of any table has that name, with a
// numeric suffix should that be taken as well), then orders the registers by table and address.
// Returns how many it appended.
std::size_t add_missing(mb_core::Map& map, RegisterKind table, std::uint16_t first, std::uint16_t last);

// The header band: the unit picker, the block-size field, the Probe button and the hint share one
// row when they fit, else the field and the button move to rows of their own.
struct HeaderLayout {
    std::size_t rows = 1;
    float row_height = 46;
    std::size_t field_row = 0;
    std::size_t button_row = 0;
    bool hint = true;  // the hint line has a place (one row only)
};
HeaderLayout header_layout(float area_width, float button_width);

}  // namespace mb_ui::scan::ranges
