#include <hvx_core/pcapng.hpp>

#include <algorithm>
#include <limits>

namespace hvx_core::pcapng {
namespace {

void pad4(Bytes& b) {
    while (b.size() % 4) b.push_back(0);
}

std::uint32_t saturated(std::size_t n) {
    return static_cast<std::uint32_t>(std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

void put_u16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_u32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::span<const std::uint8_t> text_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void write_option(Bytes& out, std::uint16_t code, std::span<const std::uint8_t> value) {
    const std::size_t length = std::min<std::size_t>(value.size(), 0xFFFF);
    put_u16(out, code);
    put_u16(out, static_cast<std::uint16_t>(length));
    out.insert(out.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(length));
    pad4(out);
}

void end_of_options(Bytes& out) { put_u32(out, 0); }

Bytes block(std::uint32_t type, std::span<const std::uint8_t> body) {
    const std::size_t padded = (body.size() + 3) / 4 * 4;
    const std::uint32_t total = saturated(padded + 12);
    Bytes out;
    out.reserve(padded + 12);
    put_u32(out, type);
    put_u32(out, total);
    out.insert(out.end(), body.begin(), body.end());
    pad4(out);
    put_u32(out, total);
    return out;
}

Bytes section_header_block(std::string_view application) {
    Bytes body;
    put_u32(body, byte_order_magic);
    put_u16(body, 1);
    put_u16(body, 0);
    put_u32(body, 0xFFFFFFFF);
    put_u32(body, 0xFFFFFFFF);
    write_option(body, shb_userappl, text_bytes(application));
    end_of_options(body);
    return block(section_header_type, body);
}

Bytes interface_block(std::uint16_t link_type, std::span<const TextOption> options) {
    Bytes body;
    put_u16(body, link_type);
    put_u16(body, 0);
    put_u32(body, 0);  // no snap length
    for (const TextOption& option : options) write_option(body, option.code, text_bytes(option.text));
    end_of_options(body);
    return block(interface_type, body);
}

Bytes enhanced_packet_block(std::uint32_t interface, std::uint64_t time_us, std::span<const std::uint8_t> data,
                            std::uint32_t original_length, std::span<const std::uint8_t> options) {
    Bytes body;
    body.reserve(20 + data.size() + 3 + options.size());
    put_u32(body, interface);
    put_u32(body, static_cast<std::uint32_t>(time_us >> 32));
    put_u32(body, static_cast<std::uint32_t>(time_us));
    put_u32(body, saturated(data.size()));
    put_u32(body, original_length);
    body.insert(body.end(), data.begin(), data.end());
    pad4(body);
    body.insert(body.end(), options.begin(), options.end());
    return block(enhanced_packet_type, body);
}

}  // namespace hvx_core::pcapng
