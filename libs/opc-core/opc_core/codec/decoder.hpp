// The decoder of OPC UA binary (OPC 10000-6 §5.2, little-endian): its state for one decode, the
// primitive reads every decoding step uses, and the explained field tree it records on request.
//
// The field tree is a flat list of nodes in pre-order; each node has a name, a type name, a value
// text, its byte range and its depth (the number of containers open when it was made). With
// `record_tree` off nothing is recorded and no text is formatted, and with `build_values` off the
// decoder only checks the bytes: that is the fast path of the OPC UA stack.
//
// Every read checks the bytes left before the window end first. Nothing throws and nothing reads
// past the end, whatever the input; lengths are checked against the limits and against the bytes
// left before anything is allocated for them.
#pragma once

#include <opc_core/codec/decode_error.hpp>
#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace opc_core::codec {

// The decoder's bounds; every caller passes these values.
struct Limits {
    std::uint64_t max_array_len = 1'000'000;  // elements of any array, ArrayDimensions included
    std::uint64_t max_byte_len = 16'777'216;  // bytes of a String, ByteString, XmlElement, ExtensionObject body
    std::uint64_t max_depth = 32;             // nesting of Variant, ExtensionObject, DataValue value, DiagnosticInfo
};

// The part of a chunk a node lies in; the hex view colours bytes by it.
enum class Section : std::uint8_t { MessageHeader = 0, SecurityHeader = 1, SequenceHeader = 2, ServiceBody = 3, Other = 4 };

// A node's name or type name: usually a fixed text of the program, borrowed; index names ("[3]")
// and composed type names ("ReadValueId[]") are owned.
class Label {
public:
    Label() = default;
    Label(std::string_view borrowed) : text_(borrowed) {}       // NOLINT: reads as the text it holds
    Label(const char* borrowed) : text_(std::string_view(borrowed)) {}  // NOLINT
    Label(std::string owned) : text_(std::move(owned)) {}       // NOLINT

    std::string_view view() const {
        if (const auto* borrowed = std::get_if<std::string_view>(&text_)) return *borrowed;
        return std::get<std::string>(text_);
    }
    operator std::string_view() const { return view(); }  // NOLINT
    friend bool operator==(const Label& a, std::string_view b) { return a.view() == b; }

private:
    std::variant<std::string_view, std::string> text_;
};

// One node of the field tree.
struct DecodedField {
    std::string value_text;  // empty for a container until it is closed
    Label name;
    Label type_name;
    std::uint32_t depth = 0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool is_container = false;
    Section section = Section::Other;
};

// A path segment or node name: a field name or an array element index.
using PathSegment = std::variant<std::string_view, std::uint64_t>;

template <class T>
using Decoded = std::expected<T, DecodeError>;

// The state of one decode. It borrows the input and belongs to one thread.
struct Decoder {
    std::vector<DecodedField> fields;
    std::vector<std::size_t> open;      // indexes into `fields` of containers not yet closed
    std::vector<PathSegment> path;      // for error paths only
    std::span<const std::uint8_t> input;
    std::size_t position = 0;
    std::size_t end = 0;                // window end; narrowed while an ExtensionObject body is decoded
    Limits limits;
    std::uint64_t depth = 0;
    std::uint32_t suppress = 0;         // while above 0 no node is recorded (inside a Variant)
    bool build_values = true;
    bool record_tree = false;
    Section section = Section::Other;

    Decoder(std::span<const std::uint8_t> input, Limits limits, bool record_tree, bool build_values);

    // Whether nodes are recorded at this point of the decode.
    bool recording() const { return record_tree && suppress == 0; }
    std::size_t remaining() const { return position < end ? end - position : 0; }
};

// ---- the field tree ----

// Opens a container at the current position; none when nothing is being recorded.
std::optional<std::size_t> push_field(Decoder& decoder, PathSegment name, Label type_name, std::string value_text = {});
// Closes a container `push_field` opened: its end becomes the current position.
void close_field(Decoder& decoder, std::size_t index, std::optional<std::string> value_text = std::nullopt);
// Closes an open container as one leaf: its children are removed.
void collapse_field(Decoder& decoder, std::size_t index, std::string value_text);
// Records a leaf from `start` to the current position when the tree is being recorded.
void push_leaf(Decoder& decoder, PathSegment name, std::uint64_t start, Label type_name, std::string value_text);

// The path text of the current segments: "Results[2].Value".
std::string path_text(const Decoder& decoder);
// The error for `kind` at the current position, with the path built from the segments.
DecodeError field_path(const Decoder& decoder, DecodeErrorKind::Data kind);
// The same as an unexpected value, ready to return.
inline std::unexpected<DecodeError> fail(const Decoder& decoder, DecodeErrorKind::Data kind) {
    return std::unexpected(field_path(decoder, std::move(kind)));
}

// For a read that failed inside one value without a segment of its own on the path: the error's
// path becomes the current path followed by `name`. Pushing the segment only when a read fails
// keeps the many small reads of a decode free of path bookkeeping.
void name_failure(const Decoder& decoder, PathSegment name, DecodeError& error);

// Pushes a path segment for its lifetime.
class PathScope {
public:
    PathScope(Decoder& decoder, PathSegment segment) : decoder_(decoder) { decoder_.path.push_back(segment); }
    ~PathScope() { decoder_.path.pop_back(); }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;

private:
    Decoder& decoder_;
};

// ---- primitive reads ----
// On success the position advances; on failure it stays where it was.

namespace detail {
DecodeError need_more(const Decoder& decoder, std::size_t wanted);

template <class T>
inline Decoded<T> read_le(Decoder& decoder) {
    if (decoder.remaining() < sizeof(T)) [[unlikely]]
        return std::unexpected(need_more(decoder, sizeof(T)));
    T value;
    std::memcpy(&value, decoder.input.data() + decoder.position, sizeof(T));
    if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) {
        auto bits = std::bit_cast<std::array<std::uint8_t, sizeof(T)>>(value);
        std::reverse(bits.begin(), bits.end());
        value = std::bit_cast<T>(bits);
    }
    decoder.position += sizeof(T);
    return value;
}
}  // namespace detail

inline Decoded<std::uint8_t> read_byte(Decoder& d) { return detail::read_le<std::uint8_t>(d); }
inline Decoded<std::uint16_t> read_uint16(Decoder& d) { return detail::read_le<std::uint16_t>(d); }
inline Decoded<std::int32_t> read_int32(Decoder& d) { return detail::read_le<std::int32_t>(d); }
inline Decoded<std::uint32_t> read_uint32(Decoder& d) { return detail::read_le<std::uint32_t>(d); }
inline Decoded<std::int64_t> read_int64(Decoder& d) { return detail::read_le<std::int64_t>(d); }
inline Decoded<float> read_float(Decoder& d) { return detail::read_le<float>(d); }
inline Decoded<double> read_double(Decoder& d) { return detail::read_le<double>(d); }
inline Decoded<bool> read_boolean(Decoder& d) {
    auto byte = read_byte(d);
    if (!byte) return std::unexpected(std::move(byte.error()));
    return *byte != 0;
}

// `n` raw bytes as a slice of the input.
Decoded<std::span<const std::uint8_t>> read_bytes(Decoder& decoder, std::size_t n);
// The Int32 length of a String, ByteString or XmlElement: none for -1 (null).
Decoded<std::optional<std::size_t>> read_length(Decoder& decoder);
// The Int32 length of an array: none for -1 (null). Checks the limit, then that `min_element_size`
// bytes per element fit before the window end. Check failures leave the position after the length.
Decoded<std::optional<std::size_t>> read_array_length(Decoder& decoder, std::uint64_t min_element_size);
// A UTF-8 String as a slice of the input; none for null.
Decoded<std::optional<std::string_view>> read_string(Decoder& decoder);
// A ByteString as a slice of the input; none for null.
Decoded<std::optional<std::span<const std::uint8_t>>> read_byte_string(Decoder& decoder);
Decoded<Guid> read_guid(Decoder& decoder);
// A NodeId in any of its six encodings (OPC 10000-6 §5.2.2.9); a null String or ByteString
// identifier reads as an empty one.
Decoded<NodeId> read_node_id(Decoder& decoder);
// An ExpandedNodeId (OPC 10000-6 §5.2.2.10): the NodeId with flag 0x80 for a namespace URI (null
// allowed) and 0x40 for a server index.
Decoded<ExpandedNodeId> read_expanded_node_id(Decoder& decoder);

}  // namespace opc_core::codec
