// Which value editor a type calls for, and the rules by which a typed text becomes an OPC UA value
// of one of the twelve editable built-in types, or the sentence that says why it cannot. A method's
// inputs and a node's written value are typed this way; the sentences reach the user unchanged.
// Pure; nothing here fails by throwing.
#pragma once

#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace opc_ui::value_entry {

// Which value editor a node's or a method argument's type calls for: the built-in scalar types from
// Boolean to String, alone or as a one-dimensional array. Anything else is explained, not edited.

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

__extension__ typedef __int128 Int128;  // the width in which typed integers are checked

// The kind's OPC UA type name: "Boolean" ... "String".
std::string_view kind_name(opc_core::BuiltinType kind);

// The type text beside a value field: the kind's name, "[]" after it for an array ("Int32[]"); for
// a type not edited here, the DataType's NodeId text ("i=13", "ns=2;i=3001").
std::string kind_text(const EditorKind& kind, const opc_core::NodeId& data_type);

// A signed integer in decimal with "," between groups of three digits: -32,768.
std::string bound_text(Int128 value);

// One value. Every kind but String reads the text without the white space around it; a String is
// the text exactly as typed and never fails. Failures: "Not a number" (Float and Double that are
// not finite numbers), "Float tops out at {}", "true or false", "{} takes a whole number" (an
// integer of the wrong shape, or too long for 128 bits), "{} is {} … {}" (out of the kind's range).
std::expected<opc_core::Variant, std::string> parse_scalar(opc_core::BuiltinType kind, std::string_view text);

// The elements of a one-dimensional array, the text cut at every "," (empty pieces count). In a
// String array "\," is a comma and "\\" a backslash inside an element. Failures: "Enter at least
// one value, separated by commas" for a blank text, and "Element {}: {}" for the first piece that
// fails, numbered from 0.
std::expected<std::vector<opc_core::Variant>, std::string> parse_array(opc_core::BuiltinType kind, std::string_view text);

// The text an editor starts with for a node's current value, such that `parse_input` reads it back
// as that value: a String array's elements joined by "," alone (its elements keep their blanks,
// their commas and backslashes get a backslash), every other value as `views::plain_value_text` shows it.
std::string editor_text(const opc_core::Value& value);

// One input as a method call sends it: a scalar, or an array of the kind's built-in type without
// dimensions; an argument that is not edited here gives its editor kind's explanation.
std::expected<opc_core::Value, std::string> parse_input(const EditorKind& kind, std::string_view text);

// The text a fresh input starts with: "false" for a Boolean scalar, "" for a String scalar, "0"
// for any other scalar, and "" for an array or an argument that is not edited here.
std::string default_input_text(const EditorKind& kind);

}  // namespace opc_ui::value_entry
