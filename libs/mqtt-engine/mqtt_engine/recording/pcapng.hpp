// The blocks of a recording's packets.pcapng: one section, two interfaces of link type 252 (Wireshark's
// upper-layer PDU), one Enhanced Packet Block per MQTT packet whose data is an Exported PDU tagged
// "mqtt", so that Wireshark and tshark hand every packet to their MQTT dissector. Numbers are
// little-endian except the exported PDU tag's two big-endian fields.
#pragma once

#include <hvx_core/pcapng.hpp>

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace mqtt_engine::recording::pcapng {

using hvx_core::pcapng::Bytes;
using hvx_core::pcapng::byte_order_magic;
using hvx_core::pcapng::enhanced_packet_type;
using hvx_core::pcapng::interface_type;
using hvx_core::pcapng::section_header_type;
using hvx_core::pcapng::write_option;
inline constexpr std::uint16_t link_type_upper_pdu = 252;
inline constexpr std::string_view app_name = "Halvex 0.2.0";
// The most packet data Wireshark reads from one block of this link type: a longer block makes it
// call the whole file damaged and stop there, so a longer packet is stored cut to this length with
// its original length beside it, as a capture with a snap length would.
inline constexpr std::uint32_t max_captured_length = 262'144;

// The Section Header Block, then the Interface Description Blocks "client → broker" (0) and
// "broker → client" (1).
Bytes write_section_header(std::string_view app_name);
Bytes interface_block(std::string_view name);
// One Enhanced Packet Block, its data cut at `max_captured_length`; an empty comment gives a block
// without options.
Bytes write_packet(std::uint64_t time_us, std::uint32_t interface, std::span<const std::uint8_t> packet, std::string_view comment);

}  // namespace mqtt_engine::recording::pcapng
