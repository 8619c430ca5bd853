// OPC UA messages for the trace tests, built with the project's own writer: a service structure
// starts from its schema with every field at its zero value (arrays empty), the test sets the
// fields it is about, and `msg` wraps the encoded body in one final MSG chunk. A fixture that does
// not fit its schema throws, which fails the test (or the benchmark) that built it.
#pragma once

#include <opc_core/codec/schema.hpp>
#include <opc_core/codec/writer.hpp>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ua_messages {

using namespace opc_core;
using Bytes = std::vector<std::uint8_t>;

[[noreturn]] inline void fixture_fault(std::string what) { throw std::logic_error("fixture: " + what); }

inline Variant zero_of(BuiltinType type) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        static const Variant zeros[] = {Variant{std::in_place_index<I>}...};
        return zeros[static_cast<std::size_t>(type) - 1];
    }(std::make_index_sequence<25>{});
}

// The structure of that schema with every field at its zero value.
inline Structure blank(std::string_view name) {
    const codec::Schema* schema = codec::structure_by_name(name);
    if (schema == nullptr) fixture_fault("no schema " + std::string(name));
    Structure out{std::string(name), {}};
    for (const codec::SchemaField& field : schema->fields) {
        Variant value = field.is_array ? Variant{VariantList{std::vector<Variant>{}}}
                        : field.type.is_schema() ? Variant{blank(field.type.schema)}
                                                 : zero_of(field.type.builtin);
        out.fields.push_back(StructureField{std::string(field.name), std::move(value)});
    }
    return out;
}

// The field of that name, which must exist.
inline Variant& at(Structure& s, std::string_view name) {
    for (auto& field : s.fields)
        if (field.name == name) return field.value;
    fixture_fault(s.type_name + " has no " + std::string(name));
}

inline Structure& sub(Structure& s, std::string_view name) { return std::get<Structure>(at(s, name)); }

// `blank(name)` with the named fields set.
inline Structure make(std::string_view name, std::initializer_list<std::pair<std::string_view, Variant>> fields) {
    Structure s = blank(name);
    for (const auto& [field, value] : fields) at(s, field) = value;
    return s;
}

inline Variant list(std::vector<Variant> elements) { return Variant{VariantList{std::move(elements)}}; }
inline Variant null_list() { return Variant{VariantList{}}; }
inline Variant status(std::uint32_t code) { return Variant{StatusCode{code}}; }
inline Variant boxed(DataValue dv) { return Variant{Box<DataValue>{std::move(dv)}}; }
inline Variant object(std::uint32_t encoding_id, Structure body) {
    return Variant{Box<ExtensionObject>{ExtensionObject{NodeId{0, encoding_id}, std::move(body)}}};
}
// An ExtensionObject holding `body`, under the encoding id its schema names.
inline Variant object(Structure body) {
    const codec::Schema* schema = codec::structure_by_name(body.type_name);
    const std::uint32_t id = schema && schema->encoding_id ? *schema->encoding_id : 0;
    return object(id, std::move(body));
}

inline DataValue data_value(std::optional<Value> value, std::optional<std::uint32_t> code = std::nullopt) {
    DataValue dv;
    dv.value = std::move(value);
    dv.status = code;
    return dv;
}

inline void put_u32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// `body` as one final chunk of `type` on channel 5 with token 7: headers, TypeId, encoded body.
inline Bytes chunk_of(std::string_view type, const Structure& body, std::uint32_t request_id = 1) {
    const codec::Schema* schema = codec::structure_by_name(body.type_name);
    if (schema == nullptr || !schema->encoding_id) fixture_fault("no encoding id for " + body.type_name);
    const std::uint32_t id = *schema->encoding_id;
    codec::writer::Writer w;
    if (auto written = codec::writer::write_structure(w, body); !written) fixture_fault(written.error().text());
    Bytes b(type.begin(), type.end());
    b.push_back('F');
    put_u32(b, static_cast<std::uint32_t>(8 + 16 + 4 + w.bytes.size()));
    put_u32(b, 5);
    put_u32(b, 7);
    put_u32(b, request_id);
    put_u32(b, request_id);
    b.insert(b.end(), {0x01, 0x00, static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8)});
    b.insert(b.end(), w.bytes.begin(), w.bytes.end());
    return b;
}

inline Bytes msg(const Structure& body, std::uint32_t request_id = 1) { return chunk_of("MSG", body, request_id); }

}  // namespace ua_messages

namespace ua_messages {

// An OpenSecureChannel chunk under `policy_uri` without certificates; its body is readable only
// under the policy None.
inline Bytes opn(const Structure& body, std::string_view policy_uri) {
    Bytes chunk = chunk_of("OPN", body);
    Bytes header;
    put_u32(header, 0);
    put_u32(header, static_cast<std::uint32_t>(policy_uri.size()));
    header.insert(header.end(), policy_uri.begin(), policy_uri.end());
    put_u32(header, 0xFFFF'FFFFu);  // no sender certificate
    put_u32(header, 0xFFFF'FFFFu);  // no thumbprint
    // The symmetric channel and token ids (bytes 8 to 15) give way to the asymmetric header.
    Bytes out(chunk.begin(), chunk.begin() + 8);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), chunk.begin() + 16, chunk.end());
    const auto size = static_cast<std::uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return out;
}

// A connection message: the 8-byte header, then the structure's fields.
inline Bytes connection(std::string_view type, const Structure& body) {
    codec::writer::Writer w;
    if (auto written = codec::writer::write_structure(w, body); !written) fixture_fault(written.error().text());
    Bytes b(type.begin(), type.end());
    b.push_back('F');
    put_u32(b, static_cast<std::uint32_t>(8 + w.bytes.size()));
    b.insert(b.end(), w.bytes.begin(), w.bytes.end());
    return b;
}

inline Structure request(std::string_view name, std::uint32_t handle,
                         std::initializer_list<std::pair<std::string_view, Variant>> fields) {
    Structure s = make(name, fields);
    at(sub(s, "RequestHeader"), "RequestHandle") = Variant{handle};
    return s;
}

inline Structure response(std::string_view name, std::uint32_t handle, std::uint32_t service_result,
                          std::initializer_list<std::pair<std::string_view, Variant>> fields) {
    Structure s = make(name, fields);
    Structure& header = sub(s, "ResponseHeader");
    at(header, "RequestHandle") = Variant{handle};
    at(header, "ServiceResult") = status(service_result);
    return s;
}

}  // namespace ua_messages
