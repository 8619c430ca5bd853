// The fixed names of the node page: attributes (opc-core's table), their declared types, the
// built-in data types, the node classes and the value ranks.
#include <opc_ui/nodes/node_summary.hpp>

#include <opc_core/codec/text/attributes.hpp>

#include <fmt/format.h>

#include <array>
#include <bit>

namespace opc_ui::nodes {

namespace {

// Indexed by attribute id minus 1: attribute 14 is entry 13, "NodeId". The entries for 6, 7 and 13
// are empty; for 13, attribute_row puts in the type text of its context instead.
constexpr std::array<std::string_view, 22> declared_types{
    "NodeId", "Int32",   "QualifiedName", "LocalizedText", "LocalizedText", "",        "",
    "Boolean", "Boolean", "LocalizedText", "Boolean",      "Byte",          "",        "NodeId",
    "Int32",  "UInt32[]", "Byte",         "Byte",          "Double",        "Boolean", "Boolean",
    "Boolean",
};

// Indexed by the numeric id in namespace 0 minus 1, so the order must not change: id 11 is entry
// 10, "Double".
constexpr std::array<std::string_view, 29> data_type_names{
    "Boolean",  "SByte",          "Byte",       "Int16",         "UInt16",        "Int32",       "UInt32",
    "Int64",    "UInt64",         "Float",      "Double",        "String",        "DateTime",    "Guid",
    "ByteString", "XmlElement",   "NodeId",     "ExpandedNodeId", "StatusCode",   "QualifiedName",
    "LocalizedText", "Structure", "DataValue",  "BaseDataType",  "DiagnosticInfo", "Number",     "Integer",
    "UInteger", "Enumeration",
};

constexpr std::array<std::string_view, 8> class_names{"Object",       "Variable",      "Method",   "ObjectType",
                                                      "VariableType", "ReferenceType", "DataType", "View"};

// Indexed by rank plus 3, from -3 up to 1.
constexpr std::array<std::string_view, 5> rank_names{"ScalarOrOneDimension", "Any", "Scalar", "OneOrMoreDimensions",
                                                     "OneDimension"};

}  // namespace

std::string_view attribute_name(std::uint8_t attribute) {
    return opc_core::codec::text::attribute_name(attribute).value_or(std::string_view{});
}

std::string_view declared_type_text(std::uint8_t attribute) {
    // The lower bound matters as much as the upper one: attribute 0 would index before the table.
    return attribute >= 1 && attribute <= declared_types.size() ? declared_types[attribute - 1] : std::string_view{};
}

std::optional<std::string_view> builtin_data_type_name(const opc_core::NodeId& data_type) {
    const auto* number = std::get_if<std::uint32_t>(&data_type.identifier);
    // Only numeric ids in namespace 0 have a name here. The null test on number must stay before
    // the two comparisons that read through it.
    if (data_type.namespace_index != 0 || !number || *number < 1 || *number > data_type_names.size()) return std::nullopt;
    return data_type_names[*number - 1];
}

// Turns a NodeClass mask into a class number by the position of its single bit: 8 has bit 3 set
// and gives 4, ObjectType. Zero and mixed masks fail the popcount. The lowest negative value also
// has just one bit set, and the upper bound rejects it.
std::optional<std::uint8_t> node_class_of(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    if (std::popcount(bits) != 1 || bits > 0x80u) return std::nullopt;
    return static_cast<std::uint8_t>(std::countr_zero(bits) + 1);
}

std::string_view class_name(std::uint8_t node_class) {
    if (node_class == class_unspecified || node_class > class_view) return "Unspecified";
    return class_names[node_class - 1];
}

// Takes the mask, unlike class_name, which takes the number: 4 is "Method" here but "ObjectType"
// there.
std::string_view node_class_name(std::int32_t node_class) { return class_name(node_class_of(node_class).value_or(class_unspecified)); }

// Rank -1 is entry 2, "Scalar"; rank 3 is outside the table and reads "3 dimensions".
std::string value_rank_name(std::int32_t rank) {
    if (rank >= -3 && rank <= 1) return std::string(rank_names[static_cast<std::size_t>(rank + 3)]);
    return fmt::format("{} dimensions", rank);
}

// The pointer leads into meta.attributes and is void once that vector is cleared or grows. Null
// when the attribute was not read.
const AttrValue* find_attribute(const NodeMeta& meta, std::uint8_t attribute) {
    for (const AttrValue& a : meta.attributes)
        if (a.attribute == attribute) return &a;
    return nullptr;
}

}  // namespace opc_ui::nodes
