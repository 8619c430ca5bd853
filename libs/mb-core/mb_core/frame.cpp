/*
 * Wraps PDUs in the two Modbus framings and unwraps them again. The RTU builders write unit and
 * PDU, then a CRC over both; the MBAP builders write a header with an empty length, append the PDU
 * and fill the length in last. The checkers return either a FrameError or a view into the caller's
 * bytes, so those bytes must outlive the result. The only shared state is a constant CRC table.
 */
#include <mb_core/frame.hpp>

#include <hvx_core/byte_order.hpp>
#include <hvx_core/overloaded.hpp>

#include <array>
#include <fmt/format.h>

namespace mb_core::frame {
namespace {

// Works out, for each byte value, what eight single-bit CRC steps do to it, so crc16 needs one
// lookup per byte. Entry 1, for example, ends as 0xC0C1.
constexpr std::array<std::uint16_t, 256> make_crc_table() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned n = 0; n < 256; ++n) {
        std::uint16_t c = static_cast<std::uint16_t>(n);
        for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<std::uint16_t>((c >> 1) ^ 0xA001) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr auto crc_table = make_crc_table();

void append_crc(std::vector<std::uint8_t>& frame) {
    // The CRC has to be taken before the pushes, which extend the very bytes it covers. A CRC of
    // 0xCDC5 goes out as C5, CD.
    const std::uint16_t crc = crc16(frame);
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
}

// Must be followed by set_mbap_length once the PDU is in place; until then the length field reads
// 0.
void put_mbap_header(std::vector<std::uint8_t>& out, std::uint16_t transaction, std::uint8_t unit) {
    out.push_back(static_cast<std::uint8_t>(transaction >> 8));
    out.push_back(static_cast<std::uint8_t>(transaction & 0xFF));
    out.insert(out.end(), {0, 0, 0, 0});  // protocol id 0; length filled in once the PDU is known
    out.push_back(unit);
}

void set_mbap_length(std::vector<std::uint8_t>& frame) {
    // Counts the unit byte and the PDU. A 5-byte PDU makes a 12-byte frame, so the length is 6,
    // stored as 00 06. The frame must already hold its header.
    const std::size_t length = frame.size() - mbap_size_prefix;
    frame[4] = static_cast<std::uint8_t>(length >> 8);
    frame[5] = static_cast<std::uint8_t>(length & 0xFF);
}

}  // namespace

std::string FrameError::message() const {
    // Each alternative has its own lambda and there is no catch-all, so a new error type will not
    // compile until it has a text.
    return std::visit(hvx_core::overloaded{
                          [](const TooShort&) { return std::string("frame too short"); },
                          [](const Crc& e) {
                              return fmt::format("CRC mismatch: computed 0x{:04X}, received 0x{:04X}", e.computed,
                                                 e.received);
                          },
                          [](const MbapProtocol& e) { return fmt::format("MBAP protocol id {}, expected 0", e.protocol); },
                          [](const MbapLength& e) {
                              return fmt::format("MBAP length {}, but {} bytes follow", e.length, e.follow);
                          },
                      },
                      value);
}

std::uint16_t crc16(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0xFFFF;
    // The low byte of the running CRC, mixed with the input byte, picks the table entry. Empty
    // input returns the start value, 0xFFFF.
    for (std::uint8_t b : bytes) crc = static_cast<std::uint16_t>((crc >> 8) ^ crc_table[(crc ^ b) & 0xFF]);
    return crc;
}

std::vector<std::uint8_t> rtu_frame(std::uint8_t unit, std::span<const std::uint8_t> pdu) {
    std::vector<std::uint8_t> frame;
    frame.reserve(pdu.size() + 3);
    frame.push_back(unit);
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    append_crc(frame);
    return frame;
}

std::vector<std::uint8_t> build_rtu_frame(std::uint8_t unit, const pdu::Request& request) {
    std::vector<std::uint8_t> frame;
    frame.reserve(1 + pdu::encoded_size(request) + 2);
    frame.push_back(unit);
    pdu::encode_request(request, frame);
    append_crc(frame);
    return frame;
}

std::expected<RtuFrame, FrameError> check_rtu(std::span<const std::uint8_t> frame) {
    // The least is a unit, a function code and two CRC bytes. This also keeps the subtraction
    // below from wrapping.
    if (frame.size() < 4) return std::unexpected(FrameError{FrameError::TooShort{}});
    const std::size_t body = frame.size() - 2;
    const std::uint16_t computed = crc16(frame.first(body));
    const std::uint16_t received = hvx_core::le16(frame, body);
    if (computed != received) return std::unexpected(FrameError{FrameError::Crc{computed, received}});
    // The view skips the unit and stops before the CRC: an 8-byte frame has a body of 6 and a PDU
    // of 5 bytes.
    return RtuFrame{frame[0], frame.subspan(1, body - 1)};
}

std::vector<std::uint8_t> mbap_frame(std::uint16_t transaction, std::uint8_t unit, std::span<const std::uint8_t> pdu) {
    std::vector<std::uint8_t> frame;
    frame.reserve(mbap_header_size + pdu.size());
    put_mbap_header(frame, transaction, unit);
    frame.insert(frame.end(), pdu.begin(), pdu.end());
    set_mbap_length(frame);
    return frame;
}

std::vector<std::uint8_t> build_mbap_frame(std::uint16_t transaction, std::uint8_t unit, const pdu::Request& request) {
    std::vector<std::uint8_t> frame;
    frame.reserve(mbap_header_size + pdu::encoded_size(request));
    put_mbap_header(frame, transaction, unit);
    pdu::encode_request(request, frame);
    set_mbap_length(frame);
    return frame;
}

std::size_t mbap_announced_size(std::span<const std::uint8_t> header) {
    // Only adds up what the header says, so a reader should put the result through
    // mbap_size_possible before waiting for that many bytes.
    return mbap_size_prefix + hvx_core::be16(header, 4);
}

std::expected<MbapFrame, FrameError> check_mbap(std::span<const std::uint8_t> frame) {
    // This comes first because the reads below go up to byte 6.
    if (frame.size() < mbap_header_size) return std::unexpected(FrameError{FrameError::TooShort{}});
    const auto protocol = hvx_core::be16(frame, 2);
    if (protocol != 0) return std::unexpected(FrameError{FrameError::MbapProtocol{protocol}});
    const auto length = hvx_core::be16(frame, 4);
    const std::size_t follow = frame.size() - mbap_size_prefix;
    if (length != follow) return std::unexpected(FrameError{FrameError::MbapLength{length, follow}});
    // A 7-byte frame with length 1 passes with an empty pdu, so callers must check before reading
    // a function code.
    return MbapFrame{hvx_core::be16(frame, 0), frame[6], frame.subspan(mbap_header_size)};
}

}  // namespace mb_core::frame
