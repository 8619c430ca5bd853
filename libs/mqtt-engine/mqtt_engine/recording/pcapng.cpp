#include <mqtt_engine/recording/pcapng.hpp>

#include <algorithm>

namespace mqtt_engine::recording::pcapng {
namespace {

void put_u16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_u32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void pad4(Bytes& b) {
    while (b.size() % 4) b.push_back(0);
}

void end_of_options(Bytes& b) { put_u32(b, 0); }

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Type, total length, body, total length.
Bytes block(std::uint32_t type, const Bytes& body) {
    const auto total = static_cast<std::uint32_t>(body.size() + 12);
    Bytes out;
    out.reserve(total);
    put_u32(out, type);
    put_u32(out, total);
    out.insert(out.end(), body.begin(), body.end());
    put_u32(out, total);
    return out;
}

}  // namespace

void write_option(Bytes& buffer, std::uint16_t code, std::span<const std::uint8_t> value) {
    const std::size_t length = std::min<std::size_t>(value.size(), 0xFFFF);
    put_u16(buffer, code);
    put_u16(buffer, static_cast<std::uint16_t>(length));
    buffer.insert(buffer.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(length));
    pad4(buffer);
}

Bytes interface_block(std::string_view name) {
    Bytes body;
    put_u16(body, link_type_upper_pdu);
    put_u16(body, 0);
    put_u32(body, 0);  // no snap length
    write_option(body, 2, bytes_of(name));
    end_of_options(body);
    return block(interface_type, body);
}

Bytes write_section_header(std::string_view app) {
    Bytes body;
    put_u32(body, byte_order_magic);
    put_u16(body, 1);
    put_u16(body, 0);
    put_u32(body, 0xFFFFFFFF);  // section length -1: written as a stream
    put_u32(body, 0xFFFFFFFF);
    write_option(body, 4, bytes_of(app));
    end_of_options(body);
    Bytes out = block(section_header_type, body);
    for (std::string_view name : {"client \u2192 broker", "broker \u2192 client"}) {
        const Bytes idb = interface_block(name);
        out.insert(out.end(), idb.begin(), idb.end());
    }
    return out;
}

Bytes write_packet(std::uint64_t time_us, std::uint32_t interface, std::span<const std::uint8_t> packet, std::string_view comment) {
    constexpr std::size_t tag_length = 12;
    const std::size_t kept = std::min<std::size_t>(packet.size(), max_captured_length - tag_length);
    Bytes data;
    data.reserve(kept + tag_length);
    data.insert(data.end(), {0x00, 0x0C, 0x00, 0x04, 'm', 'q', 't', 't', 0, 0, 0, 0});
    data.insert(data.end(), packet.begin(), packet.begin() + static_cast<std::ptrdiff_t>(kept));
    const auto captured = static_cast<std::uint32_t>(data.size());
    const auto original = static_cast<std::uint32_t>(std::min<std::size_t>(packet.size() + tag_length, 0xFFFFFFFF));
    Bytes body;
    body.reserve(20 + data.size() + comment.size() + 12);
    put_u32(body, interface);
    put_u32(body, static_cast<std::uint32_t>(time_us >> 32));
    put_u32(body, static_cast<std::uint32_t>(time_us));
    put_u32(body, captured);
    put_u32(body, original);
    body.insert(body.end(), data.begin(), data.end());
    pad4(body);
    if (!comment.empty()) {
        write_option(body, 1, bytes_of(comment));
        end_of_options(body);
    }
    return block(enhanced_packet_type, body);
}

}  // namespace mqtt_engine::recording::pcapng
