// The text a node's current value is shown with and the tone it is drawn in: the status decides
// first (a Bad or Uncertain value must never look trustworthy), then the value's type. Pure: the
// view turns the tone into its palette's colour.
#pragma once

#include <opc_core/value.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace opc_ui::value_entry {

enum class ValueTone : std::uint8_t {
    Bad,      // a Bad status, whatever the value
    Warning,  // an Uncertain status
    Keyword,  // a Boolean, or a number shown by its annotation
    String,   // a String
    Number,   // SByte to Double
    Muted,    // null, arrays and every other type
};

struct ColouredValue {
    std::string text;
    ValueTone tone = ValueTone::Muted;
    friend bool operator==(const ColouredValue&, const ColouredValue&) = default;
};

// The prepared `display_text` when it is not empty, else the value's own text ("null" for null);
// `annotated` when the record carries an annotation that names the number (an enumeration's name).
ColouredValue coloured_value_text(const opc_core::Value& value, std::string_view display_text, std::uint32_t status,
                                  bool annotated);

}  // namespace opc_ui::value_entry
