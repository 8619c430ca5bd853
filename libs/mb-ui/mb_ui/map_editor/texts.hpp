// The texts of a register the map page shows in more than one place: its address (a range for a
// register of several words), its one-line description, its grid cells and its detail rows.
#pragma once

#include <mb_ui/map_editor/commit_rules.hpp>

#include <mb_engine/profile.hpp>

#include <mb_core/map.hpp>
#include <mb_core/notation.hpp>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mb_ui::map_editor {

// Appends the address in `notation`; an input or holding register of two or more words that ends
// within the table gets "–" and its last word's address too (40001–40002).
void register_address_text(const mb_core::Register& reg, mb_core::Notation notation, std::string& out);
std::string register_address_text(const mb_core::Register& reg, mb_core::Notation notation);

// Whether the register's word order is shown and can be set: an input or holding register of a
// 32- or 64-bit type, or ascii of 3 characters or more, or any input or holding register whose
// order is not ABCD (a one-word value has its bytes swapped by BADC and DCBA).
bool order_applies(const mb_core::Register& reg);

// "temp · 40001–40002 · float32 ABCD ÷10 °C · rw": name, address, type, then the order where it
// applies, a scale other than 1, the unit and " · rw" for a writable register.
std::string register_line(const mb_core::Register& reg, mb_core::Notation notation);

// A number as the grid shows it: the shortest text that reads back, without exponent.
std::string number_text(double value);

// The text of one grid cell (the order column of a register without an order shows "—").
std::string cell_text(const mb_core::Register& reg, Column column, mb_core::Notation notation);

// One "key: value" row of the detail pane.
struct FieldRow {
    std::string_view key;
    std::string value;
    friend bool operator==(const FieldRow&, const FieldRow&) = default;
};
std::vector<FieldRow> field_rows(const mb_core::Register& reg, mb_core::Notation notation);

// "{connection} · serves unit {}" for a simulator serving the map and "{connection} · unit {}" per
// device using it, one line per connection and unit (used_by.cpp, beside the tab's kept lines).
std::vector<std::string> used_by_lines(std::span<const mb_engine::ConnectionProfile> connections,
                                       std::string_view file_name);
// "0 devices", "1 device", "2 devices".
std::string device_count_text(std::size_t lines);

}  // namespace mb_ui::map_editor
