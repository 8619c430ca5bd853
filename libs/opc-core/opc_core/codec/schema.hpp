// Structure schemas: the wire layout of the UA TCP connection messages (OPC 10000-6 §7.1.2) and of
// the service structures the workbench decodes and encodes (OPC 10000-4), one static table of 90
// definitions looked up by name and by DefaultBinary encoding id.
#pragma once

#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace opc_core::codec {

// How a number in a schema field is shown. 0 to 9 are enumerations shown with their member name.
enum class DisplayHint : std::uint8_t {
    TimestampsToReturn = 0,
    BrowseDirection = 1,
    NodeClass = 2,
    MonitoringMode = 3,
    MessageSecurityMode = 4,
    ApplicationType = 5,
    UserTokenType = 6,
    SecurityTokenRequestType = 7,
    DataChangeTrigger = 8,
    DeadbandType = 9,
    Plain = 10,
    AttributeId = 12,
    ByteSize = 13,
    MessageSize = 14,  // 0 means no limit
    ChunkCount = 15,   // 0 means no limit
};

// The type of a schema field: a built-in type, or another schema named by its name.
struct FieldType {
    BuiltinType builtin = BuiltinType::Boolean;  // meaningful when `schema` is empty
    std::string_view schema;

    constexpr FieldType(BuiltinType type) : builtin(type) {}                   // NOLINT: table rows
    constexpr FieldType(std::string_view schema_name) : schema(schema_name) {}  // NOLINT: table rows
    constexpr FieldType(const char* schema_name) : schema(schema_name) {}       // NOLINT: table rows

    constexpr bool is_schema() const { return !schema.empty(); }
    // The schema's name or the built-in type's standard name.
    std::string_view name() const;
};

struct SchemaField {
    FieldType type;
    std::string_view name;
    DisplayHint hint = DisplayHint::Plain;
    bool is_array = false;  // an Int32 length, then the elements
};

struct Schema {
    std::optional<std::uint32_t> encoding_id;  // namespace-0 numeric id of the DefaultBinary encoding
    std::string_view name;
    std::span<const SchemaField> fields;  // in wire order
};

// The 90 schemas in table order.
extern const std::span<const Schema> SCHEMAS;

// Exact, case-sensitive name match; null when there is none.
const Schema* structure_by_name(std::string_view name);
// Only the schemas that carry an encoding id are found.
const Schema* structure_by_encoding_id(std::uint32_t encoding_id);
// The schema name for a namespace-0 numeric NodeId that is a schema's encoding id.
std::optional<std::string_view> encoding_id_name(const NodeId& node_id);

// The fewest bytes one value of a built-in type occupies on the wire.
std::uint64_t builtin_min_size(BuiltinType type);
// `total` plus the fewest bytes the field can occupy, saturating at the largest value: 4 for an
// array (its length), the sum over a schema's fields (1 for a schema without fields or unknown),
// else the built-in size.
std::uint64_t min_encoded_size(std::uint64_t total, const SchemaField& field);

}  // namespace opc_core::codec
