// Built-in scalars, Variants and structures by schema.
#include <opc_core/codec/decode.hpp>

#include <opc_core/codec/text/decoded.hpp>
#include <opc_core/codec/text/value.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_core::codec {
namespace {

// Reserve no more than this many elements ahead of reading them, whatever an array declares.
constexpr std::size_t max_reserved_elements = 65'536;

template <class T>
std::unexpected<DecodeError> pass(Decoded<T>& failed) {
    return std::unexpected(std::move(failed.error()));
}

std::unexpected<DecodeError> reset_to(Decoder& decoder, std::size_t start, DecodeError error) {
    decoder.position = start;
    error.offset = start;
    return std::unexpected(std::move(error));
}

// Raises a counter for a nested decode and lowers it on every way out.
class Raise {
public:
    explicit Raise(std::uint64_t& counter) : counter_(counter) { ++counter_; }
    ~Raise() { --counter_; }
    Raise(const Raise&) = delete;
    Raise& operator=(const Raise&) = delete;

private:
    std::uint64_t& counter_;
};

class RaiseSuppress {
public:
    explicit RaiseSuppress(Decoder& decoder) : decoder_(decoder) { ++decoder_.suppress; }
    ~RaiseSuppress() { --decoder_.suppress; }
    RaiseSuppress(const RaiseSuppress&) = delete;
    RaiseSuppress& operator=(const RaiseSuppress&) = delete;

private:
    Decoder& decoder_;
};

NullableString string_value(const Decoder& decoder, const std::optional<std::string_view>& text) {
    if (!text) return std::nullopt;
    return decoder.build_values ? std::string(*text) : std::string();
}

// Reads a fixed-size number into a Variant.
template <class T>
Decoded<Variant> number(Decoder& decoder) {
    auto value = detail::read_le<T>(decoder);
    if (!value) return pass(value);
    return Variant{*value};
}

// The built-in types whose decoders push their own path segment.
bool names_itself(BuiltinType type) {
    return type == BuiltinType::ExtensionObject || type == BuiltinType::DataValue || type == BuiltinType::DiagnosticInfo;
}

}  // namespace

Decoded<DecodedScalar> decode_scalar(Decoder& decoder, BuiltinType type, DisplayHint hint, bool compact,
                                     PathSegment name, bool want_text) {
    using B = BuiltinType;
    DecodedScalar out;
    Decoded<Variant> value = Variant{};
    switch (type) {
        case B::Boolean: {
            auto b = read_boolean(decoder);
            if (!b) return pass(b);
            value = Variant{*b};
            break;
        }
        case B::SByte: value = number<std::int8_t>(decoder); break;
        case B::Byte: value = number<std::uint8_t>(decoder); break;
        case B::Int16: value = number<std::int16_t>(decoder); break;
        case B::UInt16: value = number<std::uint16_t>(decoder); break;
        case B::Int32: value = number<std::int32_t>(decoder); break;
        case B::UInt32: value = number<std::uint32_t>(decoder); break;
        case B::Int64: value = number<std::int64_t>(decoder); break;
        case B::UInt64: value = number<std::uint64_t>(decoder); break;
        case B::Float: value = number<float>(decoder); break;
        case B::Double: value = number<double>(decoder); break;
        case B::DateTime: {
            auto ticks = read_int64(decoder);
            if (!ticks) return pass(ticks);
            value = Variant{DateTime{*ticks}};
            break;
        }
        case B::StatusCode: {
            auto code = read_uint32(decoder);
            if (!code) return pass(code);
            value = Variant{StatusCode{*code}};
            break;
        }
        case B::String:
        case B::XmlElement: {
            auto text = read_string(decoder);
            if (!text) return pass(text);
            if (want_text) out.text = text::quoted_text(*text, compact ? "null" : "null (-1)");
            NullableString held = string_value(decoder, *text);
            out.value = type == B::String ? Variant{std::move(held)} : Variant{XmlElement{std::move(held)}};
            return out;
        }
        case B::ByteString: {
            auto bytes = read_byte_string(decoder);
            if (!bytes) return pass(bytes);
            if (want_text) {
                if (!*bytes)
                    out.text = compact ? "null" : "null (-1)";
                else
                    out.text = compact ? text::hex_preview(**bytes) : fmt::format("{} bytes", (*bytes)->size());
            }
            NullableByteString held;
            if (*bytes) held = decoder.build_values ? ByteString((*bytes)->begin(), (*bytes)->end()) : ByteString();
            out.value = Variant{std::move(held)};
            return out;
        }
        case B::Guid: {
            auto guid = read_guid(decoder);
            if (!guid) return pass(guid);
            value = Variant{*guid};
            break;
        }
        case B::NodeId: {
            auto id = read_node_id(decoder);
            if (!id) return pass(id);
            value = Variant{std::move(*id)};
            break;
        }
        case B::ExpandedNodeId: {
            auto id = read_expanded_node_id(decoder);
            if (!id) return pass(id);
            value = Variant{std::move(*id)};
            break;
        }
        case B::QualifiedName: {
            auto ns = read_uint16(decoder);
            if (!ns) return pass(ns);
            auto text = read_string(decoder);
            if (!text) return pass(text);
            NullableString held;
            if (*text) held = std::string(**text);
            value = Variant{QualifiedName{*ns, std::move(held)}};
            break;
        }
        case B::LocalizedText: {
            auto mask = read_byte(decoder);
            if (!mask) return pass(mask);
            LocalizedText localized;
            if (*mask & 0x01) {
                auto locale = read_string(decoder);
                if (!locale) return pass(locale);
                if (*locale) localized.locale = std::string(**locale);
            }
            if (*mask & 0x02) {
                auto text = read_string(decoder);
                if (!text) return pass(text);
                if (*text) localized.text = std::string(**text);
            }
            value = Variant{std::move(localized)};
            break;
        }
        case B::ExtensionObject: {
            auto eo = decode_extension_object(decoder, name);
            if (!eo) return pass(eo);
            out.value = Variant{Box<ExtensionObject>{std::move(*eo)}};
            if (want_text) out.text = text::variant_text(out.value);
            return out;
        }
        case B::DataValue: {
            // Inside a Variant the DataValue's one-line text shows its value, so keep the value.
            const bool saved = decoder.build_values;
            if (decoder.suppress > 0 && want_text) decoder.build_values = true;
            auto dv = decode_data_value(decoder, name);
            decoder.build_values = saved;
            if (!dv) return pass(dv);
            out.value = Variant{Box<DataValue>{std::move(*dv)}};
            if (want_text) out.text = text::variant_text(out.value);
            return out;
        }
        case B::DiagnosticInfo: {
            auto info = decode_diagnostic_info(decoder, name);
            if (!info) return pass(info);
            out.value = Variant{Box<DiagnosticInfo>{std::move(*info)}};
            if (want_text) out.text = text::variant_text(out.value);
            return out;
        }
        case B::Variant: {
            if (decoder.depth >= decoder.limits.max_depth)
                return fail(decoder, DecodeErrorKind::TooDeep{decoder.limits.max_depth});
            Raise depth(decoder.depth);
            RaiseSuppress suppress(decoder);
            auto nested = decode_variant(decoder, want_text);
            if (!nested) return pass(nested);
            out.value = Variant{Box<Value>{std::move(nested->value)}};
            out.text = std::move(nested->text);
            return out;
        }
    }
    if (!value) return pass(value);
    out.value = std::move(*value);
    if (want_text) out.text = compact ? text::variant_text(out.value) : text::hinted_text(out.value, hint);
    return out;
}

Decoded<DecodedValue> decode_variant(Decoder& decoder, bool want_text) {
    auto mask = read_byte(decoder);
    if (!mask) return pass(mask);
    DecodedValue out;
    if (*mask == 0) {
        if (want_text) out.text = "null";
        return out;
    }
    const auto type_id = static_cast<unsigned>(*mask & 0x3F);
    if (type_id < 1 || type_id > 25) return fail(decoder, DecodeErrorKind::BadVariantMask{*mask});
    const auto type = static_cast<BuiltinType>(type_id);

    if ((*mask & 0x80) == 0) {
        if (*mask & 0x40) return fail(decoder, DecodeErrorKind::BadVariantMask{*mask});
        auto scalar = decode_scalar(decoder, type, DisplayHint::Plain, true, std::string_view("Value"), want_text);
        if (!scalar) return pass(scalar);
        if (want_text) out.text = fmt::format("{} {}", text::builtin_type_name(type), scalar->text);
        out.value = std::move(scalar->value);
        return out;
    }

    auto length = read_array_length(decoder, builtin_min_size(type));
    if (!length) return pass(length);
    VariantArray array{type, std::nullopt, std::nullopt};
    std::vector<std::string> texts;
    const std::size_t count = length->value_or(0);
    if (*length) {
        std::vector<Variant> values;
        if (decoder.build_values) values.reserve(std::min(count, max_reserved_elements));
        if (want_text) texts.reserve(std::min(count, text::max_array_texts));
        const bool own_segment = !names_itself(type);
        for (std::size_t i = 0; i < count; ++i) {
            const bool element_text = want_text && i < text::max_array_texts;
            if (own_segment) decoder.path.emplace_back(std::uint64_t{i});
            auto element = decode_scalar(decoder, type, DisplayHint::Plain, true, std::uint64_t{i}, element_text);
            if (own_segment) decoder.path.pop_back();
            if (!element) return pass(element);
            if (decoder.build_values) values.push_back(std::move(element->value));
            if (element_text) texts.push_back(std::move(element->text));
        }
        if (decoder.build_values) array.values = std::move(values);
    }

    if (*mask & 0x40) {
        auto dimension_count = read_array_length(decoder, 4);
        if (!dimension_count) return pass(dimension_count);
        std::vector<std::int32_t> dimensions;
        dimensions.reserve(dimension_count->value_or(0));
        for (std::size_t i = 0; i < dimension_count->value_or(0); ++i) {
            auto dimension = read_int32(decoder);
            if (!dimension) return pass(dimension);
            dimensions.push_back(*dimension);
        }
        bool fits = length->has_value() && !dimensions.empty();
        std::uint64_t product = 1;
        for (std::int32_t dimension : dimensions) {
            if (!fits) break;
            if (dimension < 0 || __builtin_mul_overflow(product, static_cast<std::uint64_t>(dimension), &product))
                fits = false;
        }
        if (!fits || product != count) return fail(decoder, DecodeErrorKind::DimensionsMismatch{count});
        array.dimensions = std::move(dimensions);
    }

    if (want_text) out.text = text::array_text(type, length->has_value(), count, array.dimensions, texts);
    out.value = std::move(array);
    return out;
}

Decoded<Variant> decode_builtin(Decoder& decoder, PathSegment name, const FieldType& type, DisplayHint hint) {
    if (type.is_schema()) {
        const Schema* schema = structure_by_name(type.schema);
        if (schema == nullptr) return fail(decoder, DecodeErrorKind::NoSchema{std::string(type.schema)});
        auto index = push_field(decoder, name, Label(schema->name));
        PathScope scope(decoder, name);
        auto structure = decode_structure(decoder, *schema);
        if (!structure) return pass(structure);
        if (index) close_field(decoder, *index);
        return Variant{std::move(*structure)};
    }
    switch (type.builtin) {
        case BuiltinType::ExtensionObject: {
            auto eo = decode_extension_object(decoder, name);
            if (!eo) return pass(eo);
            return Variant{Box<ExtensionObject>{std::move(*eo)}};
        }
        case BuiltinType::DataValue: {
            auto dv = decode_data_value(decoder, name);
            if (!dv) return pass(dv);
            return Variant{Box<DataValue>{std::move(*dv)}};
        }
        case BuiltinType::DiagnosticInfo: {
            auto info = decode_diagnostic_info(decoder, name);
            if (!info) return pass(info);
            return Variant{Box<DiagnosticInfo>{std::move(*info)}};
        }
        default:
            break;
    }
    const std::size_t start = decoder.position;
    const bool want_text = decoder.recording();
    decoder.path.push_back(name);
    auto scalar = decode_scalar(decoder, type.builtin, hint, false, name, want_text);
    decoder.path.pop_back();
    if (!scalar) return reset_to(decoder, start, std::move(scalar.error()));
    push_leaf(decoder, name, start, Label(text::builtin_type_name(type.builtin)), std::move(scalar->text));
    return std::move(scalar->value);
}

Decoded<Structure> decode_structure(Decoder& decoder, const Schema& schema) {
    Structure structure{std::string(schema.name), {}};
    if (decoder.build_values) structure.fields.reserve(schema.fields.size());
    for (const SchemaField& field : schema.fields) {
        if (!field.is_array) {
            auto value = decode_builtin(decoder, field.name, field.type, field.hint);
            if (!value) return pass(value);
            if (decoder.build_values) structure.fields.push_back(StructureField{std::string(field.name), std::move(*value)});
            continue;
        }

        PathScope scope(decoder, field.name);
        const bool recording = decoder.recording();
        auto index = push_field(decoder, field.name, recording ? Label(fmt::format("{}[]", field.type.name())) : Label());

        const std::size_t length_start = decoder.position;
        decoder.path.emplace_back(std::string_view("length"));
        auto length = read_int32(decoder);
        decoder.path.pop_back();
        if (!length) return reset_to(decoder, length_start, std::move(length.error()));
        if (recording)
            push_leaf(decoder, std::string_view("length"), length_start, Label("Int32"),
                      *length == -1 ? std::string("-1 (null)") : fmt::format("{}", *length));

        if (*length == -1) {
            if (index) close_field(decoder, *index, std::string("null"));
            if (decoder.build_values) structure.fields.push_back(StructureField{std::string(field.name), Variant{VariantList{}}});
            continue;
        }
        if (*length < -1) return fail(decoder, DecodeErrorKind::InvalidLength{*length});
        const auto count = static_cast<std::uint64_t>(*length);
        if (count > decoder.limits.max_array_len)
            return fail(decoder, DecodeErrorKind::ArrayTooLong{count, decoder.limits.max_array_len});
        const std::uint64_t element_size = min_encoded_size(0, SchemaField{field.type, field.name, field.hint, false});
        std::uint64_t needed = 0;
        if (__builtin_mul_overflow(count, element_size, &needed) || needed > decoder.remaining())
            return fail(decoder, DecodeErrorKind::ArrayDoesNotFit{count, decoder.remaining()});

        std::vector<Variant> elements;
        if (decoder.build_values) elements.reserve(std::min<std::size_t>(count, max_reserved_elements));
        for (std::uint64_t i = 0; i < count; ++i) {
            auto element = decode_builtin(decoder, i, field.type, field.hint);
            if (!element) return pass(element);
            if (decoder.build_values) elements.push_back(std::move(*element));
        }
        if (index) close_field(decoder, *index, count == 1 ? std::string("1 item") : fmt::format("{} items", count));
        if (decoder.build_values)
            structure.fields.push_back(StructureField{std::string(field.name), Variant{VariantList{std::move(elements)}}});
    }
    return structure;
}

}  // namespace opc_core::codec
