// Modbus framing. RTU (Modbus over Serial Line V1.02 §2.5.1), used on serial lines and RTU over TCP:
//
//   unit(1) | PDU(n) | CRC-16/MODBUS of unit and PDU (2, low byte first)
//
// MBAP (Modbus Messaging on TCP/IP V1.0b §3.1.3), every field big-endian:
//
//   transaction id(2) | protocol id(2) = 0 | length(2) = 1 + n | unit(1) | PDU(n)
#pragma once

#include <mb_core/pdu.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace mb_core::frame {

// Frame-level errors; the alternatives keep the numbers their texts show.
struct FrameError {
    struct TooShort {
        friend bool operator==(const TooShort&, const TooShort&) = default;
    };
    struct Crc {
        std::uint16_t computed = 0;
        std::uint16_t received = 0;
        friend bool operator==(const Crc&, const Crc&) = default;
    };
    struct MbapProtocol {
        std::uint16_t protocol = 0;
        friend bool operator==(const MbapProtocol&, const MbapProtocol&) = default;
    };
    struct MbapLength {
        std::uint16_t length = 0;    // the header's length field
        std::size_t follow = 0;      // bytes that follow the length field
        friend bool operator==(const MbapLength&, const MbapLength&) = default;
    };

    std::variant<TooShort, Crc, MbapProtocol, MbapLength> value;

    // "CRC mismatch: computed 0xCDC5, received 0x0000" and so on.
    std::string message() const;

    friend bool operator==(const FrameError&, const FrameError&) = default;
};

// CRC-16/MODBUS: reflected polynomial 0xA001, initial value 0xFFFF, no final XOR.
std::uint16_t crc16(std::span<const std::uint8_t> bytes);

// unit, PDU, CRC low byte first.
std::vector<std::uint8_t> rtu_frame(std::uint8_t unit, std::span<const std::uint8_t> pdu);
std::vector<std::uint8_t> build_rtu_frame(std::uint8_t unit, const pdu::Request& request);

// A checked RTU frame. `pdu` views the bytes passed to `check_rtu`.
struct RtuFrame {
    std::uint8_t unit = 0;
    std::span<const std::uint8_t> pdu;
};

// A whole RTU frame as received: at least 4 bytes and a matching CRC.
std::expected<RtuFrame, FrameError> check_rtu(std::span<const std::uint8_t> frame);

// The MBAP header's size, and how much of it a reader needs to learn the frame's size: the bytes
// up to and including the length field.
inline constexpr std::size_t mbap_header_size = 7;
inline constexpr std::size_t mbap_size_prefix = 6;
// The frame sizes a peer in step can announce: a unit id and a PDU of 1 to 253 bytes (Modbus
// Messaging on TCP/IP V1.0b §4.1), so a length field of 2 to 254.
inline constexpr std::size_t mbap_min_frame = mbap_size_prefix + 2;
inline constexpr std::size_t mbap_max_frame = mbap_size_prefix + 254;

// The size of the whole frame that an MBAP header announces: the prefix and the bytes its length
// field counts. `header` holds at least `mbap_size_prefix` bytes.
std::size_t mbap_announced_size(std::span<const std::uint8_t> header);

// True for a size that `mbap_announced_size` can give for a frame in step. Anything else means
// the stream is out of step and cannot be resynchronised (MBAP has no frame marker).
constexpr bool mbap_size_possible(std::size_t size) { return size >= mbap_min_frame && size <= mbap_max_frame; }

// MBAP header with protocol id 0 and the length of unit and PDU, then the PDU.
std::vector<std::uint8_t> mbap_frame(std::uint16_t transaction, std::uint8_t unit, std::span<const std::uint8_t> pdu);
std::vector<std::uint8_t> build_mbap_frame(std::uint16_t transaction, std::uint8_t unit, const pdu::Request& request);

// A checked MBAP frame. `pdu` views the bytes passed to `check_mbap`.
struct MbapFrame {
    std::uint16_t transaction = 0;
    std::uint8_t unit = 0;
    std::span<const std::uint8_t> pdu;
};

// One whole MBAP frame: a 7-byte header, protocol id 0, and a length field that counts exactly
// the bytes after it.
std::expected<MbapFrame, FrameError> check_mbap(std::span<const std::uint8_t> frame);

}  // namespace mb_core::frame
