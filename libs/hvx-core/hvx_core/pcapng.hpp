// The blocks of pcapng capture files (IETF draft-ietf-opsawg-pcapng) as the recordings of every
// protocol write them: little-endian, one section, interfaces described by link type and text
// options, Enhanced Packet Blocks with microsecond time stamps. What goes inside a packet is the
// protocol's.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace hvx_core::pcapng {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint32_t section_header_type = 0x0A0D0D0A;
inline constexpr std::uint32_t interface_type = 1;
inline constexpr std::uint32_t enhanced_packet_type = 6;
inline constexpr std::uint32_t byte_order_magic = 0x1A2B3C4D;
// Option codes.
inline constexpr std::uint16_t opt_comment = 1;
inline constexpr std::uint16_t shb_userappl = 4;
inline constexpr std::uint16_t if_name = 2;
inline constexpr std::uint16_t if_description = 3;

void put_u16(Bytes& out, std::uint16_t value);
void put_u32(Bytes& out, std::uint32_t value);
std::span<const std::uint8_t> text_bytes(std::string_view text);

// Appends one option (a value over 65535 bytes is cut there), padded to a multiple of 4.
void write_option(Bytes& out, std::uint16_t code, std::span<const std::uint8_t> value);
// The option list's end: code 0, length 0.
void end_of_options(Bytes& out);

// Block type, total length, the body padded to a multiple of 4, total length again.
Bytes block(std::uint32_t type, std::span<const std::uint8_t> body);

// Version 1.0, section length unknown (-1: written as a stream), the application's name.
Bytes section_header_block(std::string_view application);

struct TextOption {
    std::uint16_t code;
    std::string_view text;
};

// No snap length; the options in the order given.
Bytes interface_block(std::uint16_t link_type, std::span<const TextOption> options);

// One packet: interface, time stamp (microseconds since 1970, the default resolution), the
// captured data and the length the packet had; `options` is a finished option list or empty.
Bytes enhanced_packet_block(std::uint32_t interface, std::uint64_t time_us, std::span<const std::uint8_t> data,
                            std::uint32_t original_length, std::span<const std::uint8_t> options = {});

}  // namespace hvx_core::pcapng
