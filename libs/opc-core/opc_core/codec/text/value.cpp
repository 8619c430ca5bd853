/*
 * Turns a variant or a whole value into names and plain text. value_plain_text walks a value and
 * hands each element to variant_plain_text, which picks a form by the type held and falls back to
 * variant_type_name for containers. Nothing here keeps state, and null content or a time that
 * cannot be formatted ends as empty text rather than as an error.
 */
#include <opc_core/codec/text/value.hpp>

#include <hvx_core/hex_text.hpp>
#include <hvx_core/overloaded.hpp>

#include <opc_core/codec/text/datetime.hpp>
#include <opc_core/codec/text/number.hpp>
#include <opc_core/codec/text/status.hpp>
#include <opc_core/nodeid/guid.hpp>
#include <opc_core/nodeid/text.hpp>

#include <fmt/format.h>

#include <array>
#include <iterator>
#include <type_traits>

namespace opc_core::codec::text {
namespace {

// Indexed by the type's number minus one, so the order is fixed by the numbering: Boolean is 1 and
// sits at index 0, DiagnosticInfo is 25 and sits at index 24.
constexpr std::array<std::string_view, 25> builtin_names = {
    "Boolean",       "SByte",          "Byte",         "Int16",         "UInt16",          "Int32",
    "UInt32",        "Int64",          "UInt64",       "Float",         "Double",          "String",
    "DateTime",      "Guid",           "ByteString",   "XmlElement",    "NodeId",          "ExpandedNodeId",
    "StatusCode",    "QualifiedName",  "LocalizedText", "ExtensionObject", "DataValue",     "Variant",
    "DiagnosticInfo",
};

std::string text_or_empty(const NullableString& text) { return text ? *text : std::string(); }

}  // namespace

std::string_view builtin_type_name(BuiltinType type) {
    // The type must be in 1 to 25: the index is not checked, and 0 would wrap round to the largest
    // std::size_t.
    return builtin_names[static_cast<std::size_t>(type) - 1];
}

std::string variant_type_name(const Variant& variant) {
    if (auto type = variant.builtin_type()) return std::string(builtin_type_name(*type));
    if (const auto* structure = std::get_if<Structure>(&variant)) return structure->type_name;
    return "array";
}

std::optional<BuiltinType> value_builtin_type(const Value& value) {
    if (const Variant* scalar = value.scalar()) return scalar->builtin_type();
    // An array knows its element type even when its element list is null or empty.
    if (const VariantArray* array = value.array()) return array->element_type;
    return std::nullopt;
}

std::optional<std::string> number_text(const Variant& variant) {
    // DateTime and StatusCode wrap their number in a type of their own, so they reach the last
    // branch and give none. fmt prints the 8-bit integers as numbers: a Byte of 65 gives 65, not
    // the letter A.
    return std::visit(
        [](const auto& v) -> std::optional<std::string> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) return v ? "true" : "false";
            else if constexpr (std::is_same_v<T, float>) return format_float(v);
            else if constexpr (std::is_same_v<T, double>) return format_double(v);
            else if constexpr (std::is_integral_v<T>) return fmt::format("{}", v);
            else return std::nullopt;
        },
        static_cast<const VariantData&>(variant));
}

std::string variant_plain_text(const Variant& variant) {
    // For arithmetic types the constrained template wins over the catch-all at the end.
    // number_text has a branch for each of those types, which is why its result is dereferenced
    // without a check.
    return std::visit(
        hvx_core::overloaded{
            [&variant]<class T>(const T&) -> std::string requires std::is_arithmetic_v<T> { return *number_text(variant); },
            [](const NullableString& s) { return text_or_empty(s); },
            [](const DateTime& t) { return format_datetime(t.ticks).value_or(std::string()); },
            [](const Guid& g) {
                std::string out;
                nodeid::guid::write_guid(out, g);
                return out;
            },
            [](const NullableByteString& bytes) {
                // The empty separator joins the digits, so the bytes 0A FF give 0AFF. Null and
                // zero-length byte strings look the same in the text.
                return bytes ? hvx_core::hex::spaced(*bytes, "") : std::string();
            },
            [](const XmlElement& xml) { return text_or_empty(xml.text); },
            [](const NodeId& id) { return nodeid::text::node_id_text(id); },
            [](const ExpandedNodeId& id) { return nodeid::text::expanded_node_id_text(id); },
            [](const StatusCode& s) { return status_csv_text(s.code).str(); },
            [](const QualifiedName& q) { return fmt::format("{}:{}", q.namespace_index, text_or_empty(q.name)); },
            [](const LocalizedText& t) { return text_or_empty(t.text); },
            [&variant](const auto&) { return variant_type_name(variant); },
        },
        variant);
}

std::string value_plain_text(const Value& value) {
    if (const Variant* scalar = value.scalar()) return variant_plain_text(*scalar);
    const VariantArray* array = value.array();
    // A null element list reads like a null value, as empty text, while a list with no elements
    // gives [].
    if (array == nullptr || !array->values) return {};
    std::string out = "[";
    for (std::size_t i = 0; i < array->values->size(); ++i) {
        if (i > 0) out += ", ";
        out += variant_plain_text((*array->values)[i]);
    }
    out += ']';
    return out;
}

}  // namespace opc_core::codec::text
