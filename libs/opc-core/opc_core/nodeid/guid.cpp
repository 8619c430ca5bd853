#include <opc_core/nodeid/guid.hpp>

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

namespace opc_core::nodeid::guid {
namespace {

constexpr std::size_t guid_text_length = 36;

bool is_dash_position(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of `count` hexadecimal digits starting at `from`; the caller has checked them.
std::uint64_t hex_number(std::string_view text, std::size_t from, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = from; i < from + count; ++i) value = value << 4 | static_cast<std::uint64_t>(hex_value(text[i]));
    return value;
}

}  // namespace

void write_guid(std::string& out, const Guid& guid) {
    const auto& d = guid.data4;
    fmt::format_to(std::back_inserter(out), "{:08X}-{:04X}-{:04X}-{:02X}{:02X}-{:02X}{:02X}{:02X}{:02X}{:02X}{:02X}",
                   guid.data1, guid.data2, guid.data3, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
}

std::expected<Guid, NodeIdTextError> parse_guid(std::string_view text, std::size_t offset) {
    const std::size_t scanned = std::min(text.size(), guid_text_length);
    for (std::size_t i = 0; i < scanned; ++i) {
        bool fits = is_dash_position(i) ? text[i] == '-' : hex_value(text[i]) >= 0;
        if (!fits) return std::unexpected(NodeIdTextError{NodeIdTextError::Invalid{offset + i, phrase::guid}});
    }
    if (text.size() < guid_text_length)
        return std::unexpected(
            NodeIdTextError{NodeIdTextError::Expected{offset + text.size(), phrase::guid_rest, std::nullopt}});
    if (text.size() > guid_text_length)
        return std::unexpected(NodeIdTextError{NodeIdTextError::Invalid{offset + guid_text_length, phrase::guid}});

    Guid guid;
    guid.data1 = static_cast<std::uint32_t>(hex_number(text, 0, 8));
    guid.data2 = static_cast<std::uint16_t>(hex_number(text, 9, 4));
    guid.data3 = static_cast<std::uint16_t>(hex_number(text, 14, 4));
    guid.data4[0] = static_cast<std::uint8_t>(hex_number(text, 19, 2));
    guid.data4[1] = static_cast<std::uint8_t>(hex_number(text, 21, 2));
    for (std::size_t k = 0; k < 6; ++k) guid.data4[2 + k] = static_cast<std::uint8_t>(hex_number(text, 24 + 2 * k, 2));
    return guid;
}

}  // namespace opc_core::nodeid::guid
