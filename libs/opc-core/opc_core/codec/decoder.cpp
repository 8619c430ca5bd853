/*
 * Reads the basic encoded types from a byte span, records what was read as a flat list of tree
 * nodes, and describes failures with a path, a kind and an offset. The readers advance the
 * decoder's position and stay below its end, which a caller may narrow for a nested body.
 * Container nodes are opened by push_field and ended by close_field or collapse_field, and the
 * stack of open containers gives each new node its depth. Error paths are rendered from the
 * decoder's current path when the error is made, so the path has to be right at that moment.
 */
#include <opc_core/codec/decoder.hpp>

#include <opc_core/nodeid/text.hpp>

#include <hvx_core/overloaded.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <limits>

namespace opc_core::codec {
namespace {

// A numeric segment is an element index and is shown in brackets, so 3 becomes "[3]".
Label name_label(const PathSegment& name) {
    if (const auto* text = std::get_if<std::string_view>(&name)) return Label(*text);
    return Label(fmt::format("[{}]", std::get<std::uint64_t>(name)));
}

}  // namespace

// Has one lambda for each kind and no catch-all, so a new kind in the variant does not compile
// until it has a text here.
std::string DecodeErrorKind::text() const {
    using K = DecodeErrorKind;
    return std::visit(
        hvx_core::overloaded{
            [](const K::NeedMore& k) {
                return fmt::format("needs {} more byte(s), the input ends at byte {}", k.missing, k.window_end);
            },
            [](const K::NotMessageType& k) {
                return fmt::format("[{}, {}, {}] is not a UA TCP message type (HEL, ACK, ERR, RHE, OPN, MSG, CLO)",
                                   k.bytes[0], k.bytes[1], k.bytes[2]);
            },
            [](const K::UnknownService& k) {
                return fmt::format("TypeId {} is not a service this decoder knows", nodeid::text::node_id_text(k.type_id));
            },
            [](const K::NoSchema& k) { return fmt::format("no schema named {}", k.name); },
            [](const K::InvalidLength& k) { return fmt::format("length {} is not valid", k.length); },
            [](const K::ArrayTooLong& k) {
                return fmt::format("array length {} exceeds the limit of {}", k.length, k.limit);
            },
            [](const K::ArrayDoesNotFit& k) {
                return fmt::format("array of {} elements cannot fit in the {} remaining bytes", k.length, k.remaining);
            },
            [](const K::TooLong& k) { return fmt::format("length {} exceeds the limit of {} bytes", k.length, k.limit); },
            [](const K::InvalidUtf8&) { return std::string("the string is not valid UTF-8"); },
            [](const K::BadNodeIdEncoding& k) { return fmt::format("NodeId encoding 0x{:02X} is not defined", k.encoding); },
            [](const K::BadVariantMask& k) { return fmt::format("Variant mask 0x{:02X} is not valid", k.mask); },
            [](const K::BadExtensionObjectEncoding& k) {
                return fmt::format("ExtensionObject encoding 0x{:02X} is not defined", k.encoding);
            },
            [](const K::DimensionsMismatch& k) {
                return fmt::format("ArrayDimensions do not match the {} array elements", k.element_count);
            },
            [](const K::TooDeep& k) { return fmt::format("nesting is deeper than the limit of {}", k.limit); },
            [](const K::BodyLengthMismatch& k) {
                return fmt::format("the body declares {} bytes but the structure uses {}", k.declared, k.used);
            },
        },
        data);
}

// The end starts as the size of the input, and the reserve spares the first sixteen path segments
// a reallocation.
Decoder::Decoder(std::span<const std::uint8_t> bytes, Limits decoder_limits, bool record, bool build)
    : input(bytes), end(bytes.size()), limits(decoder_limits), build_values(build), record_tree(record) {
    path.reserve(16);
}

// Opens a container and returns its index rather than a reference, because later nodes can make
// the vector reallocate. Returns nothing when not recording, and the caller then has no node to
// close.
std::optional<std::size_t> push_field(Decoder& decoder, PathSegment name, Label type_name, std::string value_text) {
    if (!decoder.recording()) return std::nullopt;
    std::size_t index = decoder.fields.size();
    decoder.fields.push_back(DecodedField{
        .value_text = std::move(value_text),
        .name = name_label(name),
        .type_name = std::move(type_name),
        .depth = static_cast<std::uint32_t>(decoder.open.size()),
        .start = decoder.position,
        .end = decoder.position,
        .is_container = true,
        .section = decoder.section,
    });
    decoder.open.push_back(index);
    return index;
}

// Ends the container at the current position, so it has to be called after its last part is read.
// Without a value_text the text given at push_field stays.
void close_field(Decoder& decoder, std::size_t index, std::optional<std::string> value_text) {
    DecodedField& field = decoder.fields[index];
    field.end = decoder.position;
    if (value_text) field.value_text = std::move(*value_text);
    // Pops the innermost container without comparing it to `index`, so nodes must be closed in the
    // reverse order of opening.
    if (!decoder.open.empty()) decoder.open.pop_back();
}

void collapse_field(Decoder& decoder, std::size_t index, std::string value_text) {
    // Everything recorded after the container is dropped, which is its children, since they were
    // pushed later. With the container at index 7 and one child at 8, eight nodes remain.
    decoder.fields.resize(index + 1);
    DecodedField& field = decoder.fields[index];
    field.end = decoder.position;
    field.value_text = std::move(value_text);
    field.is_container = false;
    if (!decoder.open.empty()) decoder.open.pop_back();
}

// Call it right after the read: the leaf runs from `start` to the current position, so reading
// further first would make it too long.
void push_leaf(Decoder& decoder, PathSegment name, std::uint64_t start, Label type_name, std::string value_text) {
    if (!decoder.recording()) return;
    decoder.fields.push_back(DecodedField{
        .value_text = std::move(value_text),
        .name = name_label(name),
        .type_name = std::move(type_name),
        .depth = static_cast<std::uint32_t>(decoder.open.size()),
        .start = start,
        .end = decoder.position,
        .is_container = false,
        .section = decoder.section,
    });
}

namespace {
// Builds paths such as "Nodes[3].Value": a dot goes before a name unless the path is empty, and an
// index is attached without one.
void append_segment(std::string& path, const PathSegment& segment) {
    if (const auto* name = std::get_if<std::string_view>(&segment)) {
        if (!path.empty()) path += '.';
        path += *name;
    } else {
        fmt::format_to(std::back_inserter(path), "[{}]", std::get<std::uint64_t>(segment));
    }
}
}  // namespace

std::string path_text(const Decoder& decoder) {
    std::string path;
    for (const PathSegment& segment : decoder.path) append_segment(path, segment);
    return path;
}

// The offset is the decoder's current position. A caller that wants the error to point at the
// start of a field has to rewind before calling, or correct the offset afterwards.
DecodeError field_path(const Decoder& decoder, DecodeErrorKind::Data kind) {
    return DecodeError{path_text(decoder), DecodeErrorKind{std::move(kind)}, decoder.position};
}

// Replaces the path instead of extending it, which suits reads that add no segments of their own.
// Used on the error of a nested decode it would lose the inner part of the path. The offset is
// left alone.
void name_failure(const Decoder& decoder, PathSegment name, DecodeError& error) {
    error.path = path_text(decoder);
    append_segment(error.path, name);
}

namespace detail {
// Expects `wanted` to exceed the remaining bytes, as the unsigned subtraction would wrap
// otherwise. Wanting 16 with 10 remaining gives 6 missing.
DecodeError need_more(const Decoder& decoder, std::size_t wanted) {
    return field_path(decoder, DecodeErrorKind::NeedMore{wanted - decoder.remaining(), decoder.end});
}
}  // namespace detail

// Returns a view into the input without copying, so it is valid as long as the input's memory is.
// On failure the position does not move.
Decoded<std::span<const std::uint8_t>> read_bytes(Decoder& decoder, std::size_t n) {
    if (decoder.remaining() < n) return std::unexpected(detail::need_more(decoder, n));
    auto slice = decoder.input.subspan(decoder.position, n);
    decoder.position += n;
    return slice;
}

// Has three outcomes: an error, no value for a null of length -1, or a byte count. The count is
// checked against the configured limit but not against the remaining bytes, which is left to
// read_bytes.
Decoded<std::optional<std::size_t>> read_length(Decoder& decoder) {
    const std::size_t start = decoder.position;
    auto length = read_int32(decoder);
    if (!length) return std::unexpected(std::move(length.error()));
    if (*length == -1) return std::optional<std::size_t>{};
    if (*length < -1) {
        // Goes back before the error is made, so that the decoder stands on the length field
        // again.
        decoder.position = start;
        return fail(decoder, DecodeErrorKind::InvalidLength{*length});
    }
    if (static_cast<std::uint64_t>(*length) > decoder.limits.max_byte_len) {
        decoder.position = start;
        return fail(decoder, DecodeErrorKind::TooLong{static_cast<std::uint64_t>(*length), decoder.limits.max_byte_len});
    }
    return std::optional<std::size_t>{static_cast<std::size_t>(*length)};
}

// Validates the element count before the caller reserves room for it. Unlike read_length, it
// leaves the position after the length field when it refuses a count.
Decoded<std::optional<std::size_t>> read_array_length(Decoder& decoder, std::uint64_t min_element_size) {
    auto length = read_int32(decoder);
    if (!length) return std::unexpected(std::move(length.error()));
    if (*length == -1) return std::optional<std::size_t>{};
    if (*length < -1) return fail(decoder, DecodeErrorKind::InvalidLength{*length});
    const auto count = static_cast<std::uint64_t>(*length);
    if (count > decoder.limits.max_array_len)
        return fail(decoder, DecodeErrorKind::ArrayTooLong{count, decoder.limits.max_array_len});
    std::uint64_t needed = 0;
    // Compares the smallest possible size of the array with the input: 1000 elements of at least 4
    // bytes need 4000, so they are refused when 100 remain. An overflowing product counts as not
    // fitting. With a min_element_size of 0 just the array limit above applies.
    if (__builtin_mul_overflow(count, min_element_size, &needed) || needed > decoder.remaining())
        return fail(decoder, DecodeErrorKind::ArrayDoesNotFit{count, decoder.remaining()});
    return std::optional<std::size_t>{static_cast<std::size_t>(count)};
}

// The text is a view into the input, so callers copy it if it must outlive that memory. Null comes
// back as no value and length 0 as an empty view.
Decoded<std::optional<std::string_view>> read_string(Decoder& decoder) {
    const std::size_t start = decoder.position;
    auto length = read_length(decoder);
    if (!length) return std::unexpected(std::move(length.error()));
    if (!*length) return std::optional<std::string_view>{};
    auto bytes = read_bytes(decoder, **length);
    if (!bytes) {
        auto error = std::move(bytes.error());
        // The decoder returns to the length field, while the error keeps the offset it was made
        // with, just after the length.
        decoder.position = start;
        return std::unexpected(std::move(error));
    }
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // Checked here so that the strings passed on to node texts and values are valid UTF-8.
    if (!hvx_core::utf8::valid(text)) {
        decoder.position = start;
        return fail(decoder, DecodeErrorKind::InvalidUtf8{});
    }
    return std::optional<std::string_view>{text};
}

// Works like read_string, with the same rewinding and the same split between null and empty, but
// accepts any bytes.
Decoded<std::optional<std::span<const std::uint8_t>>> read_byte_string(Decoder& decoder) {
    const std::size_t start = decoder.position;
    auto length = read_length(decoder);
    if (!length) return std::unexpected(std::move(length.error()));
    if (!*length) return std::optional<std::span<const std::uint8_t>>{};
    auto bytes = read_bytes(decoder, **length);
    if (!bytes) {
        auto error = std::move(bytes.error());
        decoder.position = start;
        return std::unexpected(std::move(error));
    }
    return std::optional<std::span<const std::uint8_t>>{*bytes};
}

Decoded<Guid> read_guid(Decoder& decoder) {
    // One check covers all 4 + 2 + 2 + 8 bytes, so the reads below can be dereferenced without
    // tests and a short input leaves the position unmoved.
    if (decoder.remaining() < 16) return std::unexpected(detail::need_more(decoder, 16));
    Guid guid;
    guid.data1 = *read_uint32(decoder);
    guid.data2 = *read_uint16(decoder);
    guid.data3 = *read_uint16(decoder);
    // The last eight bytes are copied in input order, unlike the three numbers before them, which
    // go through the integer readers.
    std::memcpy(guid.data4.data(), decoder.input.data() + decoder.position, 8);
    decoder.position += 8;
    return guid;
}

namespace {

// The body of a NodeId after its encoding byte, whose low six bits are `form` (0 to 5).
Decoded<NodeId> read_node_id_body(Decoder& decoder, std::uint8_t form) {
    NodeId node_id;
    switch (form) {
        // The shortest form: a single byte for the identifier and none for the namespace, which
        // keeps its default.
        case 0: {
            auto id = read_byte(decoder);
            if (!id) return std::unexpected(std::move(id.error()));
            node_id.identifier = std::uint32_t{*id};
            return node_id;
        }
        case 1: {
            // Checks the one-byte namespace and the two-byte identifier together, which is what
            // allows both reads to be dereferenced.
            if (decoder.remaining() < 3) return std::unexpected(detail::need_more(decoder, 3));
            node_id.namespace_index = *read_byte(decoder);
            node_id.identifier = std::uint32_t{*read_uint16(decoder)};
            return node_id;
        }
        default:
            break;
    }
    // Forms 2 to 5 all begin with a two-byte namespace index and differ in the identifier that
    // follows.
    auto ns = read_uint16(decoder);
    if (!ns) return std::unexpected(std::move(ns.error()));
    node_id.namespace_index = *ns;
    switch (form) {
        case 2: {
            auto id = read_uint32(decoder);
            if (!id) return std::unexpected(std::move(id.error()));
            node_id.identifier = *id;
            break;
        }
        case 3: {
            auto text = read_string(decoder);
            if (!text) return std::unexpected(std::move(text.error()));
            // A null string becomes an empty identifier, so the two cannot be told apart
            // afterwards. The opaque form below does the same.
            node_id.identifier = std::string(text->value_or(std::string_view()));
            break;
        }
        case 4: {
            auto guid = read_guid(decoder);
            if (!guid) return std::unexpected(std::move(guid.error()));
            node_id.identifier = *guid;
            break;
        }
        // This is form 5, because both callers refuse larger forms before they get here.
        default: {
            auto bytes = read_byte_string(decoder);
            if (!bytes) return std::unexpected(std::move(bytes.error()));
            ByteString opaque;
            if (*bytes) opaque.assign((*bytes)->begin(), (*bytes)->end());
            node_id.identifier = std::move(opaque);
            break;
        }
    }
    return node_id;
}

}  // namespace

Decoded<NodeId> read_node_id(Decoder& decoder) {
    const std::size_t start = decoder.position;
    auto encoding = read_byte(decoder);
    if (!encoding) return std::unexpected(std::move(encoding.error()));
    // The whole byte is compared, not its low six bits, so a plain NodeId with the 0x80 or 0x40
    // flag of an ExpandedNodeId is refused.
    if (*encoding > 5) {
        decoder.position = start;
        return fail(decoder, DecodeErrorKind::BadNodeIdEncoding{*encoding});
    }
    auto node_id = read_node_id_body(decoder, *encoding);
    // The body reader can stop halfway, after the namespace for instance, so the position is put
    // back to the encoding byte here.
    if (!node_id) decoder.position = start;
    return node_id;
}

Decoded<ExpandedNodeId> read_expanded_node_id(Decoder& decoder) {
    const std::size_t start = decoder.position;
    auto encoding = read_byte(decoder);
    if (!encoding) return std::unexpected(std::move(encoding.error()));
    // The low six bits select the form and the top two announce optional parts. For 0xC2 the form
    // is 2, followed by a namespace URI and then a server index.
    if ((*encoding & 0x3F) > 5) {
        decoder.position = start;
        return fail(decoder, DecodeErrorKind::BadNodeIdEncoding{*encoding});
    }
    // Every failure after the encoding byte goes through this, so that the decoder ends up where
    // it began.
    auto restore = [&](DecodeError error) {
        decoder.position = start;
        return std::unexpected(std::move(error));
    };
    auto node_id = read_node_id_body(decoder, *encoding & 0x3F);
    if (!node_id) return restore(std::move(node_id.error()));
    ExpandedNodeId expanded{std::move(*node_id), std::nullopt, 0};
    // The URI has to be read before the server index, as they follow the identifier in this order.
    if (*encoding & 0x80) {
        auto uri = read_string(decoder);
        if (!uri) return restore(std::move(uri.error()));
        // A null URI leaves namespace_uri unset, just as if the flag were clear, while an empty
        // one is kept as an empty string.
        if (*uri) expanded.namespace_uri = std::string(**uri);
    }
    if (*encoding & 0x40) {
        auto server = read_uint32(decoder);
        if (!server) return restore(std::move(server.error()));
        expanded.server_index = *server;
    }
    return expanded;
}

}  // namespace opc_core::codec
