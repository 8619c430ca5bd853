/*
 * Turns a formatted register value into the text a table shows and the text a write field starts
 * with. Both paths visit the value's variant, so the alternative it holds picks the branch, while
 * the register supplies only decimals, bit names and enum labels. Scaled numbers take their
 * decimals from value_decimals on both paths, so the two agree in precision and differ in digit
 * grouping. Nothing here keeps state; push_value_text appends to its caller's buffers and the rest
 * return new strings.
 */
#include <mb_ui/views/value_text.hpp>

#include <hvx_core/thousands.hpp>
#include <hvx_core/unicode_text.hpp>
#include <hvx_core/utf8.hpp>

#include <tessel_ui/widgets/chart.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace mb_ui::views {
namespace {

using mb_core::ValueType;
using mb_core::value::Eng;

bool is_float(const mb_core::Register& reg) { return reg.type.tag == ValueType::F32 || reg.type.tag == ValueType::F64; }

// Eight digits are used only when the word fits in them and no more than 8 bits are named, so a
// set high bit is never hidden. Word 5 with 3 names gives "0000 0101"; 0x0105 gives "0000 0001
// 0000 0101" whatever the names.
void push_bits(std::string& out, std::uint16_t word, std::size_t names) {
    const unsigned digits = word < 256 && names <= 8 ? 8 : 16;
    // The test comes before the decrement, so the body sees digits - 1 down to 0 and the unsigned
    // counter ends the loop correctly.
    for (unsigned bit = digits; bit-- > 0;) {
        out += (word >> bit) & 1 ? '1' : '0';
        // Bit 0 is left out so that the text has no trailing space.
        if (bit != 0 && bit % 4 == 0) out += ' ';
    }
}

}  // namespace

double effective_scale(const mb_core::Register& reg) {
    return reg.scale.op == mb_core::Scale::Op::Div ? 1.0 / reg.scale.value : reg.scale.value;
}

// A scale of 0.1 gives 1 decimal, 0.25 gives 1 (0.602 rounded), 0.01 gives 2, and 0.00001 would
// give 5 but is held to 4.
unsigned value_decimals(const mb_core::Register& reg) {
    const double g = effective_scale(reg);
    // Only a float whose scale is exactly 1 stops here; a float scaled by 0.01 follows the same
    // rule as an integer.
    if (is_float(reg) && g == 1.0) return 1;
    const double magnitude = std::fabs(g);
    // Zero and NaN must leave before the logarithm: zero would come out as 4 decimals, and a NaN
    // would pass through the clamp into an undefined cast.
    if (!std::isfinite(g) || g == 0 || magnitude >= 1) return 0;
    // std::round takes halves away from zero.
    return static_cast<unsigned>(std::clamp(std::round(-std::log10(magnitude)), 0.0, 4.0));
}

std::string grouped_number(double number, unsigned decimals) {
    std::string out;
    tessel_ui::widgets::chart::format_tick(out, static_cast<std::uint16_t>(decimals), number);
    return out;
}

std::string number_text(const mb_core::Register& reg, double number) { return grouped_number(number, value_decimals(reg)); }

std::string grouped_integer(std::int64_t value) { return hvx_core::thousands::grouped_signed(value); }

ValueClass push_value_text(const mb_core::Register& reg, const mb_core::value::Formatted& value, std::string& text,
                           std::string& suffix) {
    return std::visit(
        [&](const auto& eng) -> ValueClass {
            using T = std::decay_t<decltype(eng)>;
            if constexpr (std::is_same_v<T, Eng::Bool>) {
                text += eng.value ? "ON" : "OFF";
                return ValueClass::Word;
            } else if constexpr (std::is_same_v<T, Eng::Int>) {
                text += grouped_integer(eng.value);
                return ValueClass::Number;
            } else if constexpr (std::is_same_v<T, Eng::Number>) {
                text += number_text(reg, eng.value);
                return ValueClass::Number;
            } else if constexpr (std::is_same_v<T, Eng::Flags>) {
                push_bits(text, eng.value, reg.bits.size());
                return ValueClass::Bits;
            } else if constexpr (std::is_same_v<T, Eng::Enum>) {
                const auto label = reg.enum_labels.find(eng.value);
                // Both branches become string views so that the conditional has one type without
                // copying the label.
                text += label == reg.enum_labels.end() ? std::string_view("unknown") : std::string_view(label->second);
                // The code is appended with or without a label, so an unlabelled 7 still reads
                // "unknown" with the suffix " 7".
                suffix += fmt::format(" {}", eng.value);
                return ValueClass::Word;
            } else if constexpr (std::is_same_v<T, Eng::Minutes>) {
                // A time of day keeps its formatted text but is classed as a number, unlike the
                // texts of the last branch.
                text += value.text;
                return ValueClass::Number;
            } else {
                text += value.text;
                return ValueClass::Text;
            }
        },
        value.eng.value);
}

std::string value_edit_text(const mb_core::Register& reg, const mb_core::value::Formatted& value) {
    return std::visit(
        [&](const auto& eng) -> std::string {
            using T = std::decay_t<decltype(eng)>;
            // The edit text is a plain code where the display text is not: flags 0x0105 edit as
            // "261", and 90 minutes as "90".
            if constexpr (std::is_same_v<T, Eng::Bool>) return eng.value ? "1" : "0";
            else if constexpr (std::is_same_v<T, Eng::Int> || std::is_same_v<T, Eng::Enum>) return std::to_string(eng.value);
            else if constexpr (std::is_same_v<T, Eng::Flags> || std::is_same_v<T, Eng::Minutes>) return std::to_string(eng.value);
            else if constexpr (std::is_same_v<T, Eng::Number>) {
                // The field is read back by the write parser, which takes no digit groups beyond
                // plain thousands: write the number without them.
                std::string out = mb_core::value::format_decimal(eng.value, value_decimals(reg));
                // A negative zero ("-0.0") edits as zero.
                if (out.starts_with('-') && out.find_first_not_of("0.", 1) == std::string::npos) out.erase(0, 1);
                return out;
            } else return value.text;
        },
        value.eng.value);
}

std::string capitalize_first(std::string_view text) {
    if (text.empty()) return {};
    const auto first = hvx_core::utf8::scalar_at(text, 0);
    // The upper-case form may be longer than its source, as "ß" becomes "SS", so it is built apart
    // and the rest appended. A first byte that does not decode is kept as it is.
    std::string out = first.valid ? hvx_core::unicode::upper(text.substr(0, first.length)) : std::string(text.substr(0, 1));
    out += text.substr(first.length);
    return out;
}

}  // namespace mb_ui::views
