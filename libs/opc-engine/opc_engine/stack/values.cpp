#include <opc_engine/stack/values.hpp>

#include <ua/wire/services.hpp>

#include <opc_core/codec/text/value.hpp>

#include <fmt/format.h>

namespace opc_engine::stack {
namespace {

constexpr const char* type_mismatch = "Variant array do not match outer type";
constexpr const char* length_mismatch = "Variant array dimensions multiplied together do not equal the actual array length";

bool sendable(std::size_t kind) {
    using opc_core::BuiltinType;
    if (kind >= opc_core::structure_kind) return false;
    switch (static_cast<BuiltinType>(kind + 1)) {
    case BuiltinType::ExpandedNodeId:
    case BuiltinType::ExtensionObject:
    case BuiltinType::DataValue:
    case BuiltinType::Variant:
    case BuiltinType::DiagnosticInfo: return false;
    default: return true;
    }
}

bool all_of_type(const std::vector<opc_core::Variant>& values, opc_core::BuiltinType type) {
    for (const auto& v : values)
        if (v.builtin_type() != type) return false;
    return true;
}

// The body's fields in binary; a body that cannot be encoded is a null byte string.
opc_core::ExtensionObject::Binary binary_body(const opc_core::ExtensionObject& object) {
    using Body = opc_core::ExtensionObject;
    if (const auto* binary = std::get_if<Body::Binary>(&object.body)) return *binary;
    if (std::holds_alternative<opc_core::Structure>(object.body)) {
        auto message = ua::wire::from_extension(object);
        if (message) return {ua::wire::encode_body(*message)};
    }
    return {std::nullopt};
}

opc_core::ExtensionObject from_stack_extension(const opc_core::ExtensionObject& object) {
    if (std::holds_alternative<opc_core::ExtensionObject::NoBody>(object.body)) return {};
    return {object.type_id, binary_body(object)};
}

}  // namespace

Adapted<opc_core::Variant> to_stack_variant(const opc_core::Variant& variant) {
    if (!sendable(variant.index()))
        return std::unexpected(EngineError{
            fmt::format("the engine cannot send a {} value", opc_core::codec::text::variant_type_name(variant)),
            ua::status::Bad_NotSupported});
    return variant;
}

Adapted<opc_core::Value> to_stack_value(const opc_core::Value& value) {
    if (value.is_null()) return opc_core::Value{};
    if (const auto* scalar = value.scalar()) {
        auto sent = to_stack_variant(*scalar);
        if (!sent) return std::unexpected(std::move(sent.error()));
        return opc_core::Value{std::move(*sent)};
    }
    const auto& array = *value.array();
    std::vector<opc_core::Variant> elements;
    if (array.values) {
        elements.reserve(array.values->size());
        for (const auto& element : *array.values) {
            auto sent = to_stack_variant(element);
            if (!sent) return std::unexpected(std::move(sent.error()));
            elements.push_back(std::move(*sent));
        }
    }
    if (array.dimensions) {
        std::uint64_t product = array.dimensions->empty() ? 0 : 1;
        for (std::int32_t d : *array.dimensions) product *= d < 0 ? 0u : static_cast<std::uint32_t>(d);
        if (product != elements.size()) return std::unexpected(EngineError{length_mismatch, ua::status::Bad_InvalidArgument});
    }
    if (!all_of_type(elements, array.element_type))
        return std::unexpected(EngineError{type_mismatch, ua::status::Bad_InvalidArgument});
    opc_core::VariantArray sent{array.element_type, std::move(elements), std::nullopt};
    if (array.dimensions) {
        sent.dimensions.emplace();
        for (std::int32_t d : *array.dimensions) sent.dimensions->push_back(d < 0 ? 0 : d);
    }
    return opc_core::Value{std::move(sent)};
}

opc_core::Variant from_stack_variant(const opc_core::Variant& variant) {
    if (const auto* xml = std::get_if<opc_core::XmlElement>(&variant))
        return opc_core::XmlElement{xml->text ? xml->text : std::string("[null]")};
    if (const auto* object = std::get_if<opc_core::Box<opc_core::ExtensionObject>>(&variant))
        return opc_core::Box<opc_core::ExtensionObject>(from_stack_extension(**object));
    if (const auto* inner = std::get_if<opc_core::Box<opc_core::Value>>(&variant))
        return opc_core::Box<opc_core::Value>(from_stack_value(**inner));
    if (const auto* data = std::get_if<opc_core::Box<opc_core::DataValue>>(&variant))
        return opc_core::Box<opc_core::DataValue>(from_stack_data_value(**data));
    if (std::holds_alternative<opc_core::VariantList>(variant)) return opc_core::Box<opc_core::Value>(opc_core::Value{});
    return variant;
}

opc_core::Value from_stack_value(const opc_core::Value& value) {
    if (const auto* scalar = value.scalar()) return opc_core::Value{from_stack_variant(*scalar)};
    const auto* array = value.array();
    if (!array) return opc_core::Value{};
    opc_core::VariantArray out{array->element_type, std::vector<opc_core::Variant>{}, array->dimensions};
    if (array->values) {
        out.values->reserve(array->values->size());
        for (const auto& element : *array->values) out.values->push_back(from_stack_variant(element));
    }
    return opc_core::Value{std::move(out)};
}

opc_core::DataValue from_stack_data_value(const opc_core::DataValue& value) {
    opc_core::DataValue out = value;
    if (value.value) out.value = from_stack_value(*value.value);
    return out;
}

}  // namespace opc_engine::stack
