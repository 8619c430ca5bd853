// Built-in scalars, Variants and structures by schema.
#include <opc_core/codec/decode.hpp>
#include <opc_core/codec/decode_into.hpp>
#include <opc_core/codec/decode_support.hpp>

#include <opc_core/codec/text/decoded.hpp>
#include <opc_core/codec/text/value.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_core::codec {
namespace {

using detail::pass;
using detail::Raise;
using detail::reset_to;

// Reserve no more than this many elements ahead of reading them, whatever an array declares.
constexpr std::size_t max_reserved_elements = 65'536;

// Null survives whatever `build_values` says: a null string gives nullopt, a present one gives its
// text or, when values are not kept, an empty string that avoids the copy.
NullableString string_value(const Decoder& decoder, const std::optional<std::string_view>& text) {
    if (!text) return std::nullopt;
    return decoder.build_values ? std::string(*text) : std::string();
}

// Reads a fixed-size value of wire type `Wire` into `out` as a `T`.
template <class T, class Wire = T>
detail::Status number(Decoder& decoder, Variant& out) {
    // `Wire` sets how many bytes are read and `T` what is stored, so a DateTime is read as an
    // Int64 and then wrapped. On failure `out` keeps what it held before.
    auto value = detail::read_le<Wire>(decoder);
    if (!value) return pass(value);
    out.emplace<T>(T{*value});
    return {};
}

// The built-in types whose decoders push their own path segment.
bool names_itself(BuiltinType type) {
    // The array loop asks this before pushing an element's index. Without it these three would get
    // the index twice in the path, once from the loop and once from their own decoder.
    return type == BuiltinType::ExtensionObject || type == BuiltinType::DataValue || type == BuiltinType::DiagnosticInfo;
}

}  // namespace

namespace detail {

// Reads one value in place. Types that need only the common text break out of the switch to the
// shared end; those that build their own text, or hand over to another decoder, return from their
// case. `text_out` is written only when `want_text` is set, and after a failure `value` may be
// partly filled.
Status decode_scalar_into(Decoder& decoder, BuiltinType type, DisplayHint hint, bool compact, PathSegment name,
                          bool want_text, Variant& value, std::string& text_out) {
    using B = BuiltinType;
    // Only the `number` cases assign this. The other cases return their own failures at once and
    // leave it in its initial success state, so the check after the switch lets them through.
    detail::Status read;
    switch (type) {
        case B::Boolean: {
            auto b = read_boolean(decoder);
            if (!b) return pass(b);
            value.emplace<bool>(*b);
            break;
        }
        case B::SByte: read = number<std::int8_t>(decoder, value); break;
        case B::Byte: read = number<std::uint8_t>(decoder, value); break;
        case B::Int16: read = number<std::int16_t>(decoder, value); break;
        case B::UInt16: read = number<std::uint16_t>(decoder, value); break;
        case B::Int32: read = number<std::int32_t>(decoder, value); break;
        case B::UInt32: read = number<std::uint32_t>(decoder, value); break;
        case B::Int64: read = number<std::int64_t>(decoder, value); break;
        case B::UInt64: read = number<std::uint64_t>(decoder, value); break;
        case B::Float: read = number<float>(decoder, value); break;
        case B::Double: read = number<double>(decoder, value); break;
        case B::DateTime: read = number<DateTime, std::int64_t>(decoder, value); break;
        case B::StatusCode: read = number<StatusCode, std::uint32_t>(decoder, value); break;
        case B::String:
        case B::XmlElement: {
            auto text = read_string(decoder);
            if (!text) return pass(text);
            // The text is made from the bytes just read, not from the stored value, which is an
            // empty placeholder when `build_values` is off.
            if (want_text) text_out = text::quoted_text(*text, compact ? "null" : "null (-1)");
            NullableString held = string_value(decoder, *text);
            value = type == B::String ? Variant{std::move(held)} : Variant{XmlElement{std::move(held)}};
            return {};
        }
        case B::ByteString: {
            auto bytes = read_byte_string(decoder);
            if (!bytes) return pass(bytes);
            if (want_text) {
                if (!*bytes)
                    text_out = compact ? "null" : "null (-1)";
                else
                    text_out = compact ? text::hex_preview(**bytes) : fmt::format("{} bytes", (*bytes)->size());
            }
            NullableByteString held;
            // A null ByteString stays nullopt while one that is merely not kept becomes an empty
            // one, so the two can still be told apart.
            if (*bytes) held = decoder.build_values ? ByteString((*bytes)->begin(), (*bytes)->end()) : ByteString();
            value = Variant{std::move(held)};
            return {};
        }
        case B::Guid: {
            auto guid = read_guid(decoder);
            if (!guid) return pass(guid);
            value.emplace<Guid>(*guid);
            break;
        }
        case B::NodeId: {
            auto id = read_node_id(decoder);
            if (!id) return pass(id);
            value.emplace<NodeId>(std::move(*id));
            break;
        }
        case B::ExpandedNodeId: {
            auto id = read_expanded_node_id(decoder);
            if (!id) return pass(id);
            value.emplace<ExpandedNodeId>(std::move(*id));
            break;
        }
        case B::QualifiedName: {
            auto ns = read_uint16(decoder);
            if (!ns) return pass(ns);
            auto text = read_string(decoder);
            if (!text) return pass(text);
            NullableString held;
            // Copied even when `build_values` is off, because the shared end of this function
            // makes the text from `value` itself. The same holds for both parts of a
            // LocalizedText.
            if (*text) held = std::string(**text);
            value.emplace<QualifiedName>(QualifiedName{*ns, std::move(held)});
            break;
        }
        case B::LocalizedText: {
            auto mask = read_byte(decoder);
            if (!mask) return pass(mask);
            LocalizedText localized;
            // The mask tells which parts follow, the locale before the text. A mask of 0x02 means
            // a text alone, and the locale stays null; a mask of 0 ends the value after this one
            // byte.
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
            value.emplace<LocalizedText>(std::move(localized));
            break;
        }
        case B::ExtensionObject: {
            auto& eo = value.emplace<Box<ExtensionObject>>();
            auto done = detail::decode_extension_object_into(decoder, name, *eo);
            if (!done) return pass(done);
            if (want_text) text_out = text::variant_text(value);
            return {};
        }
        case B::DataValue: {
            // Inside a Variant the DataValue's one-line text shows its value, so keep the value.
            const bool saved = decoder.build_values;
            if (decoder.suppress > 0 && want_text) decoder.build_values = true;
            auto& dv = value.emplace<Box<DataValue>>();
            auto done = detail::decode_data_value_into(decoder, name, *dv);
            // Restored before the result is checked, so a failed DataValue does not leave the
            // decoder keeping values its caller did not ask for.
            decoder.build_values = saved;
            if (!done) return pass(done);
            if (want_text) text_out = text::variant_text(value);
            return {};
        }
        case B::DiagnosticInfo: {
            auto& info = value.emplace<Box<DiagnosticInfo>>();
            auto done = detail::decode_diagnostic_info_into(decoder, name, *info);
            if (!done) return pass(done);
            if (want_text) text_out = text::variant_text(value);
            return {};
        }
        case B::Variant: {
            // Variants can hold Variants, and each level recurses through here, so the depth is
            // checked before going down. With a `max_depth` of 2, a Variant met at depth 1 is
            // still read and one met at depth 2 fails.
            if (decoder.depth >= decoder.limits.max_depth)
                return fail(decoder, DecodeErrorKind::TooDeep{decoder.limits.max_depth});
            Raise depth(decoder.depth);
            // Keeps the decoders called below from adding rows of their own. `want_text` was
            // settled by the caller beforehand, so the Variant still gets its one-line text.
            Raise suppress(decoder.suppress);
            auto& nested = value.emplace<Box<Value>>();
            return decode_variant_into(decoder, want_text, *nested, text_out);
        }
    }
    if (!read) return pass(read);
    if (want_text) text_out = compact ? text::variant_text(value) : text::hinted_text(value, hint);
    return {};
}


// The first byte decides everything: the low six bits are the type, 0x80 marks an array and 0x40
// says that dimensions follow the elements. For Int32 (type 6), 0x06 is a scalar, 0x86 an array
// and 0xC6 an array with dimensions.
Status decode_variant_into(Decoder& decoder, bool want_text, Value& out, std::string& text_out) {
    auto mask = read_byte(decoder);
    if (!mask) return pass(mask);
    // Only a mask of exactly 0 is the null Variant. 0x80, an array of type 0, goes on and fails
    // the range check below.
    if (*mask == 0) {
        out = Value{};
        if (want_text) text_out = "null";
        return {};
    }
    const auto type_id = static_cast<unsigned>(*mask & 0x3F);
    // An id outside 1 to 25 would match no case in `decode_scalar_into`, which would then report
    // success without reading anything.
    if (type_id < 1 || type_id > 25) return fail(decoder, DecodeErrorKind::BadVariantMask{*mask});
    const auto type = static_cast<BuiltinType>(type_id);

    if ((*mask & 0x80) == 0) {
        // Dimensions make sense only for an array, so 0x46, a scalar Int32 with the dimensions
        // bit, is rejected.
        if (*mask & 0x40) return fail(decoder, DecodeErrorKind::BadVariantMask{*mask});
        std::string scalar_text;
        // "Value" ends up in the path only for the container types that name themselves; the other
        // types ignore it.
        auto done = decode_scalar_into(decoder, type, DisplayHint::Plain, true, std::string_view("Value"), want_text,
                                       out.emplace<Variant>(), scalar_text);
        if (!done) return done;
        if (want_text) text_out = fmt::format("{} {}", text::builtin_type_name(type), scalar_text);
        return {};
    }

    auto length = read_array_length(decoder, builtin_min_size(type));
    if (!length) return pass(length);
    // `values` starts as nullopt and stays so for a null array, and also when values are not kept.
    // An empty array that is kept gets an empty vector instead.
    VariantArray& array = out.emplace<VariantArray>(VariantArray{type, std::nullopt, std::nullopt});
    std::vector<std::string> texts;
    // A null array counts as zero elements here; `length` itself is still needed further down to
    // tell null from empty.
    const std::size_t count = length->value_or(0);
    if (*length) {
        std::vector<Variant> values;
        Variant scratch;  // the element's place when values are not kept
        // The declared count comes from the input, so it does not decide the allocation alone: an
        // array of 1,000,000 elements reserves 65,536 places and grows only as elements are really
        // read.
        if (decoder.build_values) values.reserve(std::min(count, max_reserved_elements));
        if (want_text) texts.reserve(std::min(count, text::max_array_texts));
        const bool own_segment = !names_itself(type);
        std::string element_text;
        for (std::size_t i = 0; i < count; ++i) {
            // Texts are made only for the leading elements. The rest are still decoded, since the
            // position must move past them and errors in them must be found.
            const bool with_text = want_text && i < text::max_array_texts;
            // The reference is good for this pass only, as the next `emplace_back` may move the
            // vector. With `scratch`, each element overwrites the last, so memory does not grow
            // with the count.
            Variant& element = decoder.build_values ? values.emplace_back() : scratch;
            if (own_segment) decoder.path.emplace_back(std::uint64_t{i});
            auto done = decode_scalar_into(decoder, type, DisplayHint::Plain, true, std::uint64_t{i}, with_text, element,
                                           element_text);
            // Popped before the result is checked, so the path is balanced on failure too.
            if (own_segment) decoder.path.pop_back();
            if (!done) return done;
            if (with_text) texts.push_back(std::move(element_text));
        }
        if (decoder.build_values) array.values = std::move(values);
    }

    if (*mask & 0x40) {
        // Each dimension is an Int32, hence the element size of 4.
        auto dimension_count = read_array_length(decoder, 4);
        if (!dimension_count) return pass(dimension_count);
        std::vector<std::int32_t> dimensions;
        dimensions.reserve(dimension_count->value_or(0));
        for (std::size_t i = 0; i < dimension_count->value_or(0); ++i) {
            auto dimension = read_int32(decoder);
            if (!dimension) return pass(dimension);
            dimensions.push_back(*dimension);
        }
        // Dimensions must multiply to the element count: {2, 3} fits 6 elements and fails for 5,
        // while {0, 4} fits an empty array. A null array, or an empty or null dimension list,
        // never fits.
        bool fits = length->has_value() && !dimensions.empty();
        std::uint64_t product = 1;
        for (std::int32_t dimension : dimensions) {
            if (!fits) break;
            // The overflow check matters for the comparison below: four dimensions of 65,536
            // multiply to 2^64, which would wrap to 0 and pass for an empty array.
            if (dimension < 0 || __builtin_mul_overflow(product, static_cast<std::uint64_t>(dimension), &product))
                fits = false;
        }
        if (!fits || product != count) return fail(decoder, DecodeErrorKind::DimensionsMismatch{count});
        array.dimensions = std::move(dimensions);
    }

    // `texts` may be shorter than `count`, so the full count is passed beside it.
    if (want_text) text_out = text::array_text(type, length->has_value(), count, array.dimensions, texts);
    return {};
}

}  // namespace detail

Decoded<DecodedScalar> decode_scalar(Decoder& decoder, BuiltinType type, DisplayHint hint, bool compact,
                                     PathSegment name, bool want_text) {
    DecodedScalar out;
    auto done = detail::decode_scalar_into(decoder, type, hint, compact, name, want_text, out.value, out.text);
    if (!done) return pass(done);
    return out;
}

Decoded<DecodedValue> decode_variant(Decoder& decoder, bool want_text) {
    DecodedValue out;
    auto done = detail::decode_variant_into(decoder, want_text, out.value, out.text);
    if (!done) return pass(done);
    return out;
}

// Takes one of three routes. A schema type becomes a group row around its structure, the three
// container types are left to their own decoders, and everything else is read as a single leaf
// row.
Decoded<Variant> decode_builtin(Decoder& decoder, PathSegment name, const FieldType& type, DisplayHint hint) {
    if (type.is_schema()) {
        const Schema* schema = structure_by_name(type.schema);
        if (schema == nullptr) return fail(decoder, DecodeErrorKind::NoSchema{std::string(type.schema)});
        std::optional<std::size_t> index;
        // The group row is added before the structure is read so that the rows of its fields come
        // after it and inside it. On failure it is left open here.
        if (decoder.recording()) index = push_field(decoder, name, Label(schema->name));
        PathScope scope(decoder, name);
        auto structure = decode_structure(decoder, *schema);
        if (!structure) return pass(structure);
        if (index) close_field(decoder, *index);
        return Variant{std::move(*structure)};
    }
    switch (type.builtin) {
        case BuiltinType::ExtensionObject: {
            Decoded<Variant> out{std::in_place, std::in_place_type<Box<ExtensionObject>>};
            auto done = detail::decode_extension_object_into(decoder, name, *std::get<Box<ExtensionObject>>(*out));
            if (!done) return pass(done);
            return out;
        }
        case BuiltinType::DataValue: {
            Decoded<Variant> out{std::in_place, std::in_place_type<Box<DataValue>>};
            auto done = detail::decode_data_value_into(decoder, name, *std::get<Box<DataValue>>(*out));
            if (!done) return pass(done);
            return out;
        }
        case BuiltinType::DiagnosticInfo: {
            Decoded<Variant> out{std::in_place, std::in_place_type<Box<DiagnosticInfo>>};
            auto done = detail::decode_diagnostic_info_into(decoder, name, *std::get<Box<DiagnosticInfo>>(*out));
            if (!done) return pass(done);
            return out;
        }
        default:
            break;
    }
    // Serves twice: as the start of the row's byte range, and as the place to return to when the
    // read fails.
    const std::size_t start = decoder.position;
    const bool want_text = decoder.recording();
    // Only a nested Variant reads further named values; every other failure is this field's own.
    const bool nested = type.builtin == BuiltinType::Variant;
    if (nested) decoder.path.push_back(name);
    Decoded<Variant> out{std::in_place};
    std::string text;
    auto done = detail::decode_scalar_into(decoder, type.builtin, hint, false, name, want_text, *out, text);
    if (nested) decoder.path.pop_back();
    if (!done) {
        // A plain leaf gets its name added only once it has failed, which saves touching the path
        // on each good read. A Variant had its name on the path already, so adding it here would
        // repeat it. This must come before the error is moved away in the next step.
        if (!nested) name_failure(decoder, name, done.error());
        return reset_to(decoder, start, std::move(done.error()));
    }
    // The row is added after the read, so a leaf that fails leaves no row.
    if (want_text) push_leaf(decoder, name, start, Label(text::builtin_type_name(type.builtin)), std::move(text));
    return out;
}

// The encoding carries no field names or tags, so fields are read strictly in schema order and the
// first failure ends the structure. With `build_values` off the result has its name but no fields.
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
        std::optional<std::size_t> index;
        // Opened before the length is read, so the length and the elements all become its
        // children.
        if (recording) index = push_field(decoder, field.name, Label(fmt::format("{}[]", field.type.name())));

        const std::size_t length_start = decoder.position;
        auto length = read_int32(decoder);
        if (!length) {
            // The length is a leaf of its own, so a cut-off length is reported as, for example,
            // "Results.length".
            name_failure(decoder, std::string_view("length"), length.error());
            return reset_to(decoder, length_start, std::move(length.error()));
        }
        if (recording)
            push_leaf(decoder, std::string_view("length"), length_start, Label("Int32"),
                      *length == -1 ? std::string("-1 (null)") : fmt::format("{}", *length));

        // -1 is a null array and is stored as a default `VariantList`. A length of 0 goes on
        // through the loop below and is stored as a list with an empty vector.
        if (*length == -1) {
            if (index) close_field(decoder, *index, std::string("null"));
            if (decoder.build_values) structure.fields.push_back(StructureField{std::string(field.name), Variant{VariantList{}}});
            continue;
        }
        if (*length < -1) return fail(decoder, DecodeErrorKind::InvalidLength{*length});
        const auto count = static_cast<std::uint64_t>(*length);
        if (count > decoder.limits.max_array_len)
            return fail(decoder, DecodeErrorKind::ArrayTooLong{count, decoder.limits.max_array_len});
        // The smallest size of one element, which is why the field is rebuilt with `is_array`
        // false. 1,000 elements of at least 4 bytes need 4,000 bytes, so with 100 left the array
        // is refused before memory is reserved. Passing is no promise that the elements fit, as
        // they may be larger than the minimum.
        const std::uint64_t element_size = min_encoded_size(0, SchemaField{field.type, field.name, field.hint, false});
        std::uint64_t needed = 0;
        if (__builtin_mul_overflow(count, element_size, &needed) || needed > decoder.remaining())
            return fail(decoder, DecodeErrorKind::ArrayDoesNotFit{count, decoder.remaining()});

        std::vector<Variant> elements;
        if (decoder.build_values) elements.reserve(std::min<std::size_t>(count, max_reserved_elements));
        for (std::uint64_t i = 0; i < count; ++i) {
            // The index is the element's name, which gives paths such as "Results[2]".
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
