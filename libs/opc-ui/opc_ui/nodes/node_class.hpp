// A node's class as the plug-in keeps it: the number of the engine's NodeClass (Object is 1, View
// is 8, 0 when unspecified), and `class_unknown` while the plug-in has neither read it nor found it
// in the engine's cache.
#pragma once

#include <opc_engine/engine/node_class.hpp>

#include <cstdint>
#include <string_view>
#include <utility>

namespace opc_ui::nodes {

using EngineClass = opc_engine::engine::shared::NodeClass;

// The number the plug-in keeps for a class the engine reports.
constexpr std::uint8_t class_number(EngineClass node_class) { return std::to_underlying(node_class); }

inline constexpr std::uint8_t class_unspecified = class_number(EngineClass::Unspecified);
inline constexpr std::uint8_t class_object = class_number(EngineClass::Object);
inline constexpr std::uint8_t class_variable = class_number(EngineClass::Variable);
inline constexpr std::uint8_t class_method = class_number(EngineClass::Method);
inline constexpr std::uint8_t class_object_type = class_number(EngineClass::ObjectType);
inline constexpr std::uint8_t class_variable_type = class_number(EngineClass::VariableType);
inline constexpr std::uint8_t class_reference_type = class_number(EngineClass::ReferenceType);
inline constexpr std::uint8_t class_data_type = class_number(EngineClass::DataType);
inline constexpr std::uint8_t class_view = class_number(EngineClass::View);
inline constexpr std::uint8_t class_unknown = 255;

// The name of a kept class ("Variable"); "Unspecified" for 0 and for anything past View.
std::string_view class_name(std::uint8_t node_class);

}  // namespace opc_ui::nodes
