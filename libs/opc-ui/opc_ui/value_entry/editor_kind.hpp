// Which value editor a node's or a method argument's type calls for: the built-in scalar types from
// Boolean to String, alone or as a one-dimensional array. Anything else is explained, not edited.
#pragma once

#include <opc_core/node_id.hpp>

#include <cstdint>
#include <string>
#include <variant>

namespace opc_ui::value_entry {

// The editable types, numbered as the built-in type id minus one.
enum class EditKind : std::uint8_t {
    Boolean = 0,
    SByte,
    Byte,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Float,
    Double,
    String,
};

struct Editable {
    EditKind kind = EditKind::Boolean;
    bool array = false;
    friend bool operator==(const Editable&, const Editable&) = default;
};

// An editor for the type, or the sentence that says why there is none.
using EditorKind = std::variant<Editable, std::string>;

// Namespace-0 data types i=1 to i=12 with value rank -1 (scalar) or 1 (array) are editable; another
// rank gives "ValueRank {} is not edited here yet", another data type "DataType {} is not edited
// here yet" with its NodeId text (the rank then does not matter).
EditorKind node_type_text(const opc_core::NodeId& data_type, std::int32_t value_rank);

}  // namespace opc_ui::value_entry
