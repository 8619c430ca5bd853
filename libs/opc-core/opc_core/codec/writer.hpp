// The OPC UA binary writer (OPC 10000-6 §5.2, little-endian throughout): values of the value
// model, decoded structures by their schema, and the primitives the OPC UA stack writes directly.
// Writing appends to the writer's buffer; on failure the bytes appended so far stay and the
// caller discards the buffer.
#pragma once

#include <opc_core/codec/decode_error.hpp>
#include <opc_core/codec/decoder.hpp>
#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <bit>
#include <cstdint>
#include <cstring>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace opc_core::codec::writer {

// Why a value could not be written. `text()` is the sentence shown to the user.
struct EncodeError {
    struct TypeMismatch {
        std::string where;
        std::string expected;
        std::string found;
        friend bool operator==(const TypeMismatch&, const TypeMismatch&) = default;
    };
    struct MissingField {
        std::string type;
        std::string field;
        friend bool operator==(const MissingField&, const MissingField&) = default;
    };
    struct UnknownStructure {
        std::string name;
        friend bool operator==(const UnknownStructure&, const UnknownStructure&) = default;
    };
    struct NoEncodingId {
        std::string name;
        friend bool operator==(const NoEncodingId&, const NoEncodingId&) = default;
    };
    struct NotStandalone {
        std::string what;
        friend bool operator==(const NotStandalone&, const NotStandalone&) = default;
    };
    struct TooLong {
        std::string what;
        friend bool operator==(const TooLong&, const TooLong&) = default;
    };
    struct TooDeep {
        std::uint64_t limit;
        friend bool operator==(const TooDeep&, const TooDeep&) = default;
    };
    struct DimensionsMismatch {
        friend bool operator==(const DimensionsMismatch&, const DimensionsMismatch&) = default;
    };
    struct Unsupported {
        std::string what;
        friend bool operator==(const Unsupported&, const Unsupported&) = default;
    };
    struct RoundTrip {
        DecodeError failure;
        friend bool operator==(const RoundTrip&, const RoundTrip&) = default;
    };

    using Kind = std::variant<TypeMismatch, MissingField, UnknownStructure, NoEncodingId, NotStandalone, TooLong,
                              TooDeep, DimensionsMismatch, Unsupported, RoundTrip>;
    Kind kind;

    template <class T>
    const T* get() const {
        return std::get_if<T>(&kind);
    }
    std::string text() const;

    friend bool operator==(const EncodeError&, const EncodeError&) = default;
};

using Written = std::expected<void, EncodeError>;

// The output and the nesting counter. Callers that write a whole Variant start `depth` at 1, those
// that write a structure body directly start it at 0; only `limits.max_depth` is used here.
struct Writer {
    std::vector<std::uint8_t> bytes;
    Limits limits;
    std::uint64_t depth = 0;
};

// ---- primitives: they cannot fail ----

template <class T>
inline void write_le(Writer& w, T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) {
        auto raw = std::bit_cast<std::array<std::uint8_t, sizeof(T)>>(value);
        w.bytes.insert(w.bytes.end(), raw.rbegin(), raw.rend());
    } else {
        const std::size_t at = w.bytes.size();
        w.bytes.resize(at + sizeof(T));
        std::memcpy(w.bytes.data() + at, &value, sizeof(T));
    }
}

inline void write_boolean(Writer& w, bool v) { write_le<std::uint8_t>(w, v ? 1 : 0); }
inline void write_sbyte(Writer& w, std::int8_t v) { write_le(w, v); }
inline void write_byte(Writer& w, std::uint8_t v) { write_le(w, v); }
inline void write_int16(Writer& w, std::int16_t v) { write_le(w, v); }
inline void write_uint16(Writer& w, std::uint16_t v) { write_le(w, v); }
inline void write_int32(Writer& w, std::int32_t v) { write_le(w, v); }
inline void write_uint32(Writer& w, std::uint32_t v) { write_le(w, v); }
inline void write_int64(Writer& w, std::int64_t v) { write_le(w, v); }
inline void write_uint64(Writer& w, std::uint64_t v) { write_le(w, v); }
inline void write_float(Writer& w, float v) { write_le(w, v); }
inline void write_double(Writer& w, double v) { write_le(w, v); }
inline void write_raw(Writer& w, std::span<const std::uint8_t> raw) { w.bytes.insert(w.bytes.end(), raw.begin(), raw.end()); }
// `data1` UInt32, `data2` and `data3` UInt16, then the 8 bytes of `data4`.
void write_guid(Writer& w, const Guid& guid);

// ---- values ----

// Int32 length and the bytes, or Int32 -1 for null.
Written write_string(Writer& w, std::optional<std::string_view> text);
Written write_byte_string(Writer& w, std::optional<std::span<const std::uint8_t>> bytes);
// The smallest form for a numeric identifier, the fixed form for the others, with `flags` ORed
// into the encoding byte (0x80 namespace URI and 0x40 server index of an ExpandedNodeId).
Written write_node_id(Writer& w, const NodeId& node_id, std::uint8_t flags = 0);
Written write_expanded_node_id(Writer& w, const ExpandedNodeId& expanded);
Written write_qualified_name(Writer& w, const QualifiedName& name);
Written write_localized_text(Writer& w, const LocalizedText& text);

// One whole Variant for a value: null, a scalar, or an array with optional dimensions.
Written write_variant(Writer& w, const Value& value);
// One scalar without its encoding byte.
Written write_variant_body(Writer& w, const Variant& scalar);
Written write_data_value(Writer& w, const DataValue& data_value);
Written write_extension_object(Writer& w, const ExtensionObject& extension_object);
Written write_diagnostic_info(Writer& w, const DiagnosticInfo& info);
// The fields of a decoded structure in its schema's order.
Written write_structure(Writer& w, const Structure& structure);

}  // namespace opc_core::codec::writer
