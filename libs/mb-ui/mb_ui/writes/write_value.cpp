/*
 * Checks a write against the planner's guards and turns registers, words and colour strings into
 * display values. The functions keep no state and can be called in any order. Absent results are
 * empty optionals: no issue found in write_issue, unusable text in parse_colour.
 */
#include <mb_ui/writes/write_value.hpp>

#include <mb_core/value.hpp>
#include <mb_core/write.hpp>

#include <hvx_core/shortest_decimal.hpp>


#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace mb_ui::writes {
using mb_core::RegisterKind;
using mb_core::ValueType;

std::optional<std::string> write_issue(const mb_core::Register& reg, std::span<const mb_core::Register> map_registers,
                                       std::span<const std::uint16_t> words, std::uint8_t unit, bool allow_broadcast) {
    using mb_core::write::WriteError;
    // Kinds other than holding registers bypass the planner and get the unit checks alone: unit 0
    // needs `allow_broadcast`, 1 to 247 pass, 248 and above are refused.
    if (reg.kind != RegisterKind::Holding) {
        if (unit == 0 && !allow_broadcast) return WriteError{WriteError::Broadcast{}}.fmt();
        if (unit > 247) return WriteError{WriteError::UnitRange{unit}}.fmt();
        return std::nullopt;
    }
    const mb_core::write::BlockInput block{reg.address, std::vector<std::uint16_t>(words.begin(), words.end()), unit};
    // Without a map the register itself serves as a map of one. The span points at the caller's
    // `reg`, which outlives the planning below.
    const std::span<const mb_core::Register> registers = map_registers.empty() ? std::span(&reg, 1) : map_registers;
    const auto plans = mb_core::write::plan_writes(std::span(&block, 1), registers, allow_broadcast);
    // One block goes in, so the first plan is the one looked at, and its first issue alone is
    // reported.
    if (plans.empty() || plans.front().issues.empty()) return std::nullopt;
    return plans.front().issues.front().fmt();
}

std::string words_value_text(const mb_core::Register& reg, std::span<const std::uint16_t> words) {
    const auto formatted = mb_core::value::format_value(reg, words);
    switch (reg.type.tag) {
    case ValueType::Bool:
    case ValueType::Bits:
    case ValueType::Enum:
    case ValueType::TimeOfDay:
    case ValueType::Ascii: return formatted.text;
    default: break;
    }
    // Coils and discrete inputs keep the formatted text whatever their value type says.
    if (reg.kind == RegisterKind::Coil || reg.kind == RegisterKind::Discrete) return formatted.text;
    // Whole numbers get digit grouping here and don't pass through `number_text`, which handles
    // the remaining numeric values.
    if (const auto* whole = std::get_if<mb_core::value::Eng::Int>(&formatted.eng.value))
        return views::grouped_integer(whole->value);
    const auto number = formatted.eng.numeric();
    if (!number || std::holds_alternative<mb_core::value::Eng::Text>(formatted.eng.value)) return formatted.text;
    return number_text(reg, *number);
}

std::string modicon_reference(std::uint16_t address, RegisterKind kind) {
    const char digit = kind == RegisterKind::Coil ? '0' : kind == RegisterKind::Discrete ? '1' : kind == RegisterKind::Input ? '3' : '4';
    // Widened before adding, so address 65535 gives 65536 instead of wrapping to 0. For holding
    // registers, address 0 gives 40001, 9998 gives 49999 and 9999 gives 410000.
    const unsigned next = unsigned{address} + 1;
    return address < 9999 ? fmt::format("{}{:04}", digit, next) : fmt::format("{}{:05}", digit, next);
}

// The prefix appears once, not per word: 0x0012 and 0xABCD with a space between give "0x0012
// ABCD". No words give a bare "0x".
std::string hex_words(std::span<const std::uint16_t> words, std::string_view separator) {
    std::string out = "0x";
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i) out += separator;
        out += fmt::format("{:04X}", words[i]);
    }
    return out;
}

bool words_match(std::span<const std::uint16_t> sent, std::span<const std::uint16_t> read_back) {
    return std::equal(sent.begin(), sent.end(), read_back.begin(), read_back.end());
}

std::string verdict_text(const mb_core::Register& reg, bool matches) {
    if (matches) return "matches";
    std::string out = "diverges: the device accepted the write but clamped it";
    // The range is quoted only when both bounds are set; with one bound or none the sentence ends
    // in the general wording.
    if (reg.min && reg.max) {
        out += fmt::format(" to its own limit ({} \u2026 {}", hvx_core::shortest_decimal::plain(*reg.min),
                           hvx_core::shortest_decimal::plain(*reg.max));
        if (!reg.unit.empty()) out += " " + reg.unit;
        out += ").";
    } else {
        out += " or changed it.";
    }
    return out;
}

std::optional<Rgba> parse_colour(std::string_view text) {
    if (text.empty() || text.front() != '#') return std::nullopt;
    const std::string_view digits = text.substr(1);
    // These lengths guarantee that `digits[i + 1]` exists in the long form and that three or four
    // channels come out, which the fixed indexes below rely on.
    if (digits.size() != 3 && digits.size() != 4 && digits.size() != 6 && digits.size() != 8) return std::nullopt;
    auto nibble = [](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        return -1;
    };
    std::vector<int> channels;
    const bool short_form = digits.size() <= 4;
    for (std::size_t i = 0; i < digits.size(); i += short_form ? 1 : 2) {
        const int hi = nibble(digits[i]);
        // The short form uses its digit twice: "#f80" gives 255, 136, 0 with alpha 255. The long
        // form takes pairs, so "#ff880080" gives 255, 136, 0, 128.
        const int lo = short_form ? hi : nibble(digits[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channels.push_back(hi * 16 + lo);
    }
    Rgba out{static_cast<std::uint8_t>(channels[0]), static_cast<std::uint8_t>(channels[1]),
             static_cast<std::uint8_t>(channels[2]), 255};
    if (channels.size() == 4) out.a = static_cast<std::uint8_t>(channels[3]);
    return out;
}

std::uint8_t read_function_of(RegisterKind kind) { return mb_core::read_function(kind); }

}  // namespace mb_ui::writes
