// The names of the standard attributes, by AttributeId (the table in attribute_table.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace opc_core::codec::text {

// The standard name of AttributeId 1 to 27 ("Value" for 13); none for any other id.
std::optional<std::string_view> attribute_name(std::uint32_t id);

}  // namespace opc_core::codec::text
