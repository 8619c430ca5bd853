/*
 * Turns payload bytes into the views' own JSON model and renders single values as short styled
 * texts. parse_json has the parser build a tree, turns down a top level that is not an array or
 * object, and copies the rest through from_node into a JsonValue that owns its strings.
 * json_value_text then gives a value's text with its class, and value_colour maps that class to a
 * palette colour.
 */
#include <mqtt_ui/views/value_texts.hpp>

#include <hvx_core/json_tree.hpp>
#include <hvx_core/shortest_decimal.hpp>

#include <fmt/format.h>

#include <string_view>

namespace mqtt_ui::views {
namespace {

// Recurses once per nesting level; the depth limit parse_json hands to the parser is what bounds
// the stack here.
JsonValue from_node(const hvx_core::json::Node& node) {
    using Kind = hvx_core::json::Node::Kind;
    switch (node.kind) {
    case Kind::Null: return {JsonValue::Null{}};
    case Kind::Bool: return {node.boolean};
    case Kind::Integer:
        // Sign and magnitude are stored apart and joined as text, so no signed type has to hold
        // the number: negative with magnitude 5 gives "-5".
        return {JsonValue::Number{fmt::format("{}{}", node.negative ? "-" : "", node.magnitude)}};
    case Kind::Float: return {JsonValue::Number{hvx_core::shortest_decimal::plain(node.number)}};
    case Kind::String: return {node.text};
    case Kind::Array: {
        JsonValue::Array array;
        array.items.reserve(node.items.size());
        for (const auto& item : node.items) array.items.push_back(from_node(item));
        return {std::move(array)};
    }
    case Kind::Object: {
        JsonValue::Object object;
        object.members.reserve(node.members.size());
        for (const auto& member : node.members) object.members.emplace_back(member.key, from_node(member.value));
        return {std::move(object)};
    }
    }
    return {JsonValue::Null{}};
}

}  // namespace

tessel_ui::Colour value_colour(const tessel_ui::theme::Colours& palette, ValueClass cls) {
    switch (cls) {
    case ValueClass::Number: return palette.code_number;
    case ValueClass::Bool: return palette.code_keyword;
    case ValueClass::Text: return palette.code_string;
    case ValueClass::Null: return palette.text_muted;
    // Without a default label, a compiler that warns about unhandled enumerators can point here
    // when a class is added.
    case ValueClass::Other: break;
    }
    return palette.text;
}

std::optional<JsonValue> parse_json(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto tree = hvx_core::json::parse_tree(text, json_max_depth);
    if (!tree) return std::nullopt;
    // A bare 42 may parse, but it stops here; [42] goes on.
    if (tree->kind != hvx_core::json::Node::Kind::Array && tree->kind != hvx_core::json::Node::Kind::Object)
        return std::nullopt;
    return from_node(*tree);
}

ValueText json_value_text(const JsonValue& value, bool raw) {
    struct Texts {
        bool raw;
        ValueText operator()(const JsonValue::Null&) const { return {"null", ValueClass::Null}; }
        ValueText operator()(bool b) const { return {b ? "true" : "false", ValueClass::Bool}; }
        ValueText operator()(const JsonValue::Number& n) const { return {n.text, ValueClass::Number}; }
        ValueText operator()(const std::string& s) const { return {raw ? s : "\"" + s + "\"", ValueClass::Text}; }
        ValueText operator()(const JsonValue::Array& a) const { return {fmt::format("[{}]", a.items.size()), ValueClass::Other}; }
        ValueText operator()(const JsonValue::Object&) const { return {"{\u2026}", ValueClass::Other}; }
    };
    return std::visit(Texts{raw}, value.value);
}

}  // namespace mqtt_ui::views
