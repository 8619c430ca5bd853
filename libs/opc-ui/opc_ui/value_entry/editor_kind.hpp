// Which value editor a node's or a method argument's type calls for: the built-in scalar types from
// Boolean to String, alone or as a one-dimensional array. Anything else is explained, not edited.
#pragma once

#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace opc_ui::value_entry {

// The built-in types a value editor takes, by type id: Boolean (1) to String (12).
inline constexpr opc_core::BuiltinType first_editable_type = opc_core::BuiltinType::Boolean;
inline constexpr opc_core::BuiltinType last_editable_type = opc_core::BuiltinType::String;

// The built-in type of a type id when an editor takes it, else none.
std::optional<opc_core::BuiltinType> editable_type(std::uint32_t type_id);

struct Editable {
    opc_core::BuiltinType kind = first_editable_type;  // one of the editable types
    bool array = false;                                 // the editor's shape: a one-dimensional array
    friend bool operator==(const Editable&, const Editable&) = default;
};

// An editor for the type, or the sentence that says why there is none.
using EditorKind = std::variant<Editable, std::string>;

// Namespace-0 data types i=1 to i=12 with value rank -1 (scalar) or 1 (array) are editable; another
// rank gives "ValueRank {} is not edited here yet", another data type "DataType {} is not edited
// here yet" with its NodeId text (the rank then does not matter).
EditorKind node_type_text(const opc_core::NodeId& data_type, std::int32_t value_rank);

}  // namespace opc_ui::value_entry
