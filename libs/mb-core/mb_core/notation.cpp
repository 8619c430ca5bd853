/*
 * Converts between the protocol address used inside the program and the three notations people
 * type and read. format_address and parse_address are inverses: what the first writes, the second
 * reads back for the same table and notation. Parsing trims the text, checks its form, then its
 * range, and returns either the address or an AddressError that carries the trimmed text for
 * display. Nothing here keeps state.
 */
#include <mb_core/notation.hpp>

#include <hvx_core/unicode_text.hpp>

#include <algorithm>
#include <fmt/format.h>

namespace mb_core {
namespace {

// The Modicon table digits; 2 was never assigned to a table.
char modicon_digit(RegisterKind table) {
    switch (table) {
        case RegisterKind::Coil: return '0';
        case RegisterKind::Discrete: return '1';
        case RegisterKind::Input: return '3';
        case RegisterKind::Holding: return '4';
    }
    return '4';
}

std::string_view table_name(RegisterKind table) {
    switch (table) {
        case RegisterKind::Coil: return "Coil";
        case RegisterKind::Discrete: return "Discrete input";
        case RegisterKind::Input: return "Input register";
        case RegisterKind::Holding: return "Holding register";
    }
    return "Holding register";
}

// True for an empty string as well, so callers rule that out first. Signs, points and inner spaces
// make it false.
bool all_digits(std::string_view s) { return s.find_first_not_of("0123456789") == std::string_view::npos; }

// The decimal value of a digit string, held at 65537 once it passes 65536 (every caller refuses
// such values, and the text may be longer than any integer).
std::uint32_t capped_decimal(std::string_view digits) {
    std::uint32_t v = 0;
    // The cap is applied after each digit, so the product stays below 655380 and cannot overflow.
    // Once at 65537 the value cannot drop back into range: the next step gives at least 655370 and
    // is capped again.
    for (char c : digits) v = std::min<std::uint32_t>(v * 10 + static_cast<std::uint32_t>(c - '0'), 65537);
    return v;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string AddressError::fmt() const {
    struct {
        std::string operator()(const Empty&) const { return "empty address"; }
        std::string operator()(const NotANumber& e) const { return ::fmt::format("\"{}\" is not a number", e.text); }
        std::string operator()(const OutOfRange& e) const {
            return ::fmt::format("{} is outside the address range for this notation", e.text);
        }
        std::string operator()(const WrongTable& e) const {
            // front() on an empty string is undefined, hence the '?'. parse_address builds this
            // error only from texts of 5 or 6 digits.
            const char first = e.text.empty() ? '?' : e.text.front();
            return ::fmt::format("\"{}\" starts with {}, but a {} address starts with {}", e.text, first,
                                 table_name(e.table), e.digit);
        }
    } visit;
    return std::visit(visit, value);
}

std::string format_address(std::uint16_t address, RegisterKind table, Notation notation) {
    // The sum is an unsigned int, so address 65535 becomes 65536 instead of wrapping to 0; in
    // Modicon form that is 465536.
    const unsigned one_based = address + 1u;
    switch (notation) {
        case Notation::ZeroBased: return fmt::format("{}", address);
        case Notation::OneBased: return fmt::format("{}", one_based);
        case Notation::Modicon:
            return address <= 9998 ? fmt::format("{}{:04}", modicon_digit(table), one_based)
                                   : fmt::format("{}{:05}", modicon_digit(table), one_based);
    }
    return fmt::format("{}", address);
}

std::expected<std::uint16_t, AddressError> parse_address(std::string_view typed, RegisterKind table,
                                                         Notation notation) {
    const std::string_view t = hvx_core::unicode::trim(typed);
    using E = AddressError;
    auto fail = [](auto e) { return std::unexpected(E{std::move(e)}); };
    if (t.empty()) return fail(E::Empty{});
    const std::string kept(t);

    if (notation == Notation::ZeroBased) {
        if (t.size() > 1 && (t.starts_with("0x") || t.starts_with("0X"))) {
            // A single '+' may follow the prefix, so "0x+1F" is 31. A bare "0x" is not a number.
            std::string_view digits = t.substr(2);
            if (digits.starts_with('+')) digits.remove_prefix(1);
            if (digits.empty()) return fail(E::NotANumber{kept});
            std::uint64_t v = 0;
            for (char c : digits) {
                const int d = hex_digit(c);
                if (d < 0) return fail(E::NotANumber{kept});
                v = v * 16 + static_cast<unsigned>(d);
                // Checking after each digit also keeps `v` from overflowing. Values beyond 32 bits
                // are reported as not a number, those between 17 and 32 bits as out of range:
                // 0x100000000 gives the first, 0x10000 the second.
                if (v > 0xFFFFFFFFu) return fail(E::NotANumber{kept});
            }
            if (v > 0xFFFF) return fail(E::OutOfRange{kept});
            return static_cast<std::uint16_t>(v);
        }
        if (!all_digits(t)) return fail(E::NotANumber{kept});
        const std::uint32_t v = capped_decimal(t);
        if (v > 65535) return fail(E::OutOfRange{kept});
        return static_cast<std::uint16_t>(v);
    }

    if (!all_digits(t)) return fail(E::NotANumber{kept});
    std::string_view digits = t;
    if (notation == Notation::Modicon) {
        // The length is judged before the table digit, so "3001" typed for a holding register is
        // out of range, while "30001" names the wrong table.
        if (t.size() != 5 && t.size() != 6) return fail(E::OutOfRange{kept});
        const char digit = modicon_digit(table);
        if (t.front() != digit) return fail(E::WrongTable{kept, table, digit});
        digits.remove_prefix(1);
    }
    const std::uint32_t n = capped_decimal(digits);
    // Zero has to be refused before the subtraction, or "40000" would wrap to 65535. "40001"
    // leaves "0001", so n is 1 and the address 0.
    if (n < 1 || n > 65536) return fail(E::OutOfRange{kept});
    return static_cast<std::uint16_t>(n - 1);
}

// Looks at the first character alone and does not check the rest, so "4x" still gives Holding. The
// cases must mirror modicon_digit.
std::optional<RegisterKind> kind_from_modicon_digit(std::string_view typed) {
    const std::string_view t = hvx_core::unicode::trim(typed);
    if (t.empty()) return std::nullopt;
    switch (t.front()) {
        case '0': return RegisterKind::Coil;
        case '1': return RegisterKind::Discrete;
        case '3': return RegisterKind::Input;
        case '4': return RegisterKind::Holding;
        default: return std::nullopt;
    }
}

}  // namespace mb_core
