// Header fields of Modbus frames: the RTU frame with its CRC, the TCP ADU with its MBAP header, and
// the PDU inside both.
#pragma once

#include <halvex/demo/decoder/readers.hpp>
#include <halvex/demo/decoder/rows.hpp>

#include <cstdint>

namespace halvex::demo::decode {

// CRC-16/MODBUS (reflected polynomial 0xA001, initial value 0xFFFF, no final XOR).
std::uint16_t crc16_modbus(Bytes bytes);

// Whether the last two bytes, low byte first, are the CRC of the bytes before them (at least two).
bool crc_matches(Bytes bytes);

// Appends the rows of a PDU of at least one byte: function, then the exception, the read response's
// byte count and registers, the multiple write's start, quantity and values, or an address and a
// value, as far as the bytes go.
void explain_pdu(Rows& rows, Bytes pdu);

// "mb-rtu": unit, PDU and CRC of an RTU frame.
Rows rtu_rows(Bytes bytes);

// "mb-tcp": the MBAP header fields, unit and PDU of a TCP ADU.
Rows tcp_rows(Bytes bytes);

}  // namespace halvex::demo::decode
