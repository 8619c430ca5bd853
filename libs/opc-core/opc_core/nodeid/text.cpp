#include <opc_core/nodeid/text.hpp>

#include <opc_core/base64.hpp>
#include <opc_core/nodeid/guid.hpp>

#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <iterator>
#include <limits>

namespace opc_core::nodeid::text {
namespace {

std::unexpected<NodeIdTextError> invalid(std::size_t offset, std::string_view what) {
    return std::unexpected(NodeIdTextError{NodeIdTextError::Invalid{offset, what}});
}

// The character that starts at `pos`, as an error shows it; bytes that are not UTF-8 show as U+FFFD.
char32_t char_at(std::string_view text, std::size_t pos) {
    const hvx_core::utf8::Scalar step = hvx_core::utf8::scalar_at(text, pos);
    return step.valid ? step.value : U'\uFFFD';
}

std::unexpected<NodeIdTextError> expected_at(std::string_view text, std::size_t pos, std::size_t offset,
                                             std::string_view what) {
    std::optional<char32_t> found;
    if (pos < text.size()) found = char_at(text, pos);
    return std::unexpected(NodeIdTextError{NodeIdTextError::Expected{offset + pos, what, found}});
}

// Non-empty ASCII digits whose value is at most `max`.
std::optional<std::uint64_t> parse_decimal(std::string_view digits, std::uint64_t max) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > max) return std::nullopt;
    }
    return value;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Undoes the "%XX" escapes of a namespace URI that starts at `offset`.
std::expected<std::string, NodeIdTextError> decode_uri(std::string_view escaped, std::size_t offset) {
    std::string uri;
    uri.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '%') {
            uri += escaped[i];
            continue;
        }
        if (escaped.size() - i < 3) return invalid(offset + i, phrase::percent_escape);
        int high = hex_value(escaped[i + 1]);
        int low = hex_value(escaped[i + 2]);
        if (high < 0 || low < 0) return invalid(offset + i, phrase::percent_escape);
        uri += static_cast<char>(high << 4 | low);
        i += 2;
    }
    if (!hvx_core::utf8::valid(uri)) return invalid(offset, phrase::uri_not_utf8);
    return uri;
}

void write_escaped_uri(std::string& out, std::string_view uri) {
    for (char c : uri) {
        if (c == '%')
            out += "%25";
        else if (c == ';')
            out += "%3B";
        else
            out += c;
    }
}

}  // namespace

void write_identifier(std::string& out, const Identifier& identifier) {
    switch (kind_of(identifier)) {
        case IdentifierKind::Numeric:
            fmt::format_to(std::back_inserter(out), "i={}", std::get<std::uint32_t>(identifier));
            break;
        case IdentifierKind::String:
            out += "s=";
            out += std::get<std::string>(identifier);
            break;
        case IdentifierKind::Guid:
            out += "g=";
            guid::write_guid(out, std::get<Guid>(identifier));
            break;
        case IdentifierKind::Opaque:
            out += "b=";
            out += base64::encode(std::get<ByteString>(identifier));
            break;
    }
}

void write_node_id(std::string& out, const NodeId& node_id) {
    if (node_id.namespace_index != 0) fmt::format_to(std::back_inserter(out), "ns={};", node_id.namespace_index);
    write_identifier(out, node_id.identifier);
}

void write_expanded_node_id(std::string& out, const ExpandedNodeId& expanded) {
    if (expanded.server_index != 0) fmt::format_to(std::back_inserter(out), "svr={};", expanded.server_index);
    if (expanded.namespace_uri) {
        out += "nsu=";
        write_escaped_uri(out, *expanded.namespace_uri);
        out += ';';
        write_identifier(out, expanded.node_id.identifier);
    } else {
        write_node_id(out, expanded.node_id);
    }
}

std::string identifier_text(const Identifier& identifier) {
    std::string out;
    write_identifier(out, identifier);
    return out;
}

std::string node_id_text(const NodeId& node_id) {
    std::string out;
    write_node_id(out, node_id);
    return out;
}

std::string expanded_node_id_text(const ExpandedNodeId& expanded) {
    std::string out;
    write_expanded_node_id(out, expanded);
    return out;
}

std::expected<Parsed<std::string_view>, NodeIdTextError> take_until_semicolon(std::string_view text,
                                                                              std::size_t offset) {
    std::size_t semicolon = text.find(';');
    if (semicolon == std::string_view::npos) return expected_at(text, text.size(), offset, phrase::semicolon);
    return Parsed<std::string_view>{text.substr(0, semicolon), text.substr(semicolon + 1), offset + semicolon + 1};
}

std::expected<Parsed<std::uint16_t>, NodeIdTextError> parse_namespace_prefix(std::string_view text,
                                                                             std::size_t offset) {
    if (!text.starts_with("ns=")) return Parsed<std::uint16_t>{0, text, offset};
    auto split = take_until_semicolon(text.substr(3), offset + 3);
    if (!split) return std::unexpected(std::move(split.error()));
    auto index = parse_decimal(split->value, std::numeric_limits<std::uint16_t>::max());
    if (!index) return invalid(offset + 3, phrase::namespace_index);
    return Parsed<std::uint16_t>{static_cast<std::uint16_t>(*index), split->rest, split->offset};
}

std::expected<Identifier, NodeIdTextError> parse_identifier(std::string_view text, std::size_t offset) {
    if (text.empty() || (text[0] != 'i' && text[0] != 's' && text[0] != 'g' && text[0] != 'b'))
        return expected_at(text, 0, offset, phrase::identifier_type);
    if (text.size() < 2 || text[1] != '=') return expected_at(text, 1, offset, phrase::equals_after_type);
    const std::string_view rest = text.substr(2);
    const std::size_t rest_offset = offset + 2;
    switch (text[0]) {
        case 'i': {
            auto number = parse_decimal(rest, std::numeric_limits<std::uint32_t>::max());
            if (!number) return invalid(rest_offset, phrase::numeric_identifier);
            return Identifier{static_cast<std::uint32_t>(*number)};
        }
        case 's':
            return Identifier{std::string(rest)};
        case 'g': {
            auto guid = guid::parse_guid(rest, rest_offset);
            if (!guid) return std::unexpected(std::move(guid.error()));
            return Identifier{*guid};
        }
        default: {
            auto bytes = base64::decode(rest);
            if (!bytes) return invalid(rest_offset + bytes.error().offset, phrase::base64_opaque);
            return Identifier{std::move(*bytes)};
        }
    }
}

std::expected<NodeId, NodeIdTextError> parse_node_id(std::string_view text, std::size_t offset) {
    auto prefix = parse_namespace_prefix(text, offset);
    if (!prefix) return std::unexpected(std::move(prefix.error()));
    auto identifier = parse_identifier(prefix->rest, prefix->offset);
    if (!identifier) return std::unexpected(std::move(identifier.error()));
    return NodeId{prefix->value, std::move(*identifier)};
}

std::expected<ExpandedNodeId, NodeIdTextError> parse_expanded_node_id(std::string_view text) {
    ExpandedNodeId expanded;
    std::string_view rest = text;
    std::size_t offset = 0;
    if (rest.starts_with("svr=")) {
        auto split = take_until_semicolon(rest.substr(4), 4);
        if (!split) return std::unexpected(std::move(split.error()));
        auto index = parse_decimal(split->value, std::numeric_limits<std::uint32_t>::max());
        if (!index) return invalid(4, phrase::server_index);
        expanded.server_index = static_cast<std::uint32_t>(*index);
        rest = split->rest;
        offset = split->offset;
    }
    if (rest.starts_with("nsu=")) {
        const std::size_t uri_offset = offset + 4;
        auto split = take_until_semicolon(rest.substr(4), uri_offset);
        if (!split) return std::unexpected(std::move(split.error()));
        auto uri = decode_uri(split->value, uri_offset);
        if (!uri) return std::unexpected(std::move(uri.error()));
        auto identifier = parse_identifier(split->rest, split->offset);
        if (!identifier) return std::unexpected(std::move(identifier.error()));
        expanded.namespace_uri = std::move(*uri);
        expanded.node_id = NodeId{0, std::move(*identifier)};
        return expanded;
    }
    auto node_id = parse_node_id(rest, offset);
    if (!node_id) return std::unexpected(std::move(node_id.error()));
    expanded.node_id = std::move(*node_id);
    return expanded;
}

std::expected<ExpandedNodeId, NodeIdTextError> to_namespace_uri_form(std::span<const std::string> namespace_array,
                                                                     const NodeId& node_id) {
    if (node_id.namespace_index == 0) return ExpandedNodeId{node_id, std::nullopt, 0};
    if (node_id.namespace_index >= namespace_array.size())
        return std::unexpected(NodeIdTextError{NodeIdTextError::UnknownNamespaceIndex{node_id.namespace_index}});
    return ExpandedNodeId{NodeId{0, node_id.identifier}, namespace_array[node_id.namespace_index], 0};
}

std::optional<std::string> namespace_uri_text(std::span<const std::string> namespace_array, const NodeId& node_id) {
    const auto expanded = to_namespace_uri_form(namespace_array, node_id);
    if (!expanded) return std::nullopt;
    return expanded_node_id_text(*expanded);
}

std::expected<NodeId, NodeIdTextError> to_namespace_index_form(std::span<const std::string> namespace_array,
                                                               const ExpandedNodeId& expanded) {
    if (expanded.server_index != 0)
        return std::unexpected(NodeIdTextError{NodeIdTextError::ServerNotLocal{expanded.server_index}});
    if (expanded.namespace_uri) {
        // Only the first equal entry counts, and a namespace index has 16 bits.
        const std::size_t searched = std::min<std::size_t>(namespace_array.size(), 65536);
        for (std::size_t i = 0; i < searched; ++i)
            if (namespace_array[i] == *expanded.namespace_uri)
                return NodeId{static_cast<std::uint16_t>(i), expanded.node_id.identifier};
        return std::unexpected(NodeIdTextError{NodeIdTextError::UnknownNamespaceUri{*expanded.namespace_uri}});
    }
    const std::uint16_t index = expanded.node_id.namespace_index;
    if (index != 0 && index >= namespace_array.size())
        return std::unexpected(NodeIdTextError{NodeIdTextError::UnknownNamespaceIndex{index}});
    return expanded.node_id;
}

}  // namespace opc_core::nodeid::text
