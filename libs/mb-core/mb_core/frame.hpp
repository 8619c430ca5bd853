// Modbus framing. RTU (Modbus over Serial Line V1.02 §2.5.1), used on serial lines and RTU over TCP:
//
//   unit(1) | PDU(n) | CRC-16/MODBUS of unit and PDU (2, low byte first)
//
// MBAP (Modbus Messaging on TCP/IP V1.0b §3.1.3), every field big-endian:
//
//   transaction id(2) | protocol id(2) = 0 | length(2) = 1 + n | unit(1) | PDU(n)
#pragma once

#include <mb_core/pdu.hpp>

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
