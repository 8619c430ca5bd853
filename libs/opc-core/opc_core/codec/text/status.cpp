/*
 * Translates status codes to text and back. Texts start from find_row, which ignores the low 16
 * info bits; those bits are named separately by status_info_bits and appended by fmt_status_code.
 * Known names are borrowed from the table, while unknown codes get a newly built string. Parsing
 * goes the other way, through hexadecimal digits or a name map.
 */
#include <opc_core/codec/text/status.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>

namespace opc_core::codec::text {
namespace {

constexpr std::uint32_t info_bits_mask = 0xFFFF;

// The binary search relies on the table being sorted by code with zero info bits: 0x80000480 is
// looked up as 0x80000000. Returns null for an unknown code.
const StatusCodeInfo* find_row(std::uint32_t code) {
    const std::uint32_t key = code & ~info_bits_mask;
    auto table = status_code_table();
    auto it = std::ranges::lower_bound(table, key, {}, &StatusCodeInfo::code);
    if (it == table.end() || it->code != key) return nullptr;
    return &*it;
}

// The severity is the top two bits; both 2 and 3 count as Bad.
std::string_view severity_word(std::uint32_t code) {
    switch (code >> 30) {
        case 0: return "Good";
        case 1: return "Uncertain";
        default: return "Bad";
    }
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes the digits after "0x", with one optional plus sign; an empty rest gives none.
std::optional<std::uint32_t> parse_hex_code(std::string_view digits) {
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        int d = hex_digit(c);
        if (d < 0) return std::nullopt;
        value = value << 4 | static_cast<std::uint64_t>(d);
        // Checked after each digit, so value stays below 2^36 before returning and the 64-bit
        // shift cannot overflow.
        if (value > 0xFFFFFFFFu) return std::nullopt;  // leading zeros never get here
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<std::string_view> status_name(std::uint32_t code) {
    if (const StatusCodeInfo* row = find_row(code)) return row->name;
    return std::nullopt;
}

std::optional<std::string_view> status_description(std::uint32_t code) {
    if (const StatusCodeInfo* row = find_row(code)) return row->description;
    return std::nullopt;
}

StatusText status_code_text(std::uint32_t code) {
    if (const StatusCodeInfo* row = find_row(code)) return StatusText(row->name);
    return StatusText(fmt::format("{}_0x{:08X}", severity_word(code), code & ~info_bits_mask));
}

InfoBits status_info_bits(std::uint32_t code) {
    InfoBits bits;
    // Overflow needs both bits: 0x80 without 0x400 adds nothing.
    if ((code & 0x400) != 0 && (code & 0x80) != 0) bits.push("Overflow");
    // The historian bits are read whatever the info type says.
    switch (code & 0x3) {
        case 1: bits.push("Calculated"); break;
        case 2: bits.push("Interpolated"); break;
        default: break;
    }
    // The third and last possible push, which is all that InfoBits has room for.
    if ((code & 0x4) != 0) bits.push("Partial");
    return bits;
}

std::string fmt_status_code(std::uint32_t code) {
    std::string out(status_code_text(code).view());
    for (std::string_view name : status_info_bits(code)) {
        out += ", ";
        out += name;
    }
    return out;
}

StatusText status_csv_text(std::uint32_t code) {
    // Info bits force the hexadecimal form, because the name alone would lose them.
    if ((code & info_bits_mask) == 0)
        if (const StatusCodeInfo* row = find_row(code)) return StatusText(row->name);
    return StatusText(fmt::format("0x{:08X}", code));
}

std::optional<std::uint32_t> parse_status_code(std::string_view text) {
    // Only a lowercase "0x" selects this branch; "0X" is looked up as a name.
    if (text.starts_with("0x")) return parse_hex_code(text.substr(2));
    // Built once, on first use; static initialisation is safe under concurrent first calls.
    static const std::unordered_map<std::string_view, std::uint32_t> by_name = [] {
        std::unordered_map<std::string_view, std::uint32_t> map;
        // The keys are views of the table's names, not copies.
        for (const StatusCodeInfo& row : status_code_table()) map.emplace(row.name, row.code);
        return map;
    }();
    auto it = by_name.find(text);
    if (it == by_name.end()) return std::nullopt;
    return it->second;
}

}  // namespace opc_core::codec::text
