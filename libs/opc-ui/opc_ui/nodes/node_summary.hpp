// The node page's facts of one node, prepared once when the node cache is published so that the
// page only lays them out: its name, description, class, type definition and number of children,
// its value as the items grid shows it, and one row per attribute read, each drawn in styled pieces.
// A pure function of the node's id and what is known of it.
//
// The pieces of the node summary that turn one attribute into its row (nodes/attribute_rows.cpp)
// and the Value attribute into the items grid's record (nodes/value_row.cpp), and the small
// questions the node answers ask of a read value: is it a scalar of a type, which number or text
// does it hold, and which text explains an answer that is no use.
#pragma once

#include <opc_ui/items/item_rows.hpp>
#include <opc_ui/nodes/node_meta.hpp>

#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace opc_ui::nodes {

// How a piece of text is drawn; the view picks the colour.
enum class TextStyle : std::uint8_t {
    Plain = 0,      // ordinary value text
    Number = 1,     // numbers, arrays, dimension lists
    Literal = 2,    // true/false, node class names
    Text = 3,       // quoted strings
    Muted = 4,      // units, type names, "null", bit names, annotations
    Bad = 5,        // the status of an attribute whose read failed
    Uncertain = 6,  // the status suffix of an Uncertain value
};

struct TextPart {
    std::string text;
    TextStyle style = TextStyle::Plain;
    friend bool operator==(const TextPart&, const TextPart&) = default;
};

struct AttrRow {
    std::string name;
    std::vector<TextPart> parts;
    std::string type_text;  // may be empty
    std::optional<opc_core::NodeId> link;
    std::uint8_t attribute = 0;
    friend bool operator==(const AttrRow&, const AttrRow&) = default;
};

struct UnitRow {
    std::vector<TextPart> parts;
    std::string_view label;  // "EURange" or "EngineeringUnits"
    friend bool operator==(const UnitRow&, const UnitRow&) = default;
};

struct NodeSummary {
    std::optional<double> read_ms;
    std::optional<std::uint32_t> children;  // when the references are known
    std::optional<double> min_sampling;
    items::ItemRow value_row;  // the Value attribute as the items grid shows it
    std::string name;
    std::string description;
    std::vector<AttrRow> rows;  // in the order of the attributes read
    std::string data_type;      // "[]" appended for arrays
    std::vector<UnitRow> unit_rows;
    std::optional<std::string> type_definition;
    opc_core::NodeId node_id;
    std::uint32_t attribute_count = 0;
    bool access_known = false;
    std::uint8_t access_level = 0;
    std::uint8_t user_access_level = 0;
    bool historizing = false;
    EngineClass node_class = EngineClass::Unspecified;  // Unspecified when not known
};

NodeSummary node_summary(const opc_core::NodeId& node, const NodeMeta& meta);

// The OPC UA name of an attribute id 1 to 27; empty for any other id.
std::string_view attribute_name(std::uint8_t attribute);

// The type an attribute is declared with ("NodeId", "Int32", ...); empty for those without one.
std::string_view declared_type_text(std::uint8_t attribute);

// The name of a namespace-0 data type 1 to 29 ("Boolean" ... "Enumeration"), else none.
std::optional<std::string_view> builtin_data_type_name(const opc_core::NodeId& data_type);

// The class named by the set bit of a NodeClass value; "Unspecified" unless exactly one of bits 0
// to 7 is set.
std::string_view node_class_name(std::int32_t node_class);

// "Scalar", "Any", ... for -3 to 1, else "{} dimensions".
std::string value_rank_name(std::int32_t rank);

// The first attribute with this id, or null.
const AttrValue* find_attribute(const NodeMeta& meta, std::uint8_t attribute);

// What every row may need of the whole node, worked out before the rows.
struct RowContext {
    const opc_core::NodeId* node = nullptr;
    std::string data_type;       // with "[]" for an array
    std::string data_type_bare;  // without it
    std::string unit;
    std::optional<std::uint8_t> range_decimals;
};

// The row of one attribute; the Value row also fills `summary.value_row`, and the access, sampling
// and historizing rows their members of `summary`.
AttrRow attribute_row(const AttrValue& attribute, const RowContext& context, NodeSummary& summary);

// The Value attribute as the items grid keeps an item, and the parts of its row.
std::vector<TextPart> value_parts(const AttrValue& attribute, const RowContext& context, NodeSummary& summary);

using opc_core::is_bad;
using opc_core::is_uncertain;

// The scalar of this type the value holds, or none (no value, null, an array, another type).
template <class T>
const T* scalar_of(const opc_core::DataValue* value) {
    const opc_core::Variant* scalar = value && value->value ? value->value->scalar() : nullptr;
    return scalar ? std::get_if<T>(scalar) : nullptr;
}

// A scalar of a numeric type (SByte to UInt64, Float, Double) as a double; none otherwise.
std::optional<double> scalar_number(const opc_core::DataValue* value);

// Cut towards zero; NaN gives 0, values beyond the range saturate.
std::int64_t saturating_int(double value);

// A scalar String present and not empty, or a scalar LocalizedText whose text is present and not
// empty; none otherwise.
std::optional<std::string> value_text_of(const opc_core::DataValue* value);

// Why a read answer is no use: "the server did not answer the Read" without a value or status,
// else the status's name (severity word and code for an unlisted one).
std::string read_failure_text(const opc_core::DataValue* value);

}  // namespace opc_ui::nodes
