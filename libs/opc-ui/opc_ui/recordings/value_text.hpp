// The text a grid cell shows for an item's current value, and how the view styles it; every OPC UA
// view that shows item values uses it, so a value looks the same live and recorded.
#pragma once

#include <opc_core/value.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace opc_ui::recordings {

enum class ValueTextKind : std::uint8_t {
    Text = 0,         // booleans and numbers shown through an override
    Quoted = 1,       // strings, in double quotes
    Number = 2,       // grouped, with the item's decimals
    Placeholder = 3,  // "null" and "..."
};

struct ValueText {
    std::string text;
    ValueTextKind kind = ValueTextKind::Text;
    friend bool operator==(const ValueText&, const ValueText&) = default;
};

// `text_override` replaces a number's formatted text (an empty one shows nothing). Integers and
// floats go through a 64-bit float, so 64-bit integers past 2^53 show rounded.
ValueText value_text(const opc_core::Value& value, const std::optional<std::string>& text_override,
                     std::uint8_t decimals);

}  // namespace opc_ui::recordings
