/*
 * Explains a Modbus PDU by appending labelled fields to a shared ExplainContext, front to back.
 * parse_frame is the way in: it names the function code, then picks a layout from the code and
 * from whether a request was given, since a reply and a request with the same code can differ.
 * Read replies go to read_reply and multiple-write requests to write_multiple_request. A helper
 * that runs out of bytes records the Truncated field itself, so its caller just returns.
 */
#include <mb_core/explain.hpp>

#include <hvx_core/byte_order.hpp>

#include <algorithm>
#include <fmt/format.h>

namespace mb_core::frame {
namespace {

void add(ExplainContext& ctx, std::string value, std::string_view label, std::size_t start, std::size_t end) {
    ctx.fields.push_back(Field{std::move(value), std::string(label), start, end});
}

std::string bits_text(std::size_t first, std::uint8_t byte) {
    // The byte prints with its highest bit first, so the first address is the rightmost digit.
    // Byte 0x05 from address 0 gives "0..7: 00000101 (LSB first)": addresses 0 and 2 are on.
    return fmt::format("{}..{}: {:08b} (LSB first)", first, first + 7, byte);
}

std::string word_text(std::size_t address, std::uint16_t word) {
    // Shows the word as hex, unsigned and signed, since the frame does not tell which is meant:
    // 0xFFF6 at address 3 reads "3: 0xFFF6 = 65526 / -10".
    return fmt::format("{}: 0x{:04X} = {} / {}", address, word, word, static_cast<std::int16_t>(word));
}

std::string coil_text(std::uint16_t word) {
    // Modbus defines just these two values for a single coil write; another word is shown in hex
    // and marked invalid.
    if (word == 0xFF00) return "FF00 (ON)";
    if (word == 0x0000) return "0000 (OFF)";
    return fmt::format("{:04X} (invalid)", word);
}

// Bytes past the fields that were shown become "Extra"; a PDU that stops before them gets the
// early-end mark at its end.
void check_length(ExplainContext& ctx, std::size_t shown_end, std::size_t end) {
    // shown_end is where the PDU ought to stop and may lie beyond end. When the two are equal
    // nothing is added.
    if (end > shown_end)
        add(ctx, fmt::format("{} unexpected bytes", end - shown_end), "Extra", shown_end, end);
    else if (end < shown_end)
        add(ctx, "frame ends early", "Truncated", end, end);
}

// Start address and quantity of reads and of FC15/FC16; false once the PDU ran out (and was marked).
bool address_and_quantity(ExplainContext& ctx, std::size_t p, std::size_t end, std::uint16_t& addr,
                          std::uint16_t& qty) {
    // Returning at the first missing field keeps it to one Truncated mark. addr and qty are set
    // only when both fields were read.
    auto a = field_u16(ctx, p + 1, end, "Start address");
    if (!a) return false;
    auto q = field_u16(ctx, p + 3, end, "Quantity");
    if (!q) return false;
    addr = *a;
    qty = *q;
    return true;
}

// A read reply carries no address, so the numbering of its registers or bits comes from the
// request it answers.
void read_reply(ExplainContext& ctx, std::size_t p, std::size_t end, std::uint8_t fc, const pdu::Request& request) {
    if (p + 1 >= end) return note_length(ctx, p + 1, end);
    const std::size_t byte_count = ctx.frame[p + 1];
    add(ctx, fmt::format("{}", byte_count), "Byte count", p + 1, p + 2);
    const std::size_t data = p + 2;
    // The byte count comes from the frame and may promise more than is there, so the loops stop at
    // whichever end is nearer. With a count of 4 and 3 data bytes, one whole register is shown.
    const std::size_t data_end = std::min(data + byte_count, end);
    const std::size_t start = request.addr();
    if (fc == 3 || fc == 4) {
        for (std::size_t k = 0; data + 2 * k + 2 <= data_end; ++k) {
            const std::size_t at = data + 2 * k;
            const auto word = hvx_core::be16(ctx.frame, at);
            add(ctx, word_text(start + k, word), "Register", at, at + 2);
        }
    } else {
        // Each byte covers eight addresses: from address 10, the second byte is 18..25. The
        // request's quantity is not applied, so padding bits in the last byte are shown too.
        for (std::size_t at = data; at < data_end; ++at)
            add(ctx, bits_text(start + 8 * (at - data), ctx.frame[at]), "Bits", at, at + 1);
    }
    // Compares against the announced end, not data_end; otherwise data shorter than its byte count
    // would go unmarked.
    check_length(ctx, data + byte_count, end);
}

void write_multiple_request(ExplainContext& ctx, std::size_t p, std::size_t end, std::uint8_t fc) {
    std::uint16_t addr = 0, qty = 0;
    if (!address_and_quantity(ctx, p, end, addr, qty)) return;
    if (p + 5 >= end) return note_length(ctx, p + 5, end);
    const std::size_t byte_count = ctx.frame[p + 5];
    add(ctx, fmt::format("{}", byte_count), "Byte count", p + 5, p + 6);
    const std::size_t data = p + 6;
    const std::size_t data_end = std::min(data + byte_count, end);
    // Follows the last byte given a field. For FC16 with a byte count of 3 and 3 data bytes, one
    // word is shown and the third byte becomes "1 unexpected bytes".
    std::size_t shown_end = data;
    if (fc == 15) {
        for (std::size_t at = data; at < data_end; ++at)
            add(ctx, bits_text(std::size_t{addr} + 8 * (at - data), ctx.frame[at]), "Coils", at, at + 1);
        shown_end = data_end;
    } else {
        for (std::size_t k = 0; data + 2 * k + 2 <= data_end; ++k) {
            const std::size_t at = data + 2 * k;
            const auto word = hvx_core::be16(ctx.frame, at);
            add(ctx, word_text(std::size_t{addr} + k, word), "Value", at, at + 2);
            shown_end = at + 2;
        }
    }
    // Data that stops short of the byte count is visible from the fields themselves; only bytes
    // past what was shown (an odd byte after the last whole word, or more) are reported.
    if (end > shown_end) add(ctx, fmt::format("{} unexpected bytes", end - shown_end), "Extra", shown_end, end);
}

}  // namespace

// Expects the code without the exception bit, which parse_frame strips first. The views point at
// literals, so they stay valid.
std::string_view function_name(std::uint8_t code) {
    switch (code) {
        case 1: return "Read coils";
        case 2: return "Read discrete inputs";
        case 3: return "Read holding registers";
        case 4: return "Read input registers";
        case 5: return "Write single coil";
        case 6: return "Write single register";
        case 15: return "Write multiple coils";
        case 16: return "Write multiple registers";
        case 23: return "Read/write multiple registers";
        default: return "Unknown function";
    }
}

void note_length(ExplainContext& ctx, std::size_t position, std::size_t end) {
    if (end > position)
        add(ctx, fmt::format("{} unexpected bytes", end - position), "Truncated", position, end);
    else
        add(ctx, "frame ends early", "Truncated", position, position);
}

std::optional<std::uint16_t> field_u16(ExplainContext& ctx, std::size_t offset, std::size_t end,
                                       std::string_view label) {
    end = std::min(end, ctx.frame.size());
    // The offset test has to come first: the subtraction is unsigned and would wrap to a huge size
    // for an offset past the end.
    if (offset > end || end - offset < 2) {
        note_length(ctx, offset, end);
        return std::nullopt;
    }
    const auto value = hvx_core::be16(ctx.frame, offset);
    add(ctx, fmt::format("{} (0x{:04X})", value, value), label, offset, offset + 2);
    return value;
}

void parse_frame(ExplainContext& ctx, std::size_t p, std::size_t end, const pdu::Request* request) {
    // Offsets from the caller are not trusted: nothing past the frame is read.
    end = std::min(end, ctx.frame.size());
    if (p >= end) return note_length(ctx, p, end);

    const std::uint8_t b = ctx.frame[p];
    // The high bit marks an exception reply: 0x83 is an exception to function 3. Its PDU is two
    // bytes long, so anything after the exception code is noted as surplus.
    if (b & 0x80) {
        const std::uint8_t fc = b & 0x7F;
        add(ctx, fmt::format("0x{:02X} exception to {}", b, function_name(fc)), "Function", p, p + 1);
        if (p + 1 >= end) return note_length(ctx, p + 1, end);
        const auto code = static_cast<pdu::ExceptionCode>(ctx.frame[p + 1]);
        add(ctx, fmt::format("0x{:02X} {}", ctx.frame[p + 1], pdu::exception_name(code)), "Exception code", p + 1,
            p + 2);
        if (end > p + 2) note_length(ctx, p + 2, end);
        return;
    }

    add(ctx, fmt::format("0x{:02X} {}", b, function_name(b)), "Function", p, p + 1);
    std::uint16_t addr = 0, qty = 0;
    // The request pointer matters only to the read codes and to 15 and 16. A normal reply to 5 or
    // 6 echoes the request, so one layout serves both directions.
    switch (b) {
        case 1: case 2: case 3: case 4:
            if (request) return read_reply(ctx, p, end, b, *request);
            if (!address_and_quantity(ctx, p, end, addr, qty)) return;
            return check_length(ctx, p + 5, end);
        case 5: {
            if (!field_u16(ctx, p + 1, end, "Address")) return;
            // Checked by hand because the value needs coil_text and not the plain number of
            // field_u16. p is below end here, so the subtraction cannot wrap.
            if (end - p < 5) return note_length(ctx, p + 3, end);
            const std::uint16_t word = hvx_core::be16(ctx.frame, p + 3);
            add(ctx, coil_text(word), "Value", p + 3, p + 5);
            return check_length(ctx, p + 5, end);
        }
        case 6:
            if (!field_u16(ctx, p + 1, end, "Address") || !field_u16(ctx, p + 3, end, "Value")) return;
            return check_length(ctx, p + 5, end);
        case 15: case 16:
            // The reply to a multiple write holds only the address and quantity; the byte count
            // and data appear in the request alone.
            if (request) {
                if (!address_and_quantity(ctx, p, end, addr, qty)) return;
                return check_length(ctx, p + 5, end);
            }
            return write_multiple_request(ctx, p, end, b);
        default:
            // Codes without a layout here, 23 among them, show their remaining bytes as one field;
            // a bare function code adds nothing more.
            if (end > p + 1) add(ctx, fmt::format("{} bytes", end - p - 1), "Data", p + 1, end);
            return;
    }
}

}  // namespace mb_core::frame
