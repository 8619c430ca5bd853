/*
 * Turns frames and their outcomes into the short texts shown by the frame list and the inspector.
 * `request_summary` cuts the PDU out of the frame according to its layout and reads an address and
 * a value from it where the function code has them, falling back to the bare name or number. It
 * and `result_text` append to the caller's string, so callers pass an empty one or put their own
 * text first. Nothing is kept between calls.
 */
#include <mb_ui/traffic/frame_texts.hpp>

#include <mb_ui/views/view_utils.hpp>

#include <mb_core/pdu.hpp>

#include <hvx_core/byte_order.hpp>
#include <hvx_core/hex_text.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mb_ui::traffic::fmt {
namespace {

// The table a request's addresses belong to.
mb_core::RegisterKind request_table(std::uint8_t code) {
    // Writes share the table of the matching read. The default covers 3, 6, 16 and 23, and also
    // codes that are not known, so callers get a table for any input.
    switch (code & 0x7F) {
        case 1: case 5: case 15: return mb_core::RegisterKind::Coil;
        case 2: return mb_core::RegisterKind::Discrete;
        case 4: return mb_core::RegisterKind::Input;
        default: return mb_core::RegisterKind::Holding;
    }
}

}  // namespace

std::string_view short_function_name(std::uint8_t code) {
    // The names are string literals, so the returned view stays valid and may be stored. Callers
    // test for an empty view and show the number instead.
    switch (code & 0x7F) {
        case 1: return "Read coils";
        case 2: return "Read DI";
        case 3: return "Read HR";
        case 4: return "Read IR";
        case 5: return "Write coil";
        case 6: return "Write HR";
        case 15: return "Write coils";
        case 16: return "Write HRs";
        case 23: return "R/W HRs";
        default: return {};
    }
}

void request_summary(std::span<const std::uint8_t> request, bool reply_expected, Layout layout,
                     mb_core::Notation notation, const mb_core::Map* map, std::string& out) {
    // An MBAP header takes 7 bytes including the unit, and TCP frames carry no CRC. RTU has one
    // address byte in front and two CRC bytes behind, so an 8-byte read request leaves a PDU of 5
    // bytes.
    const std::size_t header = layout == Layout::Mbap ? 7 : 1;
    const std::size_t trailer = layout == Layout::Mbap ? 0 : 2;
    // Equality counts as too short as well, because `pdu[0]` below needs at least one byte. An RTU
    // frame of 3 bytes is malformed, one of 4 bytes has a function code and nothing else.
    if (request.size() <= header + trailer) {
        out += "malformed request";
        return;
    }
    const auto pdu = request.subspan(header, request.size() - header - trailer);
    const std::uint8_t code = pdu[0];
    const auto table = request_table(code);
    const std::string_view name = short_function_name(code);
    bool done = false;
    // The code and two big-endian words take 5 bytes. A shorter PDU skips this block and is
    // summarised by its name or number.
    if (pdu.size() >= 5) {
        const std::uint16_t addr = hvx_core::be16(pdu, 1), value = hvx_core::be16(pdu, 3);
        // The switch uses the code with bit 0x80 still in place, while name and table ignore that
        // bit. A request with code 0x83 thus ends up as plain "Read HR" without an address. Code
        // 23 also reaches the default and shows its name.
        switch (code) {
            // For these codes the second word is a quantity, which is why it is shown as a range
            // and a count.
            case 1: case 2: case 3: case 4: case 15: case 16:
                out += name;
                out += ' ';
                views::push_address_range(addr, value, table, notation, out);
                out += ::fmt::format(" ({})", value);
                done = true;
                break;
            case 5:
                // Modbus writes a coil on with 0xFF00; other values are shown as OFF. The bytes 05
                // 00 13 FF 00 give address 19 and ON.
                out += ::fmt::format("{} {} {}", name, mb_core::format_address(addr, table, notation),
                                     value == 0xFF00 ? "ON" : "OFF");
                done = true;
                break;
            case 6: {
                out += ::fmt::format("{} {} = 0x{:04X}", name, mb_core::format_address(addr, table, notation), value);
                if (map) {
                    // The name is added when the unit's map has a holding register at exactly this
                    // address; the first match is used.
                    const auto it = std::find_if(map->registers.begin(), map->registers.end(), [&](const auto& r) {
                        return r.kind == mb_core::RegisterKind::Holding && r.address == addr;
                    });
                    if (it != map->registers.end()) out += " " + it->name;
                }
                done = true;
                break;
            }
            default: break;
        }
    }
    if (!done) {
        if (name.empty()) out += ::fmt::format("FC {}", code);
        else out += name;
    }
    if (!reply_expected) out += " broadcast";
}

void result_text(const mb_engine::FrameOutcome& outcome, bool reply_expected, std::string& out) {
    using O = mb_engine::FrameOutcome;
    std::visit(
        [&](const auto& o) {
            using T = std::decay_t<decltype(o)>;
            // `reply_expected` matters for a success alone, where a broadcast has no reply to call
            // ok. The final branch reads `o.text`, so a new outcome without that member has to get
            // a branch of its own above it.
            if constexpr (std::is_same_v<T, O::Ok>) out += reply_expected ? "ok" : "broadcast";
            else if constexpr (std::is_same_v<T, O::Exception>)
                out += ::fmt::format("exception {:02X} {}", o.code,
                                     mb_core::pdu::exception_name(static_cast<mb_core::pdu::ExceptionCode>(o.code)));
            else if constexpr (std::is_same_v<T, O::Timeout>) out += "timeout";
            else if constexpr (std::is_same_v<T, O::CrcMismatch>) out += "CRC mismatch";
            else out += "malformed: " + o.text;
        },
        outcome.value);
}

void hex_bytes(std::span<const std::uint8_t> bytes, std::string& out) { out += hvx_core::hex::spaced(bytes); }

std::string time_of_day(std::int64_t local_micros) {
    constexpr std::int64_t day_ms = 86'400'000;
    // Division truncates towards zero, so times before 1970 need the correction below. For -1 the
    // quotient is 0 and the remainder -1, which makes `m` -1; the modulo keeps the sign, and
    // adding a day gives 86'399'999, shown as 23:59:59.999.
    std::int64_t m = local_micros / 1000;
    if (local_micros % 1000 < 0) --m;  // round towards minus infinity
    m %= day_ms;
    if (m < 0) m += day_ms;
    return ::fmt::format("{:02}:{:02}:{:02}.{:03}", m / 3'600'000, (m / 60'000) % 60, (m / 1000) % 60, m % 1000);
}

}  // namespace mb_ui::traffic::fmt
