// Values on their way to and from a server. The engine and the stack share one value model, so
// the way out is a check of what a server can be sent, and the way back puts what a server sent
// into the forms the views rely on.
#pragma once

#include <opc_engine/engine/shared.hpp>

#include <opc_core/value.hpp>

#include <cstdint>
#include <expected>

namespace opc_engine::stack {

using engine::shared::EngineError;

template <class T>
using Adapted = std::expected<T, EngineError>;

// One scalar as it is sent: the built-in types except ExpandedNodeId, ExtensionObject,
// DataValue, Variant and DiagnosticInfo, which fail with "the engine cannot send a {type} value"
// (Bad_NotSupported), as do a structure (by its type name) and a nested array ("array").
Adapted<opc_core::Variant> to_stack_variant(const opc_core::Variant& variant);

// A whole value as it is sent: null stays null; an array's elements are converted in order and
// must match its element type and its dimensions (Bad_InvalidArgument).
Adapted<opc_core::Value> to_stack_value(const opc_core::Value& value);

// What a server sent, as the views take it: a null XmlElement reads "[null]", a nested array in
// a scalar position becomes a null Variant, an ExtensionObject keeps its body as binary bytes
// (no body: the null type id), nested Variants and DataValues are converted the same way.
opc_core::Variant from_stack_variant(const opc_core::Variant& variant);
opc_core::Value from_stack_value(const opc_core::Value& value);
opc_core::DataValue from_stack_data_value(const opc_core::DataValue& value);

}  // namespace opc_engine::stack
