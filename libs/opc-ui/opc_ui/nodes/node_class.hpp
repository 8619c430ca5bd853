// A node's class as the plug-in and the engine keep it: the number of its OPC UA NodeClass bit plus
// one (Object, bit 0, is 1; View, bit 7, is 8), 0 when unspecified, and `class_unknown` while the
// plug-in has neither read it nor found it in the engine's cache.
#pragma once

#include <cstdint>
#include <string_view>

namespace opc_ui::nodes {

inline constexpr std::uint8_t class_unspecified = 0;
inline constexpr std::uint8_t class_object = 1;
inline constexpr std::uint8_t class_variable = 2;
inline constexpr std::uint8_t class_method = 3;
inline constexpr std::uint8_t class_object_type = 4;
inline constexpr std::uint8_t class_variable_type = 5;
inline constexpr std::uint8_t class_reference_type = 6;
inline constexpr std::uint8_t class_data_type = 7;
inline constexpr std::uint8_t class_view = 8;
inline constexpr std::uint8_t class_unknown = 255;

// The name of a kept class ("Variable"); "Unspecified" for 0 and for anything past View.
std::string_view class_name(std::uint8_t node_class);

}  // namespace opc_ui::nodes
