/*
 * Explains the bytes of one Modbus frame, TCP or RTU, as labelled rows with byte ranges for a hex
 * view. `breakdown` first gets plain fields from the codec, then rewrites them by their label, and
 * turns runs of register words into rows named and decoded by the register map. The labels are
 * therefore a contract between the two stages: a renamed label falls through to the generic row.
 * `frame_classes` colours the bytes independently of this, and `FieldRows::get` converts a
 * finished row for the widget.
 */
#include <mb_ui/traffic/fields.hpp>

#include <mb_ui/decoder/blob.hpp>
#include <mb_ui/views/register_tables.hpp>

#include <mb_core/explain.hpp>
#include <mb_core/frame.hpp>
#include <mb_core/value.hpp>

#include <hvx_core/byte_order.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace mb_ui::traffic {
namespace {

using mb_core::RegisterKind;
using mb_core::frame::Field;

std::string unit_text(std::uint8_t unit) {
    return unit == 0 ? std::string("0 (broadcast)") : ::fmt::format("{} (0x{:02X})", unit, unit);
}

// The mask drops the exception bit, so 0x82 is treated like function 2. Other codes, including the
// 0 that `breakdown` uses for a frame too short to have one, count as holding registers.
RegisterKind table_of(std::uint8_t code) {
    switch (code & 0x7F) {
        case 1: case 5: case 15: return RegisterKind::Coil;
        case 2: return RegisterKind::Discrete;
        case 4: return RegisterKind::Input;
        default: return RegisterKind::Holding;
    }
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is required: `std::tolower` is undefined for negative values,
    // which a plain char can hold for non-ASCII bytes.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The first stage: the header fields, then the codec's fields of the PDU, in byte order.
std::vector<Field> raw_fields(std::span<const std::uint8_t> frame, bool tcp, const mb_core::pdu::Request* request) {
    mb_core::frame::ExplainContext ctx{frame, {}};
    const std::size_t n = frame.size();
    auto add = [&](std::string value, std::string_view label, std::size_t start, std::size_t end) {
        ctx.fields.push_back(Field{std::move(value), std::string(label), start, end});
    };
    if (tcp) {
        // The TCP header takes 7 bytes: transaction, protocol and length at two bytes each, then
        // the unit id. A shorter frame gets only the codec's length note, so the reads below stay
        // in range.
        if (n < 7) {
            mb_core::frame::note_length(ctx, 0, n);
            return std::move(ctx.fields);
        }
        add(::fmt::format("{}", hvx_core::be16(frame, 0)), "Transaction", 0, 2);
        const std::uint16_t protocol = hvx_core::be16(frame, 2);
        add(protocol == 0 ? std::string("0 (Modbus)") : ::fmt::format("{} (not Modbus)", protocol), "Protocol", 2, 4);
        const std::uint16_t length = hvx_core::be16(frame, 4);
        // The length field counts what follows it, the unit id and the PDU, so a whole frame is 6
        // bytes longer. The bracket stays open on a mismatch because `breakdown` appends the rest:
        // length 8 in a 12-byte frame ends up as "8 (but 6 bytes follow)".
        add(n == std::size_t(length) + 6 ? ::fmt::format("{}", length) : ::fmt::format("{} (but {}", length, n - 6),
            "Length", 4, 6);
        add(unit_text(frame[6]), "Unit id", 6, 7);
        mb_core::frame::parse_frame(ctx, 7, n, request);
        return std::move(ctx.fields);
    }
    if (n == 0) {
        add("frame ends early", "Truncated", 0, 0);
        return std::move(ctx.fields);
    }
    add(unit_text(frame[0]), "Slave address", 0, 1);
    // The PDU lies between the address byte and the two CRC bytes. For frames of 1 or 2 bytes the
    // end is held at 1, so the range is empty instead of ending before it starts.
    mb_core::frame::parse_frame(ctx, 1, std::max<std::size_t>(n >= 2 ? n - 2 : 0, 1), request);
    // Needs address, function and two CRC bytes; in a shorter frame the last two bytes would
    // overlap the first fields. The value is left empty and `breakdown` fills it in.
    if (n >= 4) add({}, "CRC", n - 2, n);
    return std::move(ctx.fields);
}

std::string address_text(std::uint16_t address, RegisterKind table, mb_core::Notation notation) {
    std::string text = mb_core::format_address(address, table, notation);
    // In the other notations the zero-based address that is really on the wire is added behind the
    // formatted one.
    if (notation != mb_core::Notation::ZeroBased) text += ::fmt::format("  protocol {}", address);
    return text;
}

// The start address the register words of the frame count from.
std::uint16_t register_base(std::span<const std::uint8_t> frame, bool tcp, const mb_core::pdu::Request* request) {
    // A read reply carries no address, so its registers can only be placed with the request it
    // answers. Without one the frame is itself parsed as a request, and 0 is used when that fails.
    if (request) return request->addr();
    std::span<const std::uint8_t> pdu;
    // Cuts out the PDU: TCP drops the 7 header bytes, RTU the address in front and the two CRC
    // bytes behind, 3 in all.
    if (tcp && frame.size() >= 8) pdu = frame.subspan(7);
    else if (!tcp && frame.size() >= 4) pdu = frame.subspan(1, frame.size() - 3);
    else return 0;
    const auto parsed = mb_core::pdu::parse_request(pdu);
    return parsed ? parsed->addr() : 0;
}

// A register value the map marks as no valid reading: a sentinel, a float that is not finite, or
// words that are not BCD digits.
bool is_flagged(const mb_core::Register& reg, std::span<const std::uint16_t> words) {
    const auto decoded = mb_core::value::decode_words(words, reg.type, reg.order);
    if (decoder::matching_sentinel(reg, words, decoded)) return true;
    if (const auto* f = std::get_if<mb_core::value::Value::Float>(&decoded.value)) return !std::isfinite(f->value);
    // A BCD register that decodes to text instead of a number is the sign of invalid digits.
    if (reg.type.tag == mb_core::ValueType::Bcd16) return std::holds_alternative<mb_core::value::Value::Text>(decoded.value);
    return false;
}

// One register word with the bytes it came from, `start` inclusive and `end` exclusive, as offsets
// into the whole frame.
struct Word {
    std::uint16_t value;
    std::size_t start, end;
};

// The rows of one run of register words, named and decoded by the map where it knows them.
void register_rows(const std::vector<Word>& words, std::uint16_t base, RegisterKind table, const mb_core::Map* map,
                   mb_core::Notation notation, std::vector<FieldRow>& out) {
    // No step in the loop header: a decoded register advances by its width, an unknown word by
    // one.
    for (std::size_t i = 0; i < words.size();) {
        const auto address = static_cast<std::uint16_t>(base + i);
        const mb_core::Register* reg = nullptr;
        if (map) {
            // Matches only the first address of a register. A run that begins in the middle of a
            // two-word value therefore shows that word as not in the map.
            const auto it = std::find_if(map->registers.begin(), map->registers.end(),
                                         [&](const auto& r) { return r.kind == table && r.address == address; });
            if (it != map->registers.end()) reg = &*it;
        }
        const std::size_t width = reg ? reg->type.word_count() : 1;
        FieldRow row;
        row.address = mb_core::format_address(address, table, notation);
        // The run must hold the whole value. With 3 words and a two-word register at index 2, only
        // 1 word is left, so it is shown raw rather than decoded from missing data.
        if (reg && width <= words.size() - i) {
            std::vector<std::uint16_t> values;
            for (std::size_t k = 0; k < width; ++k) values.push_back(words[i + k].value);
            row.label = reg->name;
            row.value = mb_core::value::format_value(*reg, values).text;
            if (!reg->unit.empty()) row.value += " " + reg->unit;
            row.start = words[i].start;
            // The range runs to the end of the last word, so selecting the row marks the whole
            // value.
            row.end = words[i + width - 1].end;
            row.severity = is_flagged(*reg, values) ? RowSeverity::Error : RowSeverity::Normal;
            i += width;
        } else {
            row.label = "not in map";
            row.value = ::fmt::format("{}  0x{:04X}", words[i].value, words[i].value);
            row.start = words[i].start;
            row.end = words[i].end;
            row.severity = RowSeverity::Muted;
            ++i;
        }
        out.push_back(std::move(row));
    }
}

}  // namespace

namespace fields {

std::vector<FieldRow> breakdown(std::span<const std::uint8_t> frame, bool tcp, const mb_core::pdu::Request* request,
                                const mb_core::Map* map, mb_core::Notation notation) {
    const std::vector<Field> raw = raw_fields(frame, tcp, request);
    const std::size_t n = frame.size();
    std::uint8_t code = 0;
    if (tcp && n >= 8) code = frame[7];
    else if (!tcp && n >= 4) code = frame[1];
    const RegisterKind table = table_of(code);
    const std::uint8_t plain = code & 0x7F;

    std::vector<FieldRow> rows;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const Field& f = raw[i];
        // Guards the `be16` reads below: a field cut short or reaching past the frame keeps the
        // codec's text.
        const bool two_bytes = f.end >= f.start + 2 && f.end <= n;
        // Compares the full code, so exception replies such as 0x83 stay out. Function 6 also
        // stays out, and its single value keeps a generic row.
        if ((f.label == "Register" || f.label == "Value") && (code == 3 || code == 4 || code == 16)) {
            std::vector<Word> words;
            std::size_t j = i;
            // Gathers the neighbouring fields with the same label into one run, because a value
            // may span several words and must be decoded as a whole.
            for (; j < raw.size() && raw[j].label == f.label; ++j)
                if (raw[j].end <= n && raw[j].end >= raw[j].start + 2)
                    words.push_back({hvx_core::be16(frame, raw[j].start), raw[j].start, raw[j].end});
            register_rows(words, register_base(frame, tcp, request), table, map, notation, rows);
            // Steps back to the last field of the run, since the loop's own increment then moves
            // on to `j`. The run holds at least field `i`, so `j - 1` is never below `i`.
            i = j - 1;
            continue;
        }
        FieldRow row;
        row.label = lower(f.label);
        row.value = f.value;
        row.start = f.start;
        row.end = f.end;
        if (f.label == "Slave address") {
            row.value = frame[0] == 0 ? std::string("0 broadcast") : std::to_string(frame[0]);
            row.group = RowGroup::Address;
        } else if (f.label == "Transaction") {
            row.label = "transaction id";
            // A request is passed along when the frame is a reply, so its presence tells which
            // side the id is compared with.
            row.value = ::fmt::format("{}  matches {}", f.value, request ? "the request" : "the reply");
            row.group = RowGroup::Header;
        } else if (f.label == "Protocol" || f.label == "Unit id") {
            row.group = RowGroup::Header;
        } else if (f.label == "Length") {
            row.value = f.value + " bytes follow";
            if (f.value.find("(but ") != std::string::npos) row.value += ")";
            row.group = RowGroup::Header;
        } else if (f.label == "Function") {
            const std::uint8_t b = frame[f.start];
            row.label = "function";
            row.group = RowGroup::Function;
            // The top bit marks an exception reply and the low seven bits repeat the function
            // asked for: 0x83 gives "83 · exception reply to FC03".
            if (b & 0x80) {
                row.value = ::fmt::format("{:02X} · exception reply to FC{:02X}", b, b & 0x7F);
                row.severity = RowSeverity::Error;
            } else {
                row.value = ::fmt::format("{:02X} · {}", b, mb_core::frame::function_name(b));
            }
        } else if (f.label == "Start address" || f.label == "Address") {
            row.label = plain == 5 ? "coil address" : plain == 6 ? "register address" : "start address";
            if (two_bytes) row.value = address_text(hvx_core::be16(frame, f.start), table, notation);
        } else if (f.label == "Quantity") {
            if (two_bytes) row.value = ::fmt::format("{} {}", hvx_core::be16(frame, f.start), views::bit_table(table) ? "bits" : "registers");
        } else if (f.label == "Byte count") {
            // Registers take two bytes each, so a count of 20 reads "20 = 10 registers". Bit
            // tables pack eight values to a byte, which leaves the exact number unknown, so they
            // keep the plain count.
            if (!views::bit_table(table) && f.end > f.start) {
                const unsigned count = frame[f.start];
                row.value = ::fmt::format("{} = {} registers", count, count / 2);
            }
        } else if (f.label == "Exception code") {
            // Reshapes text like "0x02 Name" into "02 · Name"; only the first space is replaced,
            // so a name of several words stays whole.
            std::string text = f.value;
            if (text.starts_with("0x")) text.erase(0, 2);
            if (const auto space = text.find(' '); space != std::string::npos) text.replace(space, 1, " · ");
            row.value = std::move(text);
            row.severity = RowSeverity::Error;
        } else if (f.label == "CRC") {
            // RTU sends the CRC low byte first, unlike the big-endian register words, and it
            // covers all bytes before it. `raw_fields` adds this field only from 4 bytes up, so `n
            // - 2` cannot wrap.
            const std::uint16_t received = hvx_core::le16(frame, n - 2);
            const std::uint16_t computed = mb_core::frame::crc16(frame.first(n - 2));
            row.label = "CRC";
            row.group = RowGroup::Check;
            if (received == computed) {
                row.value = ::fmt::format("0x{:04X}", received);
                row.check = RowCheck::Matches;
                row.severity = RowSeverity::Ok;
            } else {
                row.value = ::fmt::format("received 0x{:04X} ≠ computed 0x{:04X}", received, computed);
                row.check = RowCheck::Mismatch;
                row.severity = RowSeverity::Error;
            }
        } else if (f.label == "Truncated" || f.label == "Extra") {
            row.severity = RowSeverity::Error;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace fields

// Gives one colour class per byte: 1 for the TCP header, 3 for the RTU address, 4 for the function
// code, 7 for the CRC and 0 for the rest. Classes 1, 3 and 7 must stay in step with those in
// `FieldRows::get`.
std::vector<std::uint8_t> frame_classes(std::span<const std::uint8_t> frame, bool tcp) {
    std::vector<std::uint8_t> classes(frame.size(), 0);
    if (tcp) {
        for (std::size_t i = 0; i < std::min<std::size_t>(7, frame.size()); ++i) classes[i] = 1;
        if (frame.size() > 7) classes[7] = 4;
        return classes;
    }
    if (!frame.empty()) classes[0] = 3;
    if (frame.size() > 1) classes[1] = 4;
    // From 4 bytes up the CRC cannot overwrite the classes of the address and function bytes.
    if (frame.size() >= 4) classes[frame.size() - 2] = classes[frame.size() - 1] = 7;
    return classes;
}

// `index` is not checked and must be below the number of rows.
tessel_ui::widgets::hexview::HexField FieldRows::get(std::size_t index) const {
    const FieldRow& row = rows_[index];
    tessel_ui::widgets::hexview::HexField f;
    f.range = tessel_ui::widgets::hexview::ByteRange{row.start, row.end};
    f.name = row.label;
    f.encoding = row.address;
    f.value = row.value;
    if (row.check == RowCheck::Matches) f.note = "matches computed, low byte first";
    // Set only for a row that was checked, so other rows show neither a pass nor a failure.
    if (row.check != RowCheck::None) f.check = row.check == RowCheck::Matches;
    // Passes the enumerator's number on as the tone, so reordering `RowSeverity` would change the
    // colours shown.
    f.value_tone = static_cast<std::uint8_t>(row.severity);
    switch (row.group) {
        case RowGroup::Address: f.colour_class = 3; break;
        case RowGroup::Check: f.colour_class = 7; break;
        case RowGroup::Header: f.colour_class = 1; break;
        default: f.colour_class = 0; break;
    }
    return f;
}

}  // namespace mb_ui::traffic
