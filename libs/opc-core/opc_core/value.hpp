// The OPC UA value model shared by the codec, the OPC UA stack, the engine and the views: the 25
// built-in types of OPC 10000-6 §5.1.2, decoded structures and arrays, and the shapes a value can
// take (null, one scalar, an array with optional dimensions).
#pragma once

#include <opc_core/box.hpp>
#include <opc_core/node_id.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace opc_core {

// The built-in type ids of OPC 10000-6 §5.1.2, Boolean 1 to DiagnosticInfo 25.
enum class BuiltinType : std::uint8_t {
    Boolean = 1,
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
    DateTime,
    Guid,
    ByteString,
    XmlElement,
    NodeId,
    ExpandedNodeId,
    StatusCode,
    QualifiedName,
    LocalizedText,
    ExtensionObject,
    DataValue,
    Variant,
    DiagnosticInfo,
};

// The built-in type with this id, or none outside 1 to 25.
std::optional<BuiltinType> builtin_type_from_id(unsigned id);

// OPC UA strings and byte strings distinguish null from empty.
using NullableString = std::optional<std::string>;
using NullableByteString = std::optional<ByteString>;

// 100-nanosecond ticks since 1601-01-01 00:00:00 UTC (OPC 10000-6 §5.2.2.5).
struct DateTime {
    std::int64_t ticks = 0;
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

struct StatusCode {
    std::uint32_t code = 0;
    friend bool operator==(const StatusCode&, const StatusCode&) = default;
};

// A status code's severity, its top two bits: 00 Good, 01 Uncertain, 10 and 11 Bad.
constexpr bool is_good(std::uint32_t code) { return code < 0x4000'0000u; }
constexpr bool is_uncertain(std::uint32_t code) { return (code >> 30) == 1; }
constexpr bool is_bad(std::uint32_t code) { return (code & 0x8000'0000u) != 0; }

struct XmlElement {
    NullableString text;
    friend bool operator==(const XmlElement&, const XmlElement&) = default;
};

struct QualifiedName {
    std::uint16_t namespace_index = 0;
    NullableString name;
    friend bool operator==(const QualifiedName&, const QualifiedName&) = default;
};

struct LocalizedText {
    NullableString locale;
    NullableString text;
    friend bool operator==(const LocalizedText&, const LocalizedText&) = default;
};

struct Variant;
struct Value;
struct DataValue;
struct ExtensionObject;
struct DiagnosticInfo;
struct StructureField;

// A structure decoded field by field (or built by the user), named by its type.
struct Structure {
    std::string type_name;
    std::vector<StructureField> fields;
    friend bool operator==(const Structure&, const Structure&) = default;
};

// A list of scalars in a scalar position (an array nested in an array); null is absent.
using VariantList = std::optional<std::vector<Variant>>;

// One scalar of the value model. The alternatives are the 27 kinds in this order: kinds 0 to 24
// are the built-in types 1 to 25 (the kind is the type id minus one), kind 25 a `Structure` and
// kind 26 a nested array. ExtensionObject, DataValue, the Variant inside a Variant (a whole
// `Value`) and DiagnosticInfo are boxed because they contain Variants themselves.
using VariantData = std::variant<bool,                      // Boolean
                                 std::int8_t,               // SByte
                                 std::uint8_t,              // Byte
                                 std::int16_t,              // Int16
                                 std::uint16_t,             // UInt16
                                 std::int32_t,              // Int32
                                 std::uint32_t,             // UInt32
                                 std::int64_t,              // Int64
                                 std::uint64_t,             // UInt64
                                 float,                     // Float
                                 double,                    // Double
                                 NullableString,            // String
                                 DateTime,                  // DateTime
                                 Guid,                      // Guid
                                 NullableByteString,        // ByteString
                                 XmlElement,                // XmlElement
                                 NodeId,                    // NodeId
                                 ExpandedNodeId,            // ExpandedNodeId
                                 StatusCode,                // StatusCode
                                 QualifiedName,             // QualifiedName
                                 LocalizedText,             // LocalizedText
                                 Box<ExtensionObject>,      // ExtensionObject
                                 Box<DataValue>,            // DataValue
                                 Box<Value>,                // Variant
                                 Box<DiagnosticInfo>,       // DiagnosticInfo
                                 Structure,                 // decoded structure
                                 VariantList>;              // nested array

inline constexpr std::size_t structure_kind = 25;
inline constexpr std::size_t array_kind = 26;

struct Variant : VariantData {
    using VariantData::VariantData;

    // The built-in type of this scalar, or none for a `Structure` and a nested array.
    std::optional<BuiltinType> builtin_type() const {
        if (index() >= structure_kind) return std::nullopt;
        return static_cast<BuiltinType>(index() + 1);
    }

    // Exact equality: the same kind and the same payload, a Float or Double by its bit pattern, so
    // that a NaN equals the same NaN (a value compares equal to its own copy) and 0.0 differs from
    // -0.0. Every container of the model compares its Variants with it.
    friend bool operator==(const Variant& a, const Variant& b);
};

// The value of the ten numeric kinds (SByte to Double) as a double, the nearest one for 64-bit
// integers past 2^53; none for every other kind, Boolean included.
std::optional<double> numeric_value(const Variant& variant);

struct StructureField {
    std::string name;
    Variant value;
    friend bool operator==(const StructureField&, const StructureField&) = default;
};

// An OPC UA array: its element type, the elements (null when absent) and, for a matrix, the
// length of each dimension.
struct VariantArray {
    BuiltinType element_type = BuiltinType::Boolean;
    std::optional<std::vector<Variant>> values;
    std::optional<std::vector<std::int32_t>> dimensions;
    friend bool operator==(const VariantArray&, const VariantArray&) = default;
};

// The shape of a value: null, one scalar or an array.
using ValueData = std::variant<std::monostate, Variant, VariantArray>;

struct Value : ValueData {
    using ValueData::ValueData;

    bool is_null() const { return index() == 0; }
    const Variant* scalar() const { return std::get_if<Variant>(this); }
    const VariantArray* array() const { return std::get_if<VariantArray>(this); }
};

// A value with its quality and timestamps (OPC 10000-4 §7.11); every part may be absent.
struct DataValue {
    std::optional<Value> value;
    std::optional<std::uint32_t> status;
    std::optional<std::int64_t> source_timestamp;
    std::optional<std::uint16_t> source_picoseconds;
    std::optional<std::int64_t> server_timestamp;
    std::optional<std::uint16_t> server_picoseconds;
    friend bool operator==(const DataValue&, const DataValue&) = default;
};

// An encoded structure with the NodeId of its encoding (OPC 10000-6 §5.2.2.15). The body is
// absent, decoded, or kept raw as binary or XML bytes (either may be null).
struct ExtensionObject {
    struct NoBody {
        friend bool operator==(const NoBody&, const NoBody&) = default;
    };
    struct Binary {
        NullableByteString bytes;
        friend bool operator==(const Binary&, const Binary&) = default;
    };
    struct Xml {
        NullableString text;
        friend bool operator==(const Xml&, const Xml&) = default;
    };
    using Body = std::variant<NoBody, Structure, Binary, Xml>;

    NodeId type_id;
    Body body;
    friend bool operator==(const ExtensionObject&, const ExtensionObject&) = default;
};

// Vendor-specific diagnostics (OPC 10000-4 §7.12): indexes into the response's string table,
// additional text and an inner status with its own diagnostics.
struct DiagnosticInfo {
    std::optional<std::int32_t> symbolic_id;
    std::optional<std::int32_t> namespace_uri;
    std::optional<std::int32_t> localized_text;
    std::optional<std::int32_t> locale;
    NullableString additional_info;
    std::optional<std::uint32_t> inner_status_code;
    std::optional<Box<DiagnosticInfo>> inner_diagnostic_info;
    friend bool operator==(const DiagnosticInfo&, const DiagnosticInfo&) = default;
};

// The debug text of the model: one line showing every member, for places where a value has no
// shorter display form and for logs. Alternatives read `Name(payload)` (`Null` and `None` bare),
// records `Name { member: text, ... }`, optionals `Some(x)` or `None`, lists `[a, b]` (a byte string
// as its decimal bytes), texts quoted and escaped, floats in their shortest form with at least one
// decimal ("1.0") and an exponent from 1e16 up and below 1e-4 ("2.5e-7"). Scalar Int32 5 reads
// Scalar(Int32(5)); a null string String(None), an empty one String(Some("")).
std::string debug_text(const Value& value);
std::string debug_text(const Variant& variant);
std::string debug_text(const VariantArray& array);
std::string debug_text(const Structure& structure);
std::string debug_text(const ExtensionObject& object);
std::string debug_text(const DataValue& value);
std::string debug_text(const DiagnosticInfo& info);
std::string debug_text(const Guid& guid);
std::string debug_text(const NodeId& node_id);
std::string debug_text(const ExpandedNodeId& node_id);
std::string debug_text(const QualifiedName& name);
std::string debug_text(const LocalizedText& text);
std::string debug_text(StatusCode status);
std::string debug_text(DateTime time);
std::string debug_text(BuiltinType type);

}  // namespace opc_core
