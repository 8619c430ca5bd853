#include <mqtt_engine/recording/pcapng.hpp>

#include <algorithm>
#include <array>

namespace mqtt_engine::recording::pcapng {

namespace blocks = hvx_core::pcapng;

Bytes interface_block(std::string_view name) {
    const std::array<blocks::TextOption, 1> options{{{blocks::if_name, name}}};
    return blocks::interface_block(link_type_upper_pdu, options);
}

Bytes write_section_header(std::string_view app) {
    Bytes out = blocks::section_header_block(app);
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
    const auto original = static_cast<std::uint32_t>(std::min<std::size_t>(packet.size() + tag_length, 0xFFFFFFFF));
    Bytes options;
    if (!comment.empty()) {
        write_option(options, blocks::opt_comment, blocks::text_bytes(comment));
        blocks::end_of_options(options);
    }
    return blocks::enhanced_packet_block(interface, time_us, data, original, options);
}

}  // namespace mqtt_engine::recording::pcapng
