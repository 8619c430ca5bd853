/*
 * Turns a pasted Modbus frame into named rows, the verdict first. rtu_rows and tcp_rows check the
 * length, strip their own envelope and pass the rest to explain_pdu, which appends to the same
 * list. Fields are added only when their bytes are there, so a short PDU gives fewer rows, not an
 * error. The CRC decides the RTU verdict but does not stop the decoding: a frame with a wrong CRC
 * is still explained.
 */
#include <halvex/demo/decoder/modbus.hpp>

#include <hvx_core/byte_order.hpp>

#include <fmt/format.h>

#include <array>
#include <string_view>

namespace halvex::demo::decode {
namespace {

// Entry i is the remainder of the single byte i after eight right shifts; i = 1 ends at 0xC0C1.
// With it crc16_modbus takes a whole byte per step instead of one bit.
constexpr std::array<std::uint16_t, 256> crc_table = [] {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1;
        table[i] = std::uint16_t(crc);
    }
    return table;
}();

std::string_view function_name(unsigned code) {
    switch (code) {
        case 1: return "Read Coils";
        case 2: return "Read Discrete Inputs";
        case 3: return "Read Holding Registers";
        case 4: return "Read Input Registers";
        case 5: return "Write Single Coil";
        case 6: return "Write Single Register";
        case 15: return "Write Multiple Coils";
        case 16: return "Write Multiple Registers";
        default: return "unknown function";
    }
}

std::string_view exception_name(unsigned code) {
    switch (code) {
        case 1: return "Illegal Function";
        case 2: return "Illegal Data Address";
        case 3: return "Illegal Data Value";
        case 4: return "Server Device Failure";
        case 5: return "Acknowledge";
        case 6: return "Server Device Busy";
        case 8: return "Memory Parity Error";
        case 10: return "Gateway Path Unavailable";
        case 11: return "Gateway Target Device Failed to Respond";
        default: return "unknown exception";
    }
}

std::string decimal(unsigned value) { return std::to_string(value); }

}  // namespace

std::uint16_t crc16_modbus(Bytes bytes) {
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t byte : bytes) crc = std::uint16_t((crc >> 8) ^ crc_table[(crc ^ byte) & 0xFF]);
    return crc;
}

bool crc_matches(Bytes bytes) {
    if (bytes.size() < 2) return false;
    const std::size_t n = bytes.size();
    // The low byte comes first on the wire: 01 03 00 00 00 0A has the CRC 0xCDC5, so the frame
    // ends in C5 CD.
    return crc16_modbus(bytes.first(n - 2)) == (unsigned(bytes[n - 2]) | unsigned(bytes[n - 1]) << 8);
}

void explain_pdu(Rows& rows, Bytes pdu) {
    if (pdu.empty()) return;
    const unsigned c = pdu[0];
    // Bit 7 marks an exception reply, so 0x83 is still named as function 3, and its second byte is
    // read as the exception code.
    const unsigned code = c & 0x7F;
    const std::size_t n = pdu.size();
    push_row(rows, "function", ::fmt::format("{:02} {}", code, function_name(code)));
    if (c & 0x80) {
        if (n >= 2) push_row(rows, "exception", ::fmt::format("{:02X} {}", pdu[1], exception_name(pdu[1])));
        return;
    }
    if (code >= 1 && code <= 4) {
        if (n < 2) return;
        // A read reply is told by its second byte counting exactly the bytes after it: 03 04 00 03
        // 07 2B gives 4 and the registers "2 · 0003 072B". Otherwise the PDU falls through to the
        // address and quantity rows.
        if (n - 2 == pdu[1]) {
            push_row(rows, "byte count", decimal(pdu[1]));
            if (code == 3 || code == 4)
                push_row(rows, "registers", ::fmt::format("{} · {}", pdu[1] / 2, hex_words(pdu.subspan(2))));
            return;
        }
    }
    if (code == 16) {
        if (n >= 5) {
            push_row(rows, "start", decimal(hvx_core::be16(pdu, 1)));
            push_row(rows, "quantity", decimal(hvx_core::be16(pdu, 3)));
        }
        // Byte 5 is the byte count, so values start at byte 6; a five-byte reply ends with its
        // quantity.
        if (n > 6) push_row(rows, "values", hex_words(pdu.subspan(6)));
        return;
    }
    if (n >= 5) {
        push_row(rows, "address", decimal(hvx_core::be16(pdu, 1)));
        push_row(rows, "value / quantity", decimal(hvx_core::be16(pdu, 3)));
    }
}

Rows rtu_rows(Bytes bytes) {
    if (bytes.size() < 4) return verdict_only("too short for an RTU frame");
    const std::size_t n = bytes.size();
    const bool ok = crc_matches(bytes);
    Rows rows = verdict_only(ok ? "RTU frame · CRC ok" : "RTU frame · CRC wrong");
    push_row(rows, "unit", decimal(bytes[0]));
    // Without the unit (1 byte) and the CRC (2), n - 3 bytes are left: at least one, since n is 4
    // or more.
    explain_pdu(rows, bytes.subspan(1, n - 3));
    push_row(rows, "CRC", ::fmt::format("{:02X} {:02X}{}", bytes[n - 2], bytes[n - 1], ok ? "" : "  (expected other)"));
    return rows;
}

Rows tcp_rows(Bytes bytes) {
    if (bytes.size() < 6) return verdict_only("too short for an MBAP header");
    const std::size_t n = bytes.size();
    const unsigned length = hvx_core::be16(bytes, 4);
    // The length field counts everything after the first six bytes, unit included: a 12-byte
    // request holds 6.
    Rows rows = verdict_only(length + 6u == n ? "Modbus TCP ADU" : "MBAP length does not match the bytes");
    push_row(rows, "transaction", decimal(hvx_core::be16(bytes, 0)));
    push_row(rows, "protocol", decimal(hvx_core::be16(bytes, 2)));
    push_row(rows, "length", decimal(length));
    if (n > 6) push_row(rows, "unit", decimal(bytes[6]));
    if (n > 7) explain_pdu(rows, bytes.subspan(7));
    return rows;
}

}  // namespace halvex::demo::decode
