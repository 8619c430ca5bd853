// DataValue, DiagnosticInfo and ExtensionObject: one container node each, with one child node per
// part, so that the tree shows exactly which bytes hold which part.
#include <opc_core/codec/decode.hpp>
#include <opc_core/codec/decode_into.hpp>
#include <opc_core/codec/decode_support.hpp>

#include <opc_core/codec/text/decoded.hpp>
#include <opc_core/codec/text/status.hpp>
#include <opc_core/nodeid/text.hpp>

#include <fmt/format.h>

namespace opc_core::codec {
namespace {

using detail::pass;
using detail::Raise;
using detail::reset_to;

// One row of a table that gives a mask bit its display name. The rows serve the text of the mask
// leaf and do not set the order in which parts are read.
struct MaskBit {
    std::uint8_t bit;
    std::string_view name;
};

constexpr MaskBit data_value_bits[] = {
    {0x01, "Value"},           {0x02, "StatusCode"},        {0x04, "SourceTimestamp"},
    {0x08, "ServerTimestamp"}, {0x10, "SourcePicoseconds"}, {0x20, "ServerPicoseconds"},
};
constexpr MaskBit diagnostic_info_bits[] = {
    {0x01, "SymbolicId"},     {0x02, "NamespaceUri"},    {0x04, "LocalizedText"},       {0x08, "Locale"},
    {0x10, "AdditionalInfo"}, {0x20, "InnerStatusCode"}, {0x40, "InnerDiagnosticInfo"},
};

// Joins the names of the set bits in table order, so 0x05 with the DataValue table gives "Value +
// SourceTimestamp". `none` is returned when no bit of the table is set. A set bit without a row
// adds no name, but the callers print the mask in hex beside the names, so it still shows.
std::string mask_names(std::uint8_t mask, std::span<const MaskBit> bits, std::string_view none) {
    std::string out;
    for (const MaskBit& bit : bits) {
        if ((mask & bit.bit) == 0) continue;
        if (!out.empty()) out += " + ";
        out += bit.name;
    }
    return out.empty() ? std::string(none) : out;
}

// Reads one byte named `name` as a leaf of type Byte with the text `make_text` gives.
template <class MakeText>
Decoded<std::uint8_t> mask_field(Decoder& decoder, std::string_view name, MakeText make_text) {
    // Taken before the read because it serves twice: as the first byte of the leaf, and as the
    // place the decoder goes back to on failure.
    const std::size_t start = decoder.position;
    auto mask = read_byte(decoder);
    if (!mask) {
        // The name is not on the decoder's path during the read, so the error knows just the
        // enclosing container until the name is added here.
        name_failure(decoder, name, mask.error());
        return reset_to(decoder, start, std::move(mask.error()));
    }
    // The text is built behind this check so that a decode without a tree does no formatting.
    if (decoder.recording()) push_leaf(decoder, name, start, Label("Byte"), make_text(*mask));
    return mask;
}

// A named leaf read by `read`, shown by `make_text`.
template <class Read, class MakeText>
auto leaf_field(Decoder& decoder, std::string_view name, std::string_view type_name, Read read, MakeText make_text)
    -> decltype(read(decoder)) {
    // Same steps as mask_field, but for whatever type `read` yields. The return type follows
    // `read`, so the callers get its result unchanged on success.
    const std::size_t start = decoder.position;
    auto value = read(decoder);
    if (!value) {
        name_failure(decoder, name, value.error());
        return reset_to(decoder, start, std::move(value.error()));
    }
    if (decoder.recording()) push_leaf(decoder, name, start, Label(type_name), make_text(*value));
    return value;
}

// True for numeric identifier 0 in namespace 0. A string, GUID or opaque identifier makes get_if
// return a null pointer and so does not count as null, even when it is empty.
bool is_null_type_id(const NodeId& id) {
    const auto* number = std::get_if<std::uint32_t>(&id.identifier);
    return id.namespace_index == 0 && number != nullptr && *number == 0;
}

}  // namespace

Decoded<std::int32_t> decode_int32_field(Decoder& decoder, std::string_view name) {
    return leaf_field(decoder, name, "Int32", read_int32, [](std::int32_t v) { return fmt::format("{}", v); });
}

// Not built on leaf_field because the result differs from what is read: read_string gives a view
// into the input, and this returns an owned string.
Decoded<NullableString> decode_string_field(Decoder& decoder, std::string_view name) {
    const std::size_t start = decoder.position;
    auto text = read_string(decoder);
    if (!text) {
        name_failure(decoder, name, text.error());
        return reset_to(decoder, start, std::move(text.error()));
    }
    if (decoder.recording()) push_leaf(decoder, name, start, Label("String"), text::quoted_text(*text, "null (-1)"));
    // Null and empty stay apart. Without build_values a present string comes back empty but still
    // not null, so callers can tell that the part was there.
    if (!*text) return NullableString{};
    return NullableString{decoder.build_values ? std::string(**text) : std::string()};
}

Decoded<std::uint32_t> decode_status_code_field(Decoder& decoder, std::string_view name) {
    // Shown as eight hex digits followed by the text for the code, so a code of 0 starts with
    // "0x00000000".
    return leaf_field(decoder, name, "StatusCode", read_uint32,
                      [](std::uint32_t code) { return fmt::format("0x{:08X} {}", code, text::fmt_status_code(code)); });
}

Decoded<std::int64_t> decode_date_time_field(Decoder& decoder, std::string_view name) {
    return leaf_field(decoder, name, "DateTime", read_int64, [](std::int64_t ticks) { return text::date_time_text(ticks); });
}

Decoded<std::uint16_t> decode_uint16_field(Decoder& decoder, std::string_view name) {
    return leaf_field(decoder, name, "UInt16", read_uint16, [](std::uint16_t v) { return fmt::format("{}", v); });
}

namespace detail {

// Fills `dv` part by part as the mask announces them, and parts whose bit is clear keep the value
// the caller passed in. On failure the parts read so far stay in `dv`.
Status decode_data_value_into(Decoder& decoder, PathSegment name, DataValue& dv) {
    PathScope scope(decoder, name);
    std::optional<std::size_t> index;
    if (decoder.recording()) index = push_field(decoder, name, Label("DataValue"));
    // Remembered now because recording is suppressed while the Variant is decoded, and that call
    // must still know whether its text is wanted.
    const bool want_text = decoder.recording();
    auto mask = mask_field(decoder, "EncodingMask", [](std::uint8_t m) {
        // A value without a status part is marked in the text: mask 0x01 gives "0x01 Value · Good
        // is implied", while 0x03 gets no such note. dv.status itself is left unset in that case.
        const bool implied = (m & 0x01) && !(m & 0x02);
        return fmt::format("0x{:02X} {}{}", m, mask_names(m, data_value_bits, "empty"), implied ? " · Good is implied" : "");
    });
    if (!mask) return pass(mask);

    if (*mask & 0x01) {
        const std::size_t start = decoder.position;
        decoder.path.emplace_back(std::string_view("Value"));
        // The limit is tested with "Value" already on the path, so the error names the part that
        // would nest too deep. A Variant can hold a DataValue again, so this bounds the recursion
        // between the two decoders.
        if (decoder.depth >= decoder.limits.max_depth) {
            auto error = field_path(decoder, DecodeErrorKind::TooDeep{decoder.limits.max_depth});
            decoder.path.pop_back();
            return std::unexpected(std::move(error));
        }
        ++decoder.depth;
        // Keeps the Variant's own nodes out of the tree. The whole value becomes the one leaf
        // pushed below, with `text` as its content.
        ++decoder.suppress;
        std::string text;
        auto done = decode_variant_into(decoder, want_text, dv.value.emplace(), text);
        // Both counters and the path are put back before the result is looked at, so success and
        // failure leave them balanced. The leaf also depends on this, since push_leaf does nothing
        // while nodes are suppressed.
        --decoder.suppress;
        --decoder.depth;
        decoder.path.pop_back();
        // Whatever depth the Variant failed at, the offset reported is the first byte of the
        // value. The path in the error still leads to the inner part.
        if (!done) return reset_to(decoder, start, std::move(done.error()));
        if (want_text) push_leaf(decoder, std::string_view("Value"), start, Label("Variant"), std::move(text));
    }
    if (*mask & 0x02) {
        auto status = decode_status_code_field(decoder, "StatusCode");
        if (!status) return pass(status);
        dv.status = *status;
    }
    if (*mask & 0x04) {
        auto ticks = decode_date_time_field(decoder, "SourceTimestamp");
        if (!ticks) return pass(ticks);
        dv.source_timestamp = *ticks;
    }
    // The picoseconds directly follow their own timestamp in the encoding, although bit 0x10 is
    // higher than the 0x08 of the server timestamp. Sorting these blocks by bit would read the
    // wrong bytes when both are present.
    if (*mask & 0x10) {
        auto picoseconds = decode_uint16_field(decoder, "SourcePicoseconds");
        if (!picoseconds) return pass(picoseconds);
        dv.source_picoseconds = *picoseconds;
    }
    if (*mask & 0x08) {
        auto ticks = decode_date_time_field(decoder, "ServerTimestamp");
        if (!ticks) return pass(ticks);
        dv.server_timestamp = *ticks;
    }
    if (*mask & 0x20) {
        auto picoseconds = decode_uint16_field(decoder, "ServerPicoseconds");
        if (!picoseconds) return pass(picoseconds);
        dv.server_picoseconds = *picoseconds;
    }
    if (index) close_field(decoder, *index);
    return {};
}

// Decodes one level and calls itself for the inner one. Each level adds one to the depth until it
// returns.
Status decode_diagnostic_info_into(Decoder& decoder, PathSegment name, DiagnosticInfo& info) {
    PathScope scope(decoder, name);
    // One mask byte of 0x40 is enough to open another level, so a run of such bytes would recurse
    // once per byte without this limit. Testing before push_field means that a refused level adds
    // no node.
    if (decoder.depth >= decoder.limits.max_depth)
        return fail(decoder, DecodeErrorKind::TooDeep{decoder.limits.max_depth});
    Raise depth(decoder.depth);
    auto index = push_field(decoder, name, Label("DiagnosticInfo"));
    auto mask = mask_field(decoder, "EncodingMask", [](std::uint8_t m) {
        return fmt::format("0x{:02X} {}", m, mask_names(m, diagnostic_info_bits, "null"));
    });
    if (!mask) return pass(mask);

    // An empty mask is shown as a single leaf: collapsing removes the EncodingMask child that was
    // just recorded. `info` is left as the caller passed it.
    if (*mask == 0) {
        if (index) collapse_field(decoder, *index, "null (mask 0x00)");
        return {};
    }
    // Describes one Int32 part. The pointer to member lets a single loop fill four different
    // fields.
    struct IndexPart {
        std::uint8_t bit;
        std::string_view name;
        std::optional<std::int32_t> DiagnosticInfo::*member;
    };
    // The rows are in the order of the encoding, which the loop follows, so they must not be
    // sorted by bit. Mask 0x0C reads Locale first and then LocalizedText.
    static constexpr IndexPart index_parts[] = {
        {0x01, "SymbolicId", &DiagnosticInfo::symbolic_id},
        {0x02, "NamespaceUri", &DiagnosticInfo::namespace_uri},
        {0x08, "Locale", &DiagnosticInfo::locale},  // before the text, although its bit is higher
        {0x04, "LocalizedText", &DiagnosticInfo::localized_text},
    };
    for (const IndexPart& part : index_parts) {
        if ((*mask & part.bit) == 0) continue;
        auto value = decode_int32_field(decoder, part.name);
        if (!value) return pass(value);
        info.*part.member = *value;
    }
    if (*mask & 0x10) {
        auto text = decode_string_field(decoder, "AdditionalInfo");
        if (!text) return pass(text);
        info.additional_info = std::move(*text);
    }
    if (*mask & 0x20) {
        auto status = decode_status_code_field(decoder, "InnerStatusCode");
        if (!status) return pass(status);
        info.inner_status_code = *status;
    }
    if (*mask & 0x40) {
        // Decoded in its own box and moved into `info` after success, so a failed inner level does
        // not appear in the result.
        Box<DiagnosticInfo> inner;
        auto done = decode_diagnostic_info_into(decoder, std::string_view("InnerDiagnosticInfo"), *inner);
        if (!done) return pass(done);
        info.inner_diagnostic_info = std::move(inner);
    }
    if (index) close_field(decoder, *index);
    return {};
}

// Reads the TypeId, the encoding byte and then, unless there is no body, a length and that many
// bytes. The body becomes a decoded structure when the type is known and binary, and raw bytes or
// text otherwise.
Status decode_extension_object_into(Decoder& decoder, PathSegment name, ExtensionObject& eo) {
    PathScope scope(decoder, name);
    if (decoder.depth >= decoder.limits.max_depth)
        return fail(decoder, DecodeErrorKind::TooDeep{decoder.limits.max_depth});
    Raise depth(decoder.depth);
    auto index = push_field(decoder, name, Label("ExtensionObject"));
    const bool recording = decoder.recording();

    const std::size_t type_start = decoder.position;
    // read_node_id builds its error path from the decoder's path, so the part name has to be there
    // during the read. The path is copied into the error as text, which is why it can be popped
    // before the error is returned.
    decoder.path.emplace_back(std::string_view("TypeId"));
    auto type_id = read_node_id(decoder);
    decoder.path.pop_back();
    if (!type_id) return reset_to(decoder, type_start, std::move(type_id.error()));
    // Looked up before the id is moved into `eo`, and used twice: for the text of the TypeId leaf
    // and to find the schema.
    const auto schema_name = encoding_id_name(*type_id);
    if (recording) {
        std::string text = nodeid::text::node_id_text(*type_id);
        if (schema_name) text = fmt::format("{} {}_Encoding_DefaultBinary", text, *schema_name);
        push_leaf(decoder, std::string_view("TypeId"), type_start, Label("NodeId"), std::move(text));
    }

    const std::size_t encoding_start = decoder.position;
    decoder.path.emplace_back(std::string_view("Encoding"));
    auto encoding = read_byte(decoder);
    // Tested while "Encoding" is still on the path, so that the error names it. The test also
    // keeps the index into encoding_texts below within its three entries.
    if (encoding && *encoding > 2) {
        auto error = field_path(decoder, DecodeErrorKind::BadExtensionObjectEncoding{*encoding});
        decoder.path.pop_back();
        return reset_to(decoder, encoding_start, std::move(error));
    }
    decoder.path.pop_back();
    if (!encoding) return reset_to(decoder, encoding_start, std::move(encoding.error()));
    if (recording) {
        static constexpr std::string_view encoding_texts[] = {"0x00 no body", "0x01 binary body", "0x02 XML body"};
        push_leaf(decoder, std::string_view("Encoding"), encoding_start, Label("Byte"), std::string(encoding_texts[*encoding]));
    }

    // type_id is moved from here on, so the later steps read eo.type_id.
    eo.type_id = std::move(*type_id);
    eo.body = ExtensionObject::NoBody{};
    // Encoding 0 has no length field after it, so decoding ends here. The node is collapsed to one
    // leaf, and its text has to carry the type id because the child that showed it is dropped.
    if (*encoding == 0) {
        if (index)
            collapse_field(decoder, *index,
                           is_null_type_id(eo.type_id) ? std::string("null (TypeId i=0, no body)")
                                                       : fmt::format("{}, no body", nodeid::text::node_id_text(eo.type_id)));
        return {};
    }

    const bool binary = *encoding == 1;
    // Stays null for an XML body, an unknown type id or a name without a structure. Each of these
    // leads to the raw branch below.
    const Schema* schema = binary && schema_name ? structure_by_name(*schema_name) : nullptr;
    std::string type_text;
    if (recording) type_text = schema ? std::string(schema->name) : nodeid::text::node_id_text(eo.type_id);

    const std::size_t length_start = decoder.position;
    decoder.path.emplace_back(std::string_view("Length"));
    auto length = read_int32(decoder);
    if (!length) {
        decoder.path.pop_back();
        return reset_to(decoder, length_start, std::move(length.error()));
    }
    if (recording)
        push_leaf(decoder, std::string_view("Length"), length_start, Label("Int32"),
                  *length == -1 ? std::string("-1 (null)") : fmt::format("{} bytes", *length));
    std::optional<DecodeError> length_error;
    // The sign is tested first because a negative length would turn into a huge number in the
    // unsigned comparisons. A length of 10 with 4 bytes remaining gives NeedMore with 6 missing.
    // The errors are built while "Length" is on the path and returned after it is popped.
    if (*length < -1) {
        length_error = field_path(decoder, DecodeErrorKind::InvalidLength{*length});
    } else if (*length >= 0 && static_cast<std::uint64_t>(*length) > decoder.limits.max_byte_len) {
        length_error = field_path(decoder, DecodeErrorKind::TooLong{static_cast<std::uint64_t>(*length), decoder.limits.max_byte_len});
    } else if (*length >= 0 && static_cast<std::size_t>(*length) > decoder.remaining()) {
        length_error = field_path(decoder, DecodeErrorKind::NeedMore{static_cast<std::uint64_t>(*length) - decoder.remaining(), decoder.end});
    }
    decoder.path.pop_back();
    if (length_error) return reset_to(decoder, length_start, std::move(*length_error));

    // A null body keeps its encoding, which tells it apart from NoBody. It also differs from
    // length 0, which yields a present but empty body or is handed to the structure decoder.
    if (*length == -1) {
        if (binary)
            eo.body = ExtensionObject::Binary{std::nullopt};
        else
            eo.body = ExtensionObject::Xml{std::nullopt};
    } else if (schema == nullptr) {
        const std::size_t body_start = decoder.position;
        // The result is dereferenced unchecked, which relies on the length having been compared
        // with the remaining bytes above.
        auto bytes = *read_bytes(decoder, static_cast<std::size_t>(*length));
        if (recording)
            push_leaf(decoder, std::string_view("Body"), body_start, Label("Byte[]"),
                      std::string(binary ? "not decoded" : "XML, not decoded"));
        if (binary) {
            // Without build_values the bytes are still consumed but not copied.
            eo.body = ExtensionObject::Binary{decoder.build_values ? ByteString(bytes.begin(), bytes.end()) : ByteString()};
        } else {
            std::string text = decoder.build_values ? std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size())
                                                    : std::string();
            eo.body = ExtensionObject::Xml{std::move(text)};
        }
    } else {
        const std::size_t body_start = decoder.position;
        const std::size_t body_end = body_start + static_cast<std::size_t>(*length);
        // The end of the input is narrowed to the body while the structure is decoded, so a
        // structure that wants more than its declared length fails instead of reading the bytes
        // after it. The old end is restored before the result is tested, so a failure restores it
        // too.
        const std::size_t saved_end = decoder.end;
        decoder.end = body_end;
        auto structure = decode_structure(decoder, *schema);
        decoder.end = saved_end;
        if (!structure) return pass(structure);
        // The structure must use the body exactly. If 12 bytes are declared and it uses 8, this
        // fails rather than skipping the other 4.
        if (decoder.position != body_end)
            return fail(decoder, DecodeErrorKind::BodyLengthMismatch{static_cast<std::uint64_t>(*length),
                                                                     decoder.position - body_start});
        eo.body = std::move(*structure);
    }
    if (index) close_field(decoder, *index, std::move(type_text));
    return {};
}

}  // namespace detail

// Fills a local and returns it by value, for callers that have no place of their own to fill. A
// partly filled result is discarded on failure.
Decoded<DataValue> decode_data_value(Decoder& decoder, PathSegment name) {
    DataValue dv;
    auto done = detail::decode_data_value_into(decoder, name, dv);
    if (!done) return pass(done);
    return dv;
}

Decoded<DiagnosticInfo> decode_diagnostic_info(Decoder& decoder, PathSegment name) {
    DiagnosticInfo info;
    auto done = detail::decode_diagnostic_info_into(decoder, name, info);
    if (!done) return pass(done);
    return info;
}

Decoded<ExtensionObject> decode_extension_object(Decoder& decoder, PathSegment name) {
    ExtensionObject eo;
    auto done = detail::decode_extension_object_into(decoder, name, eo);
    if (!done) return pass(done);
    return eo;
}

}  // namespace opc_core::codec
