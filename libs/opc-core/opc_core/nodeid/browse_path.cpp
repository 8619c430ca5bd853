#include <opc_core/nodeid/browse_path.hpp>

#include <fmt/format.h>

#include <string_view>

namespace opc_core::nodeid::text {

void write_browse_path(std::span<const QualifiedName> segments, std::string& out) {
    constexpr std::string_view reserved = "!#&./:<>";
    out += "/Objects";
    for (const QualifiedName& segment : segments) {
        out += '/';
        const std::string_view name = segment.name ? std::string_view(*segment.name) : std::string_view();
        if (segment.namespace_index != 0 || name.empty()) fmt::format_to(std::back_inserter(out), "{}:", segment.namespace_index);
        for (char c : name) {
            if (reserved.find(c) != std::string_view::npos) out += '&';
            out += c;
        }
    }
}

}  // namespace opc_core::nodeid::text
