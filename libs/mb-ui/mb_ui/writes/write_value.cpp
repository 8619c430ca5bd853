#include <mb_ui/writes/write_value.hpp>

#include <mb_core/frame.hpp>
#include <mb_core/pdu.hpp>
#include <mb_core/value.hpp>
#include <mb_core/write.hpp>

#include <hvx_core/shortest_decimal.hpp>
#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/widgets/chart.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace mb_ui::writes {
namespace {

using mb_core::RegisterKind;
using mb_core::ValueType;
using mb_core::pdu::Request;

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& ch : out) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    return out;
}

std::expected<double, std::string> parse_number(std::string_view text) {
    if (text.empty()) return std::unexpected(std::string("type a value to write"));
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        std::uint64_t v = 0;
        const auto* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data() + 2, end, v, 16);
        if (ec == std::errc() && ptr == end) return static_cast<double>(v);
    } else {
        // from_chars takes no leading "+".
        const std::string_view digits = text.front() == '+' ? text.substr(1) : text;
        double v = 0;
        const auto* end = digits.data() + digits.size();
        const auto [ptr, ec] = std::from_chars(digits.data(), end, v);
        const bool second_sign = text.front() == '+' && (digits.empty() || digits.front() == '-' || digits.front() == '+');
        if (!second_sign && ec == std::errc() && ptr == end) return v;
    }
    return std::unexpected(fmt::format("\"{}\" is not a number", text));
}

std::int64_t raw_integer(const mb_core::Register& reg, std::span<const std::uint16_t> words) {
    const auto raw = mb_core::value::decode_words(words, reg.type, reg.order);
    using V = mb_core::value::Value;
    if (const auto* i = std::get_if<V::Int>(&raw.value)) return i->value;
    if (const auto* u = std::get_if<V::UInt>(&raw.value)) return static_cast<std::int64_t>(u->value);
    if (const auto* f = std::get_if<V::Float>(&raw.value)) {
        if (reg.type.tag == ValueType::F32) return std::bit_cast<std::uint32_t>(static_cast<float>(f->value));
        return std::bit_cast<std::int64_t>(f->value);
    }
    if (const auto* flags = std::get_if<V::Flags>(&raw.value)) return flags->value;
    return words.empty() ? 0 : words.front();
}

}  // namespace

std::expected<ParsedWrite, std::string> parse_write_value(const mb_core::Register& reg, std::uint8_t unit,
                                                          std::string_view typed) {
    const std::string_view text = hvx_core::unicode::trim(typed);
    ParsedWrite out;
    if (reg.kind == RegisterKind::Discrete || reg.kind == RegisterKind::Input)
        return std::unexpected(fmt::format("{} is not writable", reg.name));
    if (reg.kind == RegisterKind::Coil) {
        const std::string word = lower(text);
        bool on = false;
        if (word == "on" || word == "1" || word == "true") on = true;
        else if (word != "off" && word != "0" && word != "false")
            return std::unexpected(fmt::format("\"{}\" is not ON or OFF", text));
        out.words = {static_cast<std::uint16_t>(on ? 1 : 0)};
        out.value = on ? 1 : 0;
        out.raw = on ? 1 : 0;
        out.function = 5;
        out.frame = mb_core::frame::build_rtu_frame(unit, Request{Request::WriteSingleCoil{reg.address, on}});
        return out;
    }
    auto number = parse_number(text);
    if (!number) return std::unexpected(std::move(number.error()));
    auto words = mb_core::value::encode_value(reg, *number);
    if (!words) return std::unexpected(words.error().fmt());
    out.words = std::move(*words);
    out.value = *number;
    out.raw = raw_integer(reg, out.words);
    if (out.words.size() == 1) {
        out.function = 6;
        out.frame = mb_core::frame::build_rtu_frame(unit, Request{Request::WriteSingleRegister{reg.address, out.words.front()}});
    } else {
        auto request = mb_core::pdu::write_registers_request(reg.address, out.words);
        if (!request) return std::unexpected(request.error().message());
        out.function = 16;
        out.frame = mb_core::frame::build_rtu_frame(unit, *request);
    }
    return out;
}

std::optional<std::string> write_issue(const mb_core::Register& reg, std::span<const mb_core::Register> map_registers,
                                       std::span<const std::uint16_t> words, std::uint8_t unit, bool allow_broadcast) {
    using mb_core::write::WriteError;
    if (reg.kind != RegisterKind::Holding) {
        if (unit == 0 && !allow_broadcast) return WriteError{WriteError::Broadcast{}}.fmt();
        if (unit > 247) return WriteError{WriteError::UnitRange{unit}}.fmt();
        return std::nullopt;
    }
    const mb_core::write::BlockInput block{reg.address, std::vector<std::uint16_t>(words.begin(), words.end()), unit};
    const std::span<const mb_core::Register> registers = map_registers.empty() ? std::span(&reg, 1) : map_registers;
    const auto plans = mb_core::write::plan_writes(std::span(&block, 1), registers, allow_broadcast);
    if (plans.empty() || plans.front().issues.empty()) return std::nullopt;
    return plans.front().issues.front().fmt();
}

unsigned value_decimals(const mb_core::Register& reg) {
    const double factor = reg.scale.op == mb_core::Scale::Op::Div ? 1.0 / reg.scale.value : reg.scale.value;
    const bool is_float = reg.type.tag == ValueType::F32 || reg.type.tag == ValueType::F64;
    if (is_float && factor == 1.0) return 1;
    const double magnitude = std::fabs(factor);
    if (!std::isfinite(factor) || factor == 0 || magnitude >= 1) return 0;
    const double decimals = std::round(-std::log10(magnitude));
    return static_cast<unsigned>(std::clamp(decimals, 0.0, 4.0));
}

std::string number_text(const mb_core::Register& reg, double number) {
    std::string out;
    tessel_ui::widgets::chart::format_tick(out, static_cast<std::uint16_t>(value_decimals(reg)), number);
    return out;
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
    if (reg.kind == RegisterKind::Coil || reg.kind == RegisterKind::Discrete) return formatted.text;
    const auto number = formatted.eng.numeric();
    if (!number || std::holds_alternative<mb_core::value::Eng::Text>(formatted.eng.value)) return formatted.text;
    return number_text(reg, *number);
}

std::string modicon_reference(std::uint16_t address, RegisterKind kind) {
    const char digit = kind == RegisterKind::Coil ? '0' : kind == RegisterKind::Discrete ? '1' : kind == RegisterKind::Input ? '3' : '4';
    const unsigned next = unsigned{address} + 1;
    return address < 9999 ? fmt::format("{}{:04}", digit, next) : fmt::format("{}{:05}", digit, next);
}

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
