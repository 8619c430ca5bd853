// The one error type of the NodeId text forms: where the text goes wrong and what was expected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace opc_core::nodeid {

// The phrases of `NodeIdTextError::Expected` and `NodeIdTextError::Invalid`.
namespace phrase {
inline constexpr std::string_view semicolon = "';'";
inline constexpr std::string_view namespace_index = "namespace index";
inline constexpr std::string_view server_index = "server index";
inline constexpr std::string_view identifier_type = "an identifier type (i, s, g or b)";
inline constexpr std::string_view equals_after_type = "'=' after the identifier type";
inline constexpr std::string_view numeric_identifier = "numeric identifier";
inline constexpr std::string_view guid = "GUID (8-4-4-4-12 hexadecimal digits)";
inline constexpr std::string_view guid_rest = "the rest of a 36-character GUID";
inline constexpr std::string_view base64_opaque = "base64 opaque identifier";
inline constexpr std::string_view percent_escape = "percent escape in namespace URI";
inline constexpr std::string_view uri_not_utf8 = "namespace URI (not UTF-8)";
}  // namespace phrase

// Offsets count bytes of the whole text handed to the first parsing step, from 0.
struct NodeIdTextError {
    struct Expected {
        std::size_t offset;
        std::string_view phrase;
        std::optional<char32_t> found;  // none when the input ended
        friend bool operator==(const Expected&, const Expected&) = default;
    };
    struct Invalid {
        std::size_t offset;
        std::string_view phrase;
        friend bool operator==(const Invalid&, const Invalid&) = default;
    };
    struct UnknownNamespaceUri {
        std::string uri;
        friend bool operator==(const UnknownNamespaceUri&, const UnknownNamespaceUri&) = default;
    };
    struct UnknownNamespaceIndex {
        std::uint16_t index;
        friend bool operator==(const UnknownNamespaceIndex&, const UnknownNamespaceIndex&) = default;
    };
    struct ServerNotLocal {
        std::uint32_t index;
        friend bool operator==(const ServerNotLocal&, const ServerNotLocal&) = default;
    };

    std::variant<Expected, Invalid, UnknownNamespaceUri, UnknownNamespaceIndex, ServerNotLocal> kind;

    // The sentence an entry field shows, e.g. "byte 4: input ends, expected ';'".
    std::string message() const;

    friend bool operator==(const NodeIdTextError&, const NodeIdTextError&) = default;
};

// The character as a quoted character literal: 'x', '\n', '\'', '\u{7f}'.
std::string quoted_char(char32_t c);

}  // namespace opc_core::nodeid
