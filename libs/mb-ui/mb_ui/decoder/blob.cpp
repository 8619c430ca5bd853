/*
 * Turns pasted bytes into words and lines them up with a register map. classify tells by length
 * and a few header bytes which of four shapes the bytes have, and copies the words out.
 * decode_blob then writes a header for that shape, picks the registers that can take part,
 * compares the lengths and fills one row for each. No input is refused: what fits no frame is read
 * as plain words, and trouble found on the way becomes a note or a row's status. Nothing is kept
 * between calls.
 */
#include <mb_ui/decoder/blob.hpp>

#include <mb_ui/views/value_text.hpp>

#include <mb_core/frame.hpp>
#include <mb_core/pdu.hpp>

#include <hvx_core/byte_order.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace mb_ui::decoder {
namespace {

using mb_core::value::Value;

// Reads `count` big-endian words from the front: the bytes 01 F4 give 500. The caller sees to it
// that `bytes` holds at least 2 * count; what lies behind them, such as a CRC, is left alone.
std::vector<std::uint16_t> words_of(std::span<const std::uint8_t> bytes, std::size_t count) {
    std::vector<std::uint16_t> words;
    for (std::size_t i = 0; i < count; ++i) words.push_back(hvx_core::be16(bytes, 2 * i));
    return words;
}

// RTU sends its CRC low byte first, unlike the registers, hence the little-endian read. The frame
// needs at least two bytes, or the offset wraps round.
std::uint16_t received_crc(std::span<const std::uint8_t> frame) {
    return hvx_core::le16(frame, frame.size() - 2);
}

std::string registers_text(std::size_t count) { return ::fmt::format("{} register{}", count, count == 1 ? "" : "s"); }

std::string hex_words(std::span<const std::uint16_t> words) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) out += ::fmt::format("{}{:04X}", i ? " " : "", words[i]);
    return out;
}

// Registers of the other kinds stand for single bits, not words, and so get no row.
bool word_register(const mb_core::Register& r) {
    return r.kind == mb_core::RegisterKind::Input || r.kind == mb_core::RegisterKind::Holding;
}

// A read reply carries the one table its function code reads; a bare block of words may come from
// either register table.
bool takes_part(const mb_core::Register& r, std::optional<std::uint8_t> function) {
    return word_register(r) && (!function || mb_core::read_function(r.kind) == *function);
}

// The first problem of a register's value, if any.
std::optional<std::string> problem_of(const mb_core::Register& reg, std::span<const std::uint16_t> words,
                                      const Value& decoded, std::uint16_t first, std::span<const std::uint16_t> all) {
    // The first hit wins: a sentinel hides a status bit that is set as well.
    if (const auto s = matching_sentinel(reg, words, decoded)) return ::fmt::format("sentinel {}", *s);
    // The status bit may sit in another register than the one judged, so it is looked up in the
    // whole paste: with `first` 100 and address 105 that is all[5]. If that register lies outside
    // the paste, this test is passed over.
    if (const auto& bit = reg.invalid_when; bit && bit->address >= first && std::size_t(bit->address - first) < all.size() &&
                                            bit->is_set(all[bit->address - first]))
        return ::fmt::format("status bit {} of register {} is set", bit->bit, bit->address);
    if (const auto* f = std::get_if<Value::Float>(&decoded.value); f && !std::isfinite(f->value)) return decoded.fmt();
    // A BCD register that decodes to a text instead of a number is taken as holding digits that
    // are not BCD.
    if (reg.type.tag == mb_core::ValueType::Bcd16)
        if (const auto* t = std::get_if<Value::Text>(&decoded.value)) return ::fmt::format("{} is not BCD", t->value);
    return std::nullopt;
}

}  // namespace

// Tries the framed shapes first, RTU before TCP, and falls back to plain words. An RTU frame is
// known by its shape alone: its CRC is computed and stored but not demanded, so a damaged reply
// can still be shown, with the mismatch.
RegisterBlob classify(std::span<const std::uint8_t> b) {
    const std::size_t n = b.size();
    // Seven bytes make the shortest read reply with a word in it: unit, function, byte count, one
    // word and the CRC. Below that only the five-byte exception is looked for; other short input,
    // empty input too, goes on to the last return.
    if (n < 7) {
        if (n == 5 && (b[1] & 0x80))
            return {RegisterBlob::RtuException{b[0], static_cast<std::uint8_t>(b[1] & 0x7F), b[2],
                                               mb_core::frame::crc16(b.first(3)) == received_crc(b)}};
    } else if ((b[1] == 3 || b[1] == 4) && b[2] % 2 == 0 && n == std::size_t(b[2]) + 5) {
        // A byte count of 4 asks for 9 bytes in all: three in front, four of data, two of CRC. The
        // subspan still ends with the CRC; the word count of 2 keeps it out.
        return {RegisterBlob::RtuResponse{b[0], b[1], mb_core::frame::crc16(b.first(n - 2)), received_crc(b),
                                          words_of(b.subspan(3), b[2] / 2)}};
    } else if (n >= 9 && mb_core::frame::check_mbap(b) && (b[7] == 3 || b[7] == 4) && n == std::size_t(b[8]) + 9) {
        // The MBAP header takes seven bytes, so the function is at 7, the byte count at 8 and the
        // data from 9; there is no CRC. A byte count of 4 asks for 13 bytes.
        return {RegisterBlob::TcpResponse{hvx_core::be16(b, 0), b[6], b[7],
                                          words_of(b.subspan(9), b[8] / 2)}};
    }
    // Seven bytes give three words and set odd_byte.
    return {RegisterBlob::Positional{words_of(b, n / 2), n % 2 == 1}};
}

std::string type_text(const mb_core::Register& reg) {
    using T = mb_core::ValueType::Tag;
    // The types that span two or four words name their word order too, since the same words give
    // another value in another order.
    switch (reg.type.tag) {
        case T::TimeOfDay: return "tod";
        case T::I32: case T::U32: case T::F32: case T::I64: case T::U64: case T::F64:
            return ::fmt::format("{} {}", reg.type.fmt(), mb_core::order_text(reg.order));
        default: return reg.type.fmt();
    }
}

std::optional<std::int64_t> matching_sentinel(const mb_core::Register& reg, std::span<const std::uint16_t> words,
                                              const Value& decoded) {
    // Stays empty for floats and texts. An unsigned value from 2^63 up is left out as well: cast
    // to signed, the largest one would become -1 and match a sentinel of -1.
    std::optional<std::int64_t> as_integer;
    if (const auto* i = std::get_if<Value::Int>(&decoded.value)) as_integer = i->value;
    else if (const auto* u = std::get_if<Value::UInt>(&decoded.value); u && u->value < (std::uint64_t(1) << 63))
        as_integer = static_cast<std::int64_t>(u->value);
    else if (const auto* f = std::get_if<Value::Flags>(&decoded.value)) as_integer = f->value;
    // The raw word is compared unsigned, so a map may write a sentinel either way: 0x8000 in an
    // int16 matches both -32768 and 32768.
    const bool one_word = reg.type.word_count() == 1 && !words.empty();
    for (const std::int64_t s : reg.sentinel)
        if ((as_integer && *as_integer == s) || (one_word && std::int64_t(words[0]) == s)) return s;
    return std::nullopt;
}

void push_value_text(std::string& out, const mb_core::Register& reg, const mb_core::value::Formatted& value) {
    std::string text, suffix;
    if (views::push_value_text(reg, value, text, suffix) == views::ValueClass::Text) {
        out += text;
        return;
    }
    // Going byte by byte cannot damage a UTF-8 character, because no byte of a longer sequence
    // equals the ASCII hyphen.
    for (char c : text + suffix) {
        if (c == '-') out += "\u2212";
        else out += c;
    }
}

// `first` comes from the caller because a read reply does not say at which register it starts.
// `map_name` is used only in the note about a map without registers.
BlobDecoding decode_blob(std::span<const std::uint8_t> bytes, const mb_core::Map& map, std::uint16_t first,
                         mb_core::Notation notation, const std::string& map_name) {
    BlobDecoding out;
    const RegisterBlob blob = classify(bytes);
    // Looks into the vector held by `blob`, so `blob` must stay alive and unchanged until the last
    // row is made.
    std::span<const std::uint16_t> words;
    // Stays empty for a bare block, which lets takes_part accept both register tables.
    std::optional<std::uint8_t> function;
    if (const auto* p = std::get_if<RegisterBlob::Positional>(&blob.value)) {
        words = p->words;
        out.header = DecodeHeader{BannerKind::Plain, ::fmt::format("positional blob · {} hex chars = {}",
                                                                   4 * words.size() + (p->odd_byte ? 2 : 0),
                                                                   registers_text(words.size()))};
        if (p->odd_byte) out.notes.push_back({NoteKind::Warning, "Odd byte count: the last byte has no partner and is ignored."});
    } else if (const auto* r = std::get_if<RegisterBlob::RtuResponse>(&blob.value)) {
        words = r->words;
        function = r->function;
        const std::string crc = r->crc_ok() ? std::string("CRC ok")
                                            : ::fmt::format("CRC mismatch: expected 0x{:04X}, got 0x{:04X}", r->computed_crc,
                                                            r->received_crc);
        out.header = DecodeHeader{r->crc_ok() ? BannerKind::Plain : BannerKind::Problem,
                                  ::fmt::format("RTU response frame · unit {} · FC{:02} · {} · {}", r->unit, r->function,
                                                registers_text(words.size()), crc)};
        if (!r->crc_ok())
            out.notes.push_back({NoteKind::Problem, "CRC does not match: a byte changed on the line. Values below are what "
                                                    "arrived, not what the device sent."});
    } else if (const auto* t = std::get_if<RegisterBlob::TcpResponse>(&blob.value)) {
        words = t->words;
        function = t->function;
        out.header = DecodeHeader{BannerKind::Plain, ::fmt::format("Modbus TCP response · tid {} · unit {} · FC{:02} · {}",
                                                                   t->transaction, t->unit, t->function,
                                                                   registers_text(words.size()))};
    } else {
        // An exception carries no words, so the result is the header alone.
        const auto& e = std::get<RegisterBlob::RtuException>(blob.value);
        out.header = DecodeHeader{
            BannerKind::Warning,
            ::fmt::format("RTU exception frame · unit {} · FC{:02} → {:02} {} · CRC {}", e.unit, e.function, e.code,
                          mb_core::pdu::exception_name(static_cast<mb_core::pdu::ExceptionCode>(e.code)),
                          e.crc_ok ? "ok" : "mismatch")};
        return out;
    }

    // Holds for an empty map too. It looks at both tables, before the function code narrows them:
    // a map with holding registers only passes here and gives no rows for an FC04 reply.
    if (std::ranges::none_of(map.registers, word_register)) {
        out.notes.push_back({NoteKind::Warning, ::fmt::format("{} has no registers (coils only); pick another map.", map_name)});
        return out;
    }
    std::vector<const mb_core::Register*> part;
    for (const auto& r : map.registers)
        if (takes_part(r, function)) part.push_back(&r);

    // `end` is one past the last word of the registers that start at `first` or later. With
    // `first` 100, two words at 100 and one at 110, it is 111 and 11 words are covered, the gap
    // included. Counting in size_t keeps a register at the top of the address range from wrapping.
    std::size_t end = 0;
    for (const auto* r : part)
        if (r->address >= first) end = std::max<std::size_t>(end, std::size_t(r->address) + r->type.word_count());
    const std::size_t covered = end > first ? end - first : 0;
    const std::size_t w = words.size();
    const std::string first_text = mb_core::format_address(first, mb_core::RegisterKind::Holding, notation);
    if (w < covered)
        out.notes.push_back({NoteKind::Warning,
                             ::fmt::format("Length mismatch: {} registers pasted, the map expects {} from {}. The last {} are "
                                           "missing; check the block length the gateway publishes.",
                                           w, covered, first_text, covered - w)});
    else if (w > covered)
        out.notes.push_back({NoteKind::Warning,
                             ::fmt::format("Length mismatch: {} registers pasted, the map covers {} from {}. {} trailing "
                                           "registers are not in the map.",
                                           w, covered, first_text, w - covered)});

    for (const auto* reg : part) {
        DecodedRow row;
        row.address = mb_core::format_address(reg->address, reg->kind, notation);
        row.name = reg->name;
        row.type_text = type_text(*reg);
        const std::size_t width = reg->type.word_count();
        if (reg->address < first) {
            row.status = DecodedRow::Missing{"before first"};
        } else if (const std::size_t o = reg->address - first; o + width > w) {
            // A register cut by the end of the paste is missing as a whole: with ten words, offset
            // 9 and width 2 reach 11.
            row.status = DecodedRow::Missing{"not in blob"};
        } else {
            const auto own = words.subspan(o, width);
            row.raw = hex_words(own);
            push_value_text(row.value, *reg, mb_core::value::format_value(*reg, own));
            row.unit = reg->unit;
            // Problems are judged on the decoded value, not on the formatted text. A row with a
            // problem keeps its raw words, value and unit.
            const Value decoded = mb_core::value::decode_words(own, reg->type, reg->order);
            if (auto problem = problem_of(*reg, own, decoded, first, words)) row.status = DecodedRow::Problem{std::move(*problem)};
        }
        // Missing rows count too, since the table shows their addresses as well.
        if (row.address.size() > out.widest_address.size()) out.widest_address = row.address;
        out.rows.push_back(std::move(row));
    }
    return out;
}

}  // namespace mb_ui::decoder
