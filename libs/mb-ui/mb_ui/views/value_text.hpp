// How the Modbus views write register values as text: the class of text a value makes (so a caller
// can style it), the number of decimals a register's scale calls for, the number format shared
// with the chart's axis labels, the grouping of counts, and the first-letter capitalisation of the
// views' sentences.
#pragma once

#include <mb_core/map.hpp>
#include <mb_core/value.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace mb_ui::views {

enum class ValueClass : std::uint8_t { Number = 0, Word = 1, Bits = 2, Text = 3 };

// The effective scale: the factor of a multiplier, 1 ÷ the divisor of a divisor.
double effective_scale(const mb_core::Register& reg);

// 1 for an unscaled float; 0 for a scale that is zero, not finite or of magnitude 1 or more; else
// round(-log10 |g|), halves away from zero, held to 0..4.
unsigned value_decimals(const mb_core::Register& reg);

// `number` with `decimals` decimals, the integer digits grouped with ",", "—" when not finite.
std::string grouped_number(double number, unsigned decimals);
// `number` with the register's decimals.
std::string number_text(const mb_core::Register& reg, double number);
// An integer grouped in thousands, exact at any size (through a double it would round past 2^53).
std::string grouped_integer(std::int64_t value);

// Appends the text of `value` (formatted from `reg`) to `text`: ON/OFF, grouped numbers, bits in
// groups of four, enum labels ("unknown" without one) with " {code}" appended to `suffix`, time of
// day and texts as they are. Neither buffer is cleared.
ValueClass push_value_text(const mb_core::Register& reg, const mb_core::value::Formatted& value, std::string& text,
                           std::string& suffix);

// The text a value is edited as in a write field: 0 or 1 for a bit, the number with the register's
// decimals, the code of bits and enumerations, the minutes of a time of day, else the display text.
std::string value_edit_text(const mb_core::Register& reg, const mb_core::value::Formatted& value);

// The first character in upper case (its full Unicode mapping), the rest unchanged.
std::string capitalize_first(std::string_view text);

}  // namespace mb_ui::views
