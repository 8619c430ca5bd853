#include <opc_core/nodeid/error.hpp>

#include <hvx_core/overloaded.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

namespace opc_core::nodeid {

std::string quoted_char(char32_t c) {
    std::string out = "'";
    switch (c) {
        case U'\0': out += "\\0"; break;
        case U'\t': out += "\\t"; break;
        case U'\n': out += "\\n"; break;
        case U'\r': out += "\\r"; break;
        case U'\'': out += "\\'"; break;
        case U'\\': out += "\\\\"; break;
        default:
            // Other control characters (C0, DEL and C1) would be invisible or move the caret.
            if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
                out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
            else
                hvx_core::utf8::append(out, c);
    }
    out += '\'';
    return out;
}

std::string NodeIdTextError::message() const {
    return std::visit(
        hvx_core::overloaded{
            [](const Expected& e) {
                if (!e.found) return fmt::format("byte {}: input ends, expected {}", e.offset, e.phrase);
                return fmt::format("byte {}: expected {}, found {}", e.offset, e.phrase, quoted_char(*e.found));
            },
            [](const Invalid& e) { return fmt::format("byte {}: invalid {}", e.offset, e.phrase); },
            [](const UnknownNamespaceUri& e) {
                return fmt::format("namespace URI {} is not in the namespace table", e.uri);
            },
            [](const UnknownNamespaceIndex& e) {
                return fmt::format("namespace index {} is not in the namespace table", e.index);
            },
            [](const ServerNotLocal& e) {
                return fmt::format("server index {} is not the local server", e.index);
            },
        },
        kind);
}

}  // namespace opc_core::nodeid
