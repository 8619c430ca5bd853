// The decode panel: what the register inspector of a device view shows about the selected register
// (where it lives, the words last read, how they read as 16-bit values or in each of the four word
// orders, its bits and what they mean, whether the map counts the reading invalid), and at its foot
// the register's write entry. Drawn every frame from what the device view hands it; the texts are
// worked out by the pure functions below so that they can be checked without drawing.
#pragma once

#include <mb_ui/views/write_entry.hpp>

#include <mb_core/map.hpp>
#include <mb_core/notation.hpp>

#include <tessel_ui/ui.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mb_ui::views::device {

// Which colour of the theme a piece of text takes.
enum class TextRole : std::uint8_t { Strong, Secondary, Muted, Number, Keyword, Function, Link, Green, Red };

struct TextPiece {
    std::string text;
    TextRole role = TextRole::Strong;
    friend bool operator==(const TextPiece&, const TextPiece&) = default;
};

// The section a register's words get: one word decoded, the four word orders, or neither.
enum class DecodeKind : std::uint8_t { OneWord, WordOrders, None };
DecodeKind decode_kind(const mb_core::Register& reg);

// The Decode line: "0x{word}", "→", "int16" or "uint16", the raw value, and the scaled value, the
// enum label or the time of day.
std::vector<TextPiece> decode_line(const mb_core::Register& reg, std::span<const std::uint16_t> words);
// The 16-bit table of the first word: int16, uint16, byte-swapped (BA).
std::array<std::array<std::string, 2>, 3> sixteen_bit_rows(std::uint16_t word);

// The word-order table.
struct WordOrderRow {
    mb_core::WordOrder order = mb_core::WordOrder::ABCD;
    std::string bytes;  // the assembled bytes of a float, the raw integer of an integer type
    std::string value;
    std::string other;  // read as the other type of the same width
    bool own = false;   // the register's own word order
};
struct WordOrderTable {
    std::string on_the_wire;  // "on the wire: 41 C8 00 00"
    std::string bytes_header;  // "bytes", "int32" ...
    std::string other_header;  // "as uint32" ...
    std::array<WordOrderRow, 4> rows;
    std::string note;  // "Map says ABCD, big endian, high word first. Only one row reads a plausible …"
};
WordOrderTable word_order_table(const mb_core::Register& reg, std::span<const std::uint16_t> words);

// A float in the table's form: two decimals, or mantissa and exponent (1.00e9, 5.00e-5) when not
// finite, above 1e7 in magnitude, or below 1e-4 and not 0.
std::string table_float(double value);

// "0x1234", and " ABCD" for the second word when there is one.
std::string bits_header(std::span<const std::uint16_t> words);
// A bit's "on" is red when its name tells of a failure (fail, alarm, loss, error, open), else green.
bool alarming_bit_name(std::string_view name);

// The Validity rows: (key, value, hint); empty when the register has neither sentinels nor a rule.
struct ValidityRow {
    std::string key, value;
    std::optional<std::string> hint;
    bool number = false;
};
std::vector<ValidityRow> validity_rows(const mb_core::Register& reg, const std::string* invalid_reason);
// The warning under them, or none without a reason.
std::optional<std::string> invalid_note(const mb_core::Register& reg, const std::string* invalid_reason);

// A wrapped note line at 11 pt: the glyph, then plain parts muted and strong parts in medium weight,
// all red when `warning`.
struct NotePart {
    std::string_view text;
    bool strong = false;
};
void rich_note(tessel_ui::Ui& ui, std::string_view glyph, std::span<const NotePart> parts, bool warning);

// What the device view hands the panel for one frame.
struct DecodeContext {
    const mb_core::Register& reg;
    std::span<const std::uint16_t> words;     // the last reading in wire order; empty: not read yet
    const std::string* invalid_reason = nullptr;  // why the last reading is not plausible
    mb_core::Notation notation = mb_core::Notation::ZeroBased;
    WriteEntryInput write;  // the Write section's part
};

void decode_panel(tessel_ui::Ui& ui, const DecodeContext& ctx);

}  // namespace mb_ui::views::device
