// What the write dialog asks before it sends (the engine's guards), and the texts every write view
// shares (the number rule, the Modicon reference, the raw words, the read-back verdict). Pure
// functions, no drawing.
#pragma once

#include <mb_ui/views/value_text.hpp>
#include <mb_ui/views/write_parse.hpp>

#include <mb_core/map.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mb_ui::writes {

// The typed value's words, frame and numbers come from the views' parser, which the inspector's
// write entry uses too: one reading of a typed value everywhere.
using views::ParsedWrite;
using views::parse_write_value;

// The first issue the engine's write planner finds for these words at `unit`, checked against the
// map's registers (`map_registers`; empty: `reg` alone): broadcast, unit range, limits, writability,
// groups. The dialog shows it before anything is sent; the engine refuses the same write anyway.
std::optional<std::string> write_issue(const mb_core::Register& reg, std::span<const mb_core::Register> map_registers,
                                       std::span<const std::uint16_t> words, std::uint8_t unit, bool allow_broadcast);

using views::number_text;
using views::value_decimals;
// The register's value of `words`: its text for bool, bits, enum, time of day, ascii and for values
// that are text; else its number with `number_text`.
std::string words_value_text(const mb_core::Register& reg, std::span<const std::uint16_t> words);

// The table digit and address + 1, four digits up to 9998 and five from 9999 on: 40001, 410000.
std::string modicon_reference(std::uint16_t address, mb_core::RegisterKind kind);

// "0x" and every word as four upper-case hexadecimal digits; `separator` between words.
std::string hex_words(std::span<const std::uint16_t> words, std::string_view separator);

// The read-back verdict: the read-back words equal the sent words (same count, same values).
bool words_match(std::span<const std::uint16_t> sent, std::span<const std::uint16_t> read_back);

// The end of the read-back line after "· ": "matches", or why the device's value differs.
std::string verdict_text(const mb_core::Register& reg, bool matches);

// A connection's colour text as red, green, blue, alpha: "#" and 3, 4, 6 or 8 hexadecimal digits (a
// short form repeats each digit); none for anything else.
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};
std::optional<Rgba> parse_colour(std::string_view text);

// The register's read function code: FC01 coils, FC02 discrete inputs, FC04 input registers, FC03
// holding registers.
std::uint8_t read_function_of(mb_core::RegisterKind kind);

}  // namespace mb_ui::writes
