// Address notations: how people type and read register addresses. Inside the program every
// address is the protocol (0-based) address of its table; a notation exists only at the edge where
// a person sees it.
#pragma once

#include <mb_core/map.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace mb_core {

enum class Notation : std::uint8_t {
    ZeroBased,  // the protocol address: holding register 0 is 0
    OneBased,   // protocol address + 1: holding register 0 is 1
    Modicon,    // table digit, then protocol address + 1: holding register 0 is 40001
};

// Why a typed address was refused.
struct AddressError {
    struct Empty {
        friend bool operator==(const Empty&, const Empty&) = default;
    };
    struct NotANumber {
        std::string text;  // as typed, trimmed
        friend bool operator==(const NotANumber&, const NotANumber&) = default;
    };
    struct OutOfRange {
        std::string text;
        friend bool operator==(const OutOfRange&, const OutOfRange&) = default;
    };
    struct WrongTable {
        std::string text;
        RegisterKind table = RegisterKind::Holding;  // the table that was asked for
        char digit = '4';                            // that table's Modicon digit
        friend bool operator==(const WrongTable&, const WrongTable&) = default;
    };

    std::variant<Empty, NotANumber, OutOfRange, WrongTable> value;

    // The line shown under an address field: "empty address", "\"4001a\" is not a number", ...
    std::string fmt() const;

    friend bool operator==(const AddressError&, const AddressError&) = default;
};

// "0", "1", "40001" for holding register 0. Modicon pads to 4 digits up to 9998 (49999) and to 5
// from 9999 on (410000).
std::string format_address(std::uint16_t address, RegisterKind table, Notation notation);

// The protocol address of `text` in `notation`. Zero-based also takes hexadecimal ("0x1F"); a
// Modicon text must start with the digit of `table`.
std::expected<std::uint16_t, AddressError> parse_address(std::string_view text, RegisterKind table,
                                                         Notation notation);

// The table named by the first digit of a typed Modicon address: 0 coil, 1 discrete input, 3 input
// register, 4 holding register; none for anything else.
std::optional<RegisterKind> kind_from_modicon_digit(std::string_view text);

}  // namespace mb_core
