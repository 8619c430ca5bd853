// The model of a connection's ad-hoc address page: what the typed fields ask for, the rows that
// show a read's words in the common 16- and 32-bit readings, the register a write of the first
// address edits and the register added to the device's map. Pure: it sends and draws nothing.
#pragma once

#include <mb_engine/model.hpp>

#include <mb_ui/views/register_tables.hpp>

#include <mb_core/map.hpp>
#include <mb_core/notation.hpp>

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mb_ui::address {

// What the toolbar's fields parse to.
struct AddressTarget {
    std::uint16_t address = 0;  // protocol (0-based) form
    std::uint16_t quantity = 1;
    std::uint8_t unit = 1;
    mb_core::RegisterKind table = mb_core::RegisterKind::Holding;
    friend bool operator==(const AddressTarget&, const AddressTarget&) = default;
};

// The toolbar's "function" picker: its entries in order, and the table each reads.
inline constexpr std::array<mb_core::RegisterKind, 4> tables{mb_core::RegisterKind::Holding, mb_core::RegisterKind::Input,
                                                            mb_core::RegisterKind::Coil, mb_core::RegisterKind::Discrete};
inline constexpr std::array<std::string_view, 4> table_names{"FC03 holding registers", "FC04 input registers", "FC01 coils",
                                                            "FC02 discrete inputs"};
// The "every" picker of polling, and its intervals in milliseconds.
inline constexpr std::array<std::string_view, 5> interval_names{"250 ms", "500 ms", "1 s", "2 s", "5 s"};
inline constexpr std::array<std::uint32_t, 5> intervals_ms{250, 500, 1000, 2000, 5000};
inline constexpr std::array<std::string_view, 4> word_order_names{"ABCD", "CDAB", "BADC", "DCBA"};
inline constexpr std::array<std::string_view, 5> write_type_names{"uint16", "int16", "uint32", "int32", "float32"};

// The typed fields as a target, or the sentence that says why not: unit 1..255, the address in the
// notation, a quantity of 1..125 registers or 1..2000 bits that stays inside the table.
std::expected<AddressTarget, std::string> parse_target(std::string_view unit, std::string_view address,
                                                       std::string_view quantity, std::size_t table,
                                                       mb_core::Notation notation);

// word order index 0..3 (anything else ABCD); write type index 0..4 (anything above float32).
mb_core::WordOrder word_order_of(std::size_t index);
mb_core::ValueType write_type_of(std::size_t index);

// One number of a table cell.
using Number = std::variant<std::int64_t, std::uint64_t, double, std::uint16_t, std::string>;
// Integers in decimal, a float narrowed to 32 bits as its shortest decimal (exponent form outside
// 0.0001 ≤ |x| < 1e9), "NaN", "inf".
std::string cell_text(const Number& number);

using Row = std::vector<std::string>;
// One row per value of a done read: address, hex, uint16, int16 (registers) or address, bit, state.
std::vector<Row> value_rows(const mb_engine::model::RequestEntry& read, mb_core::Notation notation);
// For a done register read of n ≥ 2 values, n − 1 rows: addresses, uint32, int32, float32.
std::vector<Row> pair_rows(const mb_engine::model::RequestEntry& read, std::size_t word_order, mb_core::Notation notation);

// The register a write of the target's first address edits, and its words from the read shown
// when that read is of the same unit, table and start.
struct WriteTarget {
    mb_core::Register reg;
    std::vector<std::uint16_t> words;
};
WriteTarget write_register(const AddressTarget& target, std::size_t write_type, std::size_t word_order,
                           mb_core::Notation notation, const mb_engine::model::RequestEntry* read);

struct Added {
    std::string name;
};
struct AlreadyPresent {
    std::string name;
};
using AddResult = std::variant<Added, AlreadyPresent>;
// Adds a read-only register "reg_{address}" (made unique) at the target's address to `map`, after
// the last register of the same table below it (at the end without one); nothing when a register of
// that table already starts there.
AddResult add_to_map(mb_core::Map& map, const AddressTarget& target, std::size_t write_type, std::size_t word_order);

}  // namespace mb_ui::address
