/*
 * Encodes values into the OPC UA binary form by appending to the byte buffer of one shared Writer.
 * write_variant puts a type byte first and write_variant_body the content, which leads back here
 * for nested variants, extension objects and diagnostic infos; the Writer's depth counts those
 * levels. Structures follow their schema field by field, with no names or types on the wire.
 * Checks run while writing, so a failed call leaves its partial bytes in the buffer and the caller
 * has to discard them. Null and empty stay apart: a null length is -1, an empty one 0.
 */
#include <opc_core/codec/writer.hpp>

#include <hvx_core/overloaded.hpp>

#include <opc_core/codec/schema.hpp>
#include <opc_core/codec/text/value.hpp>

#include <fmt/format.h>

#include <limits>

namespace opc_core::codec::writer {
namespace {

// Held as an unsigned 64-bit number so that sizes and counts compare with it without a sign
// conversion. Lengths on the wire are Int32, which makes this the largest count that can be
// written.
constexpr std::uint64_t max_int32 = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());

std::unexpected<EncodeError> error(EncodeError::Kind kind) { return std::unexpected(EncodeError{std::move(kind)}); }

Written too_long(std::string_view what) { return error(EncodeError::TooLong{std::string(what)}); }

// Raises the writer's depth for one nested write and lowers it on every way out.
class Nested {
public:
    explicit Nested(Writer& w) : w_(w) { ++w_.depth; }
    ~Nested() { --w_.depth; }
    // A copy would lower the depth a second time when destroyed, so the guard cannot be copied.
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;

private:
    Writer& w_;
};

// Has to be asked before a Nested is made, as the guard itself does not check. With a limit of 32,
// a writer at depth 31 may go down to 32, and one at 32 may not go further.
bool may_nest(const Writer& w) { return w.depth < w.limits.max_depth; }
Written too_deep(const Writer& w) { return error(EncodeError::TooDeep{w.limits.max_depth}); }

// Writes an Int32 byte count and then the bytes. The two characters ab become 02 00 00 00 61 62,
// an empty input just the count 0, and a null one the count -1 with nothing after it. The last
// argument serves only the error text.
Written write_length_prefixed(Writer& w, std::optional<std::span<const std::uint8_t>> bytes, std::string_view what) {
    if (!bytes) {
        write_int32(w, -1);
        return {};
    }
    // Checked before the cast below, which would turn a larger size into a wrong or negative
    // length.
    if (bytes->size() > max_int32) return too_long(what);
    write_int32(w, static_cast<std::int32_t>(bytes->size()));
    write_raw(w, *bytes);
    return {};
}

// Views the characters in place without a copy, so the text has to outlive the span.
std::span<const std::uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Used for each variant inside another value. write_variant does not touch the depth, so the level
// is checked and counted here, and the guard lowers it again even when the write fails.
Written write_nested_variant(Writer& w, const Value& value) {
    if (!may_nest(w)) return too_deep(w);
    Nested nested(w);
    return write_variant(w, value);
}

// True when the product of the dimensions equals the element count: 2 and 3 match six elements, 0
// and 5 match an empty list. An empty dimension list or a null element list never matches.
bool dimensions_match(const std::optional<std::vector<std::int32_t>>& dimensions, bool has_values, std::uint64_t count) {
    if (!dimensions || dimensions->empty() || !has_values) return false;
    std::uint64_t product = 1;
    for (std::int32_t dimension : *dimensions) {
        if (dimension < 0) return false;
        // A product that wrapped round could equal the count by chance, so overflow counts as a
        // mismatch.
        if (__builtin_mul_overflow(product, static_cast<std::uint64_t>(dimension), &product)) return false;
    }
    return product == count;
}

// Writes one field, or one element of an array field, after checking that the value has the very
// type the schema names. Nothing is converted: an Int16 in an Int32 field is an error, because the
// reader takes the width from the schema and would misread all that follows.
Written write_field_value(Writer& w, const SchemaField& field, const Variant& value) {
    if (field.type.is_schema()) {
        const auto* structure = std::get_if<Structure>(&value);
        if (structure == nullptr || structure->type_name != field.type.schema)
            return error(EncodeError::TypeMismatch{std::string(field.name), std::string(field.type.schema),
                                                   text::variant_type_name(value)});
        return write_structure(w, *structure);
    }
    // A structure or a nested list has no built-in type, so it differs from the expected one and
    // is refused here.
    if (value.builtin_type() != field.type.builtin)
        return error(EncodeError::TypeMismatch{std::string(field.name), std::string(field.type.name()),
                                               text::variant_type_name(value)});
    return write_variant_body(w, value);
}

// The value of the definition's field `index`: usually at the same place, else the first field
// with exactly that name.
const Variant* structure_field(const Structure& structure, std::size_t index, std::string_view name) {
    if (index < structure.fields.size() && structure.fields[index].name == name) return &structure.fields[index].value;
    for (const StructureField& field : structure.fields)
        if (field.name == name) return &field.value;
    // The caller reports this as MissingField.
    return nullptr;
}

}  // namespace

std::string EncodeError::text() const {
    // There is no catch-all, so a new error kind does not compile until it gets a text here.
    return std::visit(
        hvx_core::overloaded{
            [](const TypeMismatch& e) { return fmt::format("{}: expected {}, found {}", e.where, e.expected, e.found); },
            [](const MissingField& e) { return fmt::format("{} has no value for {}", e.type, e.field); },
            [](const UnknownStructure& e) { return fmt::format("no schema named {}", e.name); },
            [](const NoEncodingId& e) { return fmt::format("{} has no encoding id", e.name); },
            [](const NotStandalone& e) { return fmt::format("{} cannot be encoded on its own", e.what); },
            [](const TooLong& e) { return fmt::format("{} is longer than an Int32 can count", e.what); },
            [](const TooDeep& e) { return fmt::format("nesting is deeper than the limit of {}", e.limit); },
            [](const DimensionsMismatch&) { return std::string("ArrayDimensions do not match the array elements"); },
            [](const Unsupported& e) { return fmt::format("cannot encode: {}", e.what); },
            [](const RoundTrip& e) { return fmt::format("the encoded bytes do not decode: {}", e.failure.text()); },
        },
        kind);
}

// The first three parts go out as integers in wire byte order and the last eight bytes as they
// stand. A Guid whose text starts with 00112233 therefore starts with the bytes 33 22 11 00.
void write_guid(Writer& w, const Guid& guid) {
    write_uint32(w, guid.data1);
    write_uint16(w, guid.data2);
    write_uint16(w, guid.data3);
    write_raw(w, guid.data4);
}

Written write_string(Writer& w, std::optional<std::string_view> text) {
    if (!text) return write_length_prefixed(w, std::nullopt, "String");
    return write_length_prefixed(w, as_bytes(*text), "String");
}

Written write_byte_string(Writer& w, std::optional<std::span<const std::uint8_t>> bytes) {
    return write_length_prefixed(w, bytes, "ByteString");
}

// Picks the shortest form for a numeric id. Namespace 0 with id 85 takes two bytes, 00 55;
// namespace 2 with id 1000 takes four, 01 02 E8 03; namespace 300 with id 5 takes seven, 02 2C 01
// 05 00 00 00. The flags share the first byte with the form number, so they may use only its high
// bits; a plain NodeId passes 0.
Written write_node_id(Writer& w, const NodeId& node_id, std::uint8_t flags) {
    const std::uint16_t ns = node_id.namespace_index;
    return std::visit(
        hvx_core::overloaded{
            [&](std::uint32_t id) -> Written {
                if (ns == 0 && id < 256) {
                    // The form number of the two-byte encoding is 0, so the flags alone make up
                    // the byte. No namespace is written, which is why this form is limited to
                    // namespace 0.
                    write_byte(w, flags);
                    write_byte(w, static_cast<std::uint8_t>(id));
                } else if (ns < 256 && id < 65'536) {
                    write_byte(w, 0x01 | flags);
                    write_byte(w, static_cast<std::uint8_t>(ns));
                    write_uint16(w, static_cast<std::uint16_t>(id));
                } else {
                    write_byte(w, 0x02 | flags);
                    write_uint16(w, ns);
                    write_uint32(w, id);
                }
                return {};
            },
            [&](const std::string& id) -> Written {
                write_byte(w, 0x03 | flags);
                write_uint16(w, ns);
                return write_string(w, id);
            },
            [&](const Guid& id) -> Written {
                write_byte(w, 0x04 | flags);
                write_uint16(w, ns);
                write_guid(w, id);
                return {};
            },
            [&](const ByteString& id) -> Written {
                write_byte(w, 0x05 | flags);
                write_uint16(w, ns);
                return write_byte_string(w, id);
            },
        },
        node_id.identifier);
}

// The tail parts are announced by flags in the NodeId's first byte, so both must be known before
// write_node_id runs. The URI comes first, then the server index. An index of 0 is left out, and a
// reader takes its absence as 0.
Written write_expanded_node_id(Writer& w, const ExpandedNodeId& expanded) {
    std::uint8_t flags = 0;
    if (expanded.namespace_uri) flags |= 0x80;
    if (expanded.server_index != 0) flags |= 0x40;
    if (auto written = write_node_id(w, expanded.node_id, flags); !written) return written;
    if (expanded.namespace_uri)
        if (auto written = write_string(w, *expanded.namespace_uri); !written) return written;
    if (expanded.server_index != 0) write_uint32(w, expanded.server_index);
    return {};
}

Written write_qualified_name(Writer& w, const QualifiedName& name) {
    write_uint16(w, name.namespace_index);
    return write_string(w, name.name);
}

// The mask says which parts follow. A text that is present but empty still sets its bit and writes
// a length of 0, so it stays distinct from an absent one.
Written write_localized_text(Writer& w, const LocalizedText& text) {
    std::uint8_t mask = 0;
    if (text.locale) mask |= 0x01;
    if (text.text) mask |= 0x02;
    write_byte(w, mask);
    if (text.locale)
        if (auto written = write_string(w, *text.locale); !written) return written;
    if (text.text) return write_string(w, *text.text);
    return {};
}

Written write_variant(Writer& w, const Value& value) {
    if (value.is_null()) {
        // A null value is this one byte, type number 0, with no body.
        write_byte(w, 0x00);
        return {};
    }
    if (const Variant* scalar = value.scalar()) {
        auto type = scalar->builtin_type();
        // A structure or a nested list has no type number to put in the first byte, so it cannot
        // be a scalar here. A structure travels inside an ExtensionObject.
        if (!type) return error(EncodeError::NotStandalone{"Variant scalar"});
        write_byte(w, static_cast<std::uint8_t>(*type));
        return write_variant_body(w, *scalar);
    }
    const VariantArray& array = *value.array();
    // The low six bits hold the element type, 0x80 marks an array and 0x40 says that dimensions
    // follow. An Int32 array, type 6, with dimensions gives 0xC6.
    std::uint8_t mask = static_cast<std::uint8_t>(array.element_type) | 0x80;
    if (array.dimensions) mask |= 0x40;
    write_byte(w, mask);
    std::uint64_t count = 0;
    if (!array.values) {
        // The count stays 0 for a null list, and the dimension check also gets told that the list
        // is missing, so null is not taken for an empty array.
        write_int32(w, -1);
    } else {
        count = array.values->size();
        if (count > max_int32) return too_long("Variant array");
        write_int32(w, static_cast<std::int32_t>(count));
        for (const Variant& element : *array.values) {
            // Elements are written without a type byte of their own. One of another type would
            // shift the reading of all the elements after it, so it is refused.
            if (element.builtin_type() != array.element_type)
                return error(EncodeError::TypeMismatch{"Variant array element",
                                                       std::string(text::builtin_type_name(array.element_type)),
                                                       text::variant_type_name(element)});
            if (auto written = write_variant_body(w, element); !written) return written;
        }
    }
    // Dimensions come after the elements on the wire. A mismatch is therefore found when the
    // elements are already in the buffer.
    if (array.dimensions) {
        if (!dimensions_match(array.dimensions, array.values.has_value(), count))
            return error(EncodeError::DimensionsMismatch{});
        if (array.dimensions->size() > max_int32) return too_long("ArrayDimensions");
        write_int32(w, static_cast<std::int32_t>(array.dimensions->size()));
        for (std::int32_t dimension : *array.dimensions) write_int32(w, dimension);
    }
    return {};
}

// Writes the content alone, without a type byte, so the reader must know the type from a Variant's
// first byte or from a schema. Each number type has an overload of exactly its own width, which
// keeps a value from being widened or narrowed on the way. A structure or list cannot be written
// from here, as nothing would announce its type.
Written write_variant_body(Writer& w, const Variant& scalar) {
    return std::visit(
        hvx_core::overloaded{
            [&](bool v) -> Written {
                write_boolean(w, v);
                return {};
            },
            [&](std::int8_t v) -> Written {
                write_sbyte(w, v);
                return {};
            },
            [&](std::uint8_t v) -> Written {
                write_byte(w, v);
                return {};
            },
            [&](std::int16_t v) -> Written {
                write_int16(w, v);
                return {};
            },
            [&](std::uint16_t v) -> Written {
                write_uint16(w, v);
                return {};
            },
            [&](std::int32_t v) -> Written {
                write_int32(w, v);
                return {};
            },
            [&](std::uint32_t v) -> Written {
                write_uint32(w, v);
                return {};
            },
            [&](std::int64_t v) -> Written {
                write_int64(w, v);
                return {};
            },
            [&](std::uint64_t v) -> Written {
                write_uint64(w, v);
                return {};
            },
            [&](float v) -> Written {
                write_float(w, v);
                return {};
            },
            [&](double v) -> Written {
                write_double(w, v);
                return {};
            },
            [&](const NullableString& v) { return write_string(w, v); },
            [&](const DateTime& v) -> Written {
                write_int64(w, v.ticks);
                return {};
            },
            [&](const Guid& v) -> Written {
                write_guid(w, v);
                return {};
            },
            [&](const NullableByteString& v) { return write_byte_string(w, v); },
            [&](const XmlElement& v) { return write_string(w, v.text); },
            [&](const NodeId& v) { return write_node_id(w, v, 0); },
            [&](const ExpandedNodeId& v) { return write_expanded_node_id(w, v); },
            [&](const StatusCode& v) -> Written {
                write_uint32(w, v.code);
                return {};
            },
            [&](const QualifiedName& v) { return write_qualified_name(w, v); },
            [&](const LocalizedText& v) { return write_localized_text(w, v); },
            [&](const Box<ExtensionObject>& v) { return write_extension_object(w, *v); },
            [&](const Box<DataValue>& v) { return write_data_value(w, *v); },
            [&](const Box<Value>& v) { return write_nested_variant(w, *v); },
            [&](const Box<DiagnosticInfo>& v) { return write_diagnostic_info(w, *v); },
            [&](const Structure&) { return Written(error(EncodeError::NotStandalone{"Structure"})); },
            [&](const VariantList&) { return Written(error(EncodeError::NotStandalone{"Array"})); },
        },
        static_cast<const VariantData&>(scalar));
}

// Each part present sets its mask bit and is written below; value, status and source timestamp
// together give 0x07. The DataValue itself adds no depth, but the variant inside it does.
Written write_data_value(Writer& w, const DataValue& dv) {
    std::uint8_t mask = 0;
    if (dv.value) mask |= 0x01;
    if (dv.status) mask |= 0x02;
    if (dv.source_timestamp) mask |= 0x04;
    if (dv.server_timestamp) mask |= 0x08;
    if (dv.source_picoseconds) mask |= 0x10;
    if (dv.server_picoseconds) mask |= 0x20;
    write_byte(w, mask);
    if (dv.value)
        if (auto written = write_nested_variant(w, *dv.value); !written) return written;
    if (dv.status) write_uint32(w, *dv.status);
    if (dv.source_timestamp) write_int64(w, *dv.source_timestamp);
    // Each picosecond part follows its own timestamp, although the mask bits place both timestamps
    // before both picosecond parts. Writing in bit order would make a reader take the server time
    // from the wrong bytes.
    if (dv.source_picoseconds) write_uint16(w, *dv.source_picoseconds);
    if (dv.server_timestamp) write_int64(w, *dv.server_timestamp);
    if (dv.server_picoseconds) write_uint16(w, *dv.server_picoseconds);
    return {};
}

Written write_extension_object(Writer& w, const ExtensionObject& eo) {
    if (!may_nest(w)) return too_deep(w);
    Nested nested(w);
    // The id is written as given and is not derived from the body's type name.
    if (auto written = write_node_id(w, eo.type_id, 0); !written) return written;
    return std::visit(
        hvx_core::overloaded{
            [&](const ExtensionObject::NoBody&) -> Written {
                write_byte(w, 0x00);
                return {};
            },
            [&](const ExtensionObject::Binary& body) -> Written {
                write_byte(w, 0x01);
                return write_byte_string(w, body.bytes);
            },
            [&](const ExtensionObject::Xml& body) -> Written {
                write_byte(w, 0x02);
                // A null text becomes a length of -1, while an empty text goes through the line
                // below and gets 0.
                if (!body.text) return write_byte_string(w, std::nullopt);
                return write_byte_string(w, as_bytes(*body.text));
            },
            [&](const Structure& body) -> Written {
                write_byte(w, 0x01);
                // The body's length is known only after it is written, so four bytes are reserved
                // and filled in later. The place is kept as an index, because the buffer may move
                // as it grows and a pointer would dangle.
                const std::size_t placeholder = w.bytes.size();
                write_int32(w, 0);
                if (auto written = write_structure(w, body); !written) return written;
                // The four bytes of the length field do not count: with the placeholder at 10 and
                // the end at 34, the length is 34 - 10 - 4 = 20.
                const std::uint64_t length = w.bytes.size() - placeholder - 4;
                if (length > max_int32) return too_long("ExtensionObject body");
                const auto length32 = static_cast<std::int32_t>(length);
                // A small second Writer produces the length, so it gets the same byte order as any
                // other Int32. The copy overwrites the reserved bytes in place and leaves the
                // buffer's size as it is.
                Writer patch;
                write_int32(patch, length32);
                std::memcpy(w.bytes.data() + placeholder, patch.bytes.data(), 4);
                return {};
            },
        },
        eo.body);
}

// Each link of the inner chain passes through here and holds its guard until the links below it
// are done, so a long chain ends in TooDeep at the depth limit.
Written write_diagnostic_info(Writer& w, const DiagnosticInfo& info) {
    if (!may_nest(w)) return too_deep(w);
    Nested nested(w);
    std::uint8_t mask = 0;
    if (info.symbolic_id) mask |= 0x01;
    if (info.namespace_uri) mask |= 0x02;
    if (info.localized_text) mask |= 0x04;
    if (info.locale) mask |= 0x08;
    if (info.additional_info) mask |= 0x10;
    if (info.inner_status_code) mask |= 0x20;
    if (info.inner_diagnostic_info) mask |= 0x40;
    write_byte(w, mask);
    // The first four parts are Int32 indexes into a string table kept elsewhere in the message;
    // only the additional info carries its text here.
    if (info.symbolic_id) write_int32(w, *info.symbolic_id);
    if (info.namespace_uri) write_int32(w, *info.namespace_uri);
    // On the wire the locale comes before the text it qualifies, although its mask bit is the
    // higher one; peers (node-opcua among them) read the two in this order.
    if (info.locale) write_int32(w, *info.locale);
    if (info.localized_text) write_int32(w, *info.localized_text);
    if (info.additional_info)
        if (auto written = write_string(w, *info.additional_info); !written) return written;
    if (info.inner_status_code) write_uint32(w, *info.inner_status_code);
    // The inner info comes last and repeats the whole layout, starting with a mask of its own.
    if (info.inner_diagnostic_info) return write_diagnostic_info(w, **info.inner_diagnostic_info);
    return {};
}

// The schema decides the order and the set of fields. Values given in another order are found by
// name, and fields the schema does not know are left out without an error.
Written write_structure(Writer& w, const Structure& structure) {
    const Schema* schema = structure_by_name(structure.type_name);
    if (schema == nullptr) return error(EncodeError::UnknownStructure{structure.type_name});
    for (std::size_t i = 0; i < schema->fields.size(); ++i) {
        const SchemaField& field = schema->fields[i];
        const Variant* value = structure_field(structure, i, field.name);
        // Fields have no tags on the wire, so a gap cannot be skipped: a reader would take the
        // next field's bytes for this one.
        if (value == nullptr) return error(EncodeError::MissingField{std::string(schema->name), std::string(field.name)});
        if (!field.is_array) {
            if (auto written = write_field_value(w, field, *value); !written) return written;
            continue;
        }
        // The field must hold a list, even for a single element; a bare scalar is a type mismatch.
        const auto* list = std::get_if<VariantList>(value);
        if (list == nullptr)
            return error(EncodeError::TypeMismatch{std::string(field.name), fmt::format("{}[]", field.type.name()),
                                                   text::variant_type_name(*value)});
        // A null list is written as the count -1. An empty one goes on below and writes the count
        // 0 with no elements.
        if (!*list) {
            write_int32(w, -1);
            continue;
        }
        if ((*list)->size() > max_int32) return too_long("array");
        write_int32(w, static_cast<std::int32_t>((*list)->size()));
        // Each element is checked like a single field of the same type, so an error names the
        // field but not the position in the list.
        for (const Variant& element : **list)
            if (auto written = write_field_value(w, field, element); !written) return written;
    }
    return {};
}

}  // namespace opc_core::codec::writer
