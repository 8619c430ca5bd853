// Payload values of the MQTT views as short texts with a style class, and the views' own model of a
// JSON payload: members in document order, a key given twice kept twice, numbers kept as text.
#pragma once

#include <tessel_ui/theme.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace mqtt_ui::views {

enum class ValueClass : std::uint8_t { Number = 0, Bool = 1, Text = 2, Null = 3, Other = 4 };

struct ValueText {
    std::string text;
    ValueClass cls = ValueClass::Other;
    friend bool operator==(const ValueText&, const ValueText&) = default;
};

// The colour a value of `cls` is drawn in.
tessel_ui::Colour value_colour(const tessel_ui::theme::Colours& palette, ValueClass cls);

struct JsonValue;
struct JsonMember;

struct JsonValue {
    struct Null {
        friend bool operator==(const Null&, const Null&) = default;
    };
    struct Number {
        std::string text;  // integers as their digits, other numbers as the shortest decimal of the double
        friend bool operator==(const Number&, const Number&) = default;
    };
    struct Array {
        std::vector<JsonValue> items;
        friend bool operator==(const Array&, const Array&) = default;
    };
    struct Object {
        std::vector<JsonMember> members;
        friend bool operator==(const Object&, const Object&) = default;
    };
    std::variant<Null, bool, Number, std::string, Array, Object> value;
    friend bool operator==(const JsonValue&, const JsonValue&) = default;
};

// A member of an object: its name and value. A class of its own rather than a std::pair, which
// would need the value's type complete inside its own definition.
struct JsonMember {
    std::string first;
    JsonValue second;
    friend bool operator==(const JsonMember&, const JsonMember&) = default;
};

// Arrays and objects nest at most this deep; one more level is not JSON for the views.
inline constexpr std::size_t json_max_depth = 127;

// The bytes as exactly one JSON document whose top level is an array or an object; none for
// anything else (a bare scalar, text that is not JSON, trailing bytes other than white space).
std::optional<JsonValue> parse_json(std::span<const std::uint8_t> bytes);

// "null", "true", a number's text, a string (quoted unless `raw`), "[3]" or "{…}".
ValueText json_value_text(const JsonValue& value, bool raw);

}  // namespace mqtt_ui::views
