// Node metadata built by hand, as the answers of a server would fill it: attributes, references
// and the EURange and EngineeringUnits property values in their binary encoding.
#pragma once

#include <opc_ui/nodes/node_meta.hpp>
#include <opc_ui/nodes/node_summary.hpp>

#include <opc_engine/engine/service_results.hpp>

#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace opc_ui_test {

// The status is not touched here, so it stays at what a fresh DataValue holds; extension() hands
// its finished object through this as well.
inline opc_core::DataValue good(opc_core::Variant v) {
    opc_core::DataValue d;
    d.value = opc_core::Value(std::move(v));
    return d;
}
// Without `v` only the status is filled and the value stays as a fresh DataValue has it. With
// both, the answer carries a value next to its status.
inline opc_core::DataValue with_status(std::uint32_t status, std::optional<opc_core::Variant> v = std::nullopt) {
    opc_core::DataValue d;
    if (v) d.value = opc_core::Value(std::move(*v));
    d.status = status;
    return d;
}
inline opc_core::Variant text(std::string s) { return opc_core::Variant(opc_core::NullableString(std::move(s))); }
// The arguments come text first, while LocalizedText takes the locale first. Both are optional
// strings, so a swap here would still compile.
inline opc_core::Variant localized(std::optional<std::string> text, std::optional<std::string> locale = std::nullopt) {
    return opc_core::Variant(opc_core::LocalizedText{std::move(locale), std::move(text)});
}
// An Int32 array 1, 2, ... n.
inline opc_core::DataValue int_array(std::int32_t n) {
    opc_core::VariantArray array;
    array.element_type = opc_core::BuiltinType::Int32;
    // Creates the list before the loop pushes into it; for n = 0 the result is an array that is
    // present and empty.
    array.values.emplace();
    for (std::int32_t i = 1; i <= n; ++i) array.values->push_back(opc_core::Variant(i));
    opc_core::DataValue d;
    d.value = opc_core::Value(std::move(array));
    return d;
}
inline opc_core::NodeId ns0(std::uint32_t n) { return opc_core::NodeId{0, n}; }

// `node_class` is not worked out from `attributes`: a test that needs it passes it as well.
inline opc_ui::nodes::NodeMeta meta_of(std::vector<opc_ui::nodes::AttrValue> attributes,
                                       std::optional<opc_ui::nodes::EngineClass> node_class = std::nullopt) {
    opc_ui::nodes::NodeMeta meta;
    meta.attributes = std::move(attributes);
    meta.node_class = node_class;
    return meta;
}

// A reference of type ns=0;i=`type` to `target`; names none when empty.
inline opc_engine::engine::shared::ReferenceRow reference(std::uint32_t type, opc_core::NodeId target, std::string name,
                                                          bool forward = true, std::uint8_t target_class = 2) {
    opc_engine::engine::shared::ReferenceRow r;
    // Types other than 46 and 40 get the last name; the id on the next line keeps the number
    // passed in.
    r.reference_type = type == 46 ? "HasProperty" : type == 40 ? "HasTypeDefinition" : "HasComponent";
    r.reference_type_id = ns0(type);
    r.is_forward = forward;
    r.node = std::move(target);
    if (!name.empty()) {
        r.browse_name = opc_core::QualifiedName{0, name};
        r.display_name.text = name;
    }
    r.node_class = static_cast<opc_engine::engine::shared::NodeClass>(target_class);
    return r;
}

// Lowest byte first. `bytes` may be at most 8, since a shift by 64 or more is undefined for a
// 64-bit value.
inline void put_le(opc_core::ByteString& out, std::uint64_t bits, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}
// A four-byte length, then the bytes with no terminator: "bar" becomes 03 00 00 00 62 61 72. An
// empty string is a length of 0.
inline void put_string(opc_core::ByteString& out, const std::string& s) {
    put_le(out, static_cast<std::uint32_t>(s.size()), 4);
    out.insert(out.end(), s.begin(), s.end());
}
// Only the body is filled; the object's other fields keep their defaults.
inline opc_core::DataValue extension(opc_core::ByteString body) {
    opc_core::ExtensionObject object;
    object.body = opc_core::ExtensionObject::Binary{std::move(body)};
    return good(opc_core::Variant(opc_core::Box<opc_core::ExtensionObject>(std::move(object))));
}
// A Range of two doubles.
inline opc_core::DataValue eu_range(double low, double high) {
    opc_core::ByteString body;
    // The bit pattern is written, not a converted number, and low must come before high: 16 bytes
    // in all.
    put_le(body, std::bit_cast<std::uint64_t>(low), 8);
    put_le(body, std::bit_cast<std::uint64_t>(high), 8);
    return extension(std::move(body));
}
// An EUInformation whose DisplayName is `shown`.
inline opc_core::DataValue eu_information(const std::string& shown) {
    opc_core::ByteString body;
    put_string(body, "http://www.opcfoundation.org/UA/units/un/cefact");
    put_le(body, 4408652, 4);
    // With the locale bit unset, the string that follows is read as the text.
    body.push_back(2);  // text only
    put_string(body, shown);
    return extension(std::move(body));
}

// Parts as "[style]text" one after another: [P] Plain, [N] Number, [L] Literal, [T] Text,
// [M] Muted, [B] Bad, [U] Uncertain.
inline std::string parts_text(const std::vector<opc_ui::nodes::TextPart>& parts) {
    // Indexed by the style's number, so the order must follow the enum. Neighbours of one style
    // are not merged; each part brings its own mark.
    static constexpr const char* marks[] = {"[P]", "[N]", "[L]", "[T]", "[M]", "[B]", "[U]"};
    std::string out;
    for (const auto& part : parts) out += std::string(marks[static_cast<int>(part.style)]) + part.text;
    return out;
}

}  // namespace opc_ui_test
