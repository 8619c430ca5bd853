// Register values: raw 16-bit words to a typed value and the text every view shows, and an
// engineering value back to words. Word order, two's complement, IEEE floats, BCD digits, time of
// day, bit names, enum labels and characters; then scale, offset and the number of decimals.
// Pure functions, used on the engine thread and on the UI thread alike.
#pragma once

#include <mb_core/map.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace mb_core::value {

// A decoded raw value, before scale and offset.
struct Value {
    struct Int {
        std::int64_t value;
        friend bool operator==(const Int&, const Int&) = default;
    };
    struct UInt {
        std::uint64_t value;
        friend bool operator==(const UInt&, const UInt&) = default;
    };
    struct Float {
        double value;
        friend bool operator==(const Float&, const Float&) = default;
    };
    struct Flags {
        std::uint16_t value;  // the bit field of a Bits register
        friend bool operator==(const Flags&, const Flags&) = default;
    };
    struct Text {
        std::string value;
        friend bool operator==(const Text&, const Text&) = default;
    };

    std::variant<Int, UInt, Float, Flags, Text> value;

    // Integers in decimal, floats as the shortest plain decimal that reads back ("NaN", "inf",
    // "-inf"), flags as "0b" and 16 binary digits, text unchanged.
    std::string fmt() const;

    friend bool operator==(const Value&, const Value&) = default;
};

// The engineering value of a formatted register.
struct Eng {
    struct Bool {
        bool value;
        friend bool operator==(const Bool&, const Bool&) = default;
    };
    struct Int {
        std::int64_t value;
        friend bool operator==(const Int&, const Int&) = default;
    };
    struct Number {
        double value;
        friend bool operator==(const Number&, const Number&) = default;
    };
    struct Flags {
        std::uint16_t value;
        friend bool operator==(const Flags&, const Flags&) = default;
    };
    struct Enum {
        std::int64_t value;
        friend bool operator==(const Enum&, const Enum&) = default;
    };
    struct Minutes {
        std::uint16_t value;
        friend bool operator==(const Minutes&, const Minutes&) = default;
    };
    struct Text {
        std::string value;
        friend bool operator==(const Text&, const Text&) = default;
    };

    std::variant<Bool, Int, Number, Flags, Enum, Minutes, Text> value;

    // The number charts and limit checks use: 0 or 1, the integer, the float, the 16-bit word;
    // none for text.
    std::optional<double> numeric() const;

    friend bool operator==(const Eng&, const Eng&) = default;
};

struct Formatted {
    std::string text;  // the display text, without the unit
    Value raw;
    Eng eng;
};

// The raw value of `words` (the register's words in address order) read as `type` in `order`.
// Missing words count as 0, extra words are ignored. Text never holds a NUL byte: trailing NULs and
// blanks are cut and a NUL inside the text shows as ".", like every other unprintable byte.
Value decode_words(std::span<const std::uint16_t> words, ValueType type, WordOrder order);

// The enum code of an enum register's word: the word itself, unless it is above 32767 and only the
// negative code it also encodes has a label (a code of -1 is written as 0xFFFF).
std::int64_t enum_code(const Register& reg, std::int64_t word);

// The register's words decoded with its type and order, scaled and shifted by its offset, and
// shown with its bit names or enum labels and the decimals its scale calls for.
Formatted format_value(const Register& reg, std::span<const std::uint16_t> words);

// How a register's engineering numbers are written, the same for its values and its limits: a
// fixed number of decimals where it is scaled or offset, the shortest form of its own float width
// where it is an unscaled float.
struct NumberRule {
    enum class Form : std::uint8_t { Fixed, Shortest, ShortestSingle };
    Form form = Form::Shortest;
    unsigned decimals = 0;  // for Fixed

    // `number` in this rule: 100.10000000000001 with one decimal reads "100.1".
    std::string text(double number) const;
    // A limit in this rule (100 with one decimal reads "100.0"), or its shortest plain form where
    // the rule would round it (100.05 with one decimal): a limit is never shown other than it is.
    std::string limit_text(double limit) const;

    friend bool operator==(const NumberRule&, const NumberRule&) = default;
};

// The rule of `reg`: a scale below 1 calls for as many decimals as its factor has (0.1 -> 1, at
// most 4), a scaled float for at least one; integers, bits, enums and minutes are whole numbers.
NumberRule number_rule(const Register& reg);

// `number` with exactly `decimals` digits after the point, correctly rounded; minus zero loses its
// sign ("0.0", not "-0.0"). Not finite: "NaN", "inf", "-inf".
std::string format_decimal(double number, unsigned decimals);

// Why an engineering value has no words.
struct EncodeError {
    struct NotFinite {
        friend bool operator==(const NotFinite&, const NotFinite&) = default;
    };
    struct OutOfRange {
        ValueType type;
        double value = 0;  // after scaling and rounding
        double min = 0;
        double max = 0;
        friend bool operator==(const OutOfRange&, const OutOfRange&) = default;
    };
    struct NotEncodable {
        ValueType type;
        friend bool operator==(const NotEncodable&, const NotEncodable&) = default;
    };

    std::variant<NotFinite, OutOfRange, NotEncodable> value;

    // "value is not a finite number", "40000 is outside -32768..=32767 for int16", "ascii:8 has
    // no numeric value to write".
    std::string fmt() const;

    friend bool operator==(const EncodeError&, const EncodeError&) = default;
};

// The words that make `reg` read `value`: offset and scale removed, rounded half away from zero,
// checked against the type's range, laid out big-endian and put in the register's word order. The
// list has the register's word count; a value that does not encode gives no words at all.
std::expected<std::vector<std::uint16_t>, EncodeError> encode_value(const Register& reg, double value);

// The four words of a 64-bit integer register whose raw value has these `bits` (an int64 as its
// two's complement), in the register's word order. `encode_value` goes through a double, which
// holds whole numbers exactly only up to 2^53; this takes an exact raw integer as it is.
std::vector<std::uint16_t> encode_raw64(const Register& reg, std::uint64_t bits);

}  // namespace mb_core::value
