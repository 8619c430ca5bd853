/*
 * Works out and draws what the inspector says about one register. decode_panel runs the sections
 * from top to bottom, and decode_kind picks between the one-word line with its table and the
 * word-order table. The text builders take the register and its words and return plain strings,
 * which the painting helpers then lay out. Those helpers share one pattern: reserve a rectangle,
 * stop if it is not visible, then paint at fixed offsets inside it. No state is kept between
 * frames, so everything is recomputed from the context.
 */
#include <mb_ui/views/decode_panel.hpp>

#include <mb_ui/views/value_text.hpp>
#include <mb_ui/writes/inspector_write.hpp>
#include <mb_ui/views/register_tables.hpp>

#include <mb_core/value.hpp>

#include <hvx_core/hex_text.hpp>
#include <hvx_core/shortest_decimal.hpp>
#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/widgets/rows.hpp>
#include <tessel_ui/widgets/text_blocks.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace mb_ui::views::device {
namespace {

namespace icons = tessel_ui::icons;
using mb_core::RegisterKind;
using mb_core::ValueType;
using mb_core::WordOrder;
using mb_core::value::Eng;
using mb_core::value::Value;
using tessel_ui::Colour;
using tessel_ui::FontFamily;
using tessel_ui::FontId;
using tessel_ui::Rect;
using tessel_ui::TextJob;
using tessel_ui::Ui;

// Also the order of the rows in the word-order table, whose row array has the same four entries
// and is filled by the same index.
constexpr std::array<WordOrder, 4> orders{WordOrder::ABCD, WordOrder::CDAB, WordOrder::BADC, WordOrder::DCBA};

bool is_float(ValueType::Tag t) { return t == ValueType::F32 || t == ValueType::F64; }

std::string_view order_description(WordOrder order) {
    switch (order) {
        case WordOrder::CDAB: return "word swap, low word first";
        case WordOrder::BADC: return "byte swap inside each word";
        case WordOrder::DCBA: return "little endian, fully reversed";
        default: return "big endian, high word first";
    }
}

// The other type of the same width the table reads the words as.
ValueType other_type(ValueType::Tag t) {
    switch (t) {
        case ValueType::F32: return ValueType::U32;
        case ValueType::I32:
        case ValueType::U32: return ValueType::F32;
        case ValueType::F64: return ValueType::U64;
        // Reached by the 64-bit integers in the word-order section, since decode_kind sends only
        // 32-bit and 64-bit numbers there.
        default: return ValueType::F64;
    }
}

// Brings each numeric alternative to one type so that scaling needs a single formula. Integers
// beyond 2^53 may be rounded on the way, so this is used for the scaled and float columns, while
// raw integers are printed with fmt(). A value that is not a number becomes NaN, which table_float
// prints as such.
double as_double(const Value& v) {
    if (const auto* i = std::get_if<Value::Int>(&v.value)) return static_cast<double>(i->value);
    if (const auto* u = std::get_if<Value::UInt>(&v.value)) return static_cast<double>(u->value);
    if (const auto* f = std::get_if<Value::Float>(&v.value)) return f->value;
    if (const auto* b = std::get_if<Value::Flags>(&v.value)) return b->value;
    return std::nan("");
}

// Names the operations in the order they are applied, scale first and offset second, and leaves
// out an offset of 0.
std::string scale_text(const mb_core::Register& reg) {
    using hvx_core::shortest_decimal::plain;
    std::string out = reg.scale.op == mb_core::Scale::Op::Div ? "÷" : "×";
    out += plain(reg.scale.value);
    if (reg.offset != 0) out += " + " + plain(reg.offset);
    return out;
}

std::string hex_bytes(std::span<const std::uint16_t> words) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(words.size() * 2);
    // Puts the high byte of each word first, as Modbus sends it: 0x41C8 gives 41 and then C8.
    for (const auto w : words) bytes.insert(bytes.end(), {static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w & 0xFF)});
    return hvx_core::hex::spaced(bytes);
}

// Returns exactly as many words as the type needs, so that decoding a short reading has all its
// words. The first resize appends zeros and the second cuts any surplus: a lone 0x41C8 for a
// two-word type becomes 0x41C8, 0x0000.
std::vector<std::uint16_t> padded(const mb_core::Register& reg, std::span<const std::uint16_t> words) {
    std::vector<std::uint16_t> out(words.begin(), words.end());
    out.resize(std::max<std::size_t>(reg.type.word_count(), out.size()), 0);
    out.resize(reg.type.word_count());
    return out;
}

// The bytes in the order this word order assembles them.
std::string assembled_bytes(std::span<const std::uint16_t> words, WordOrder order) {
    std::vector<std::uint16_t> w(words.begin(), words.end());
    // Word order and byte order are two independent steps, and DCBA takes both. For the words 41C8
    // 0000, CDAB gives 00 00 41 C8, BADC gives C8 41 00 00, and DCBA gives 00 00 C8 41. With four
    // words the whole sequence is reversed, not each pair.
    if (order == WordOrder::CDAB || order == WordOrder::DCBA) std::reverse(w.begin(), w.end());
    if (order == WordOrder::BADC || order == WordOrder::DCBA)
        for (auto& x : w) x = static_cast<std::uint16_t>((x << 8) | (x >> 8));
    return hex_bytes(w);
}

Colour role_colour(const tessel_ui::theme::Colours& c, TextRole role) {
    switch (role) {
        case TextRole::Secondary: return c.text_secondary;
        case TextRole::Muted: return c.text_muted;
        case TextRole::Number: return c.code_number;
        case TextRole::Keyword: return c.code_keyword;
        case TextRole::Function: return c.code_function;
        case TextRole::Link: return c.link;
        case TextRole::Green: return c.good;
        case TextRole::Red: return c.bad;
        // Strong has no case of its own and takes the normal text colour here.
        default: return c.text;
    }
}

void paint_line(Ui& ui, std::span<const TextPiece> pieces, FontId font) {
    const auto& c = ui.colours();
    TextJob job;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        job.append(pieces[i].text, i ? 6 : 0, tessel_ui::TextFormat::simple(font, role_colour(c, pieces[i].role)));
    // Keeps 12 units free on both sides. The clamp stops a very narrow panel from giving a
    // negative wrap width.
    job.wrap.max_width = std::max(0.0f, ui.available_width() - 24);
    // The layout must come before the allocation, because the row's height depends on how many
    // lines the text wraps to.
    const auto g = ui.fonts().layout(job);
    const auto r = ui.allocate({ui.available_width(), g->size.y + 8}, tessel_ui::Sense::Hover);
    if (r.visible) ui.painter().galley({r.rect.min.x + 12, r.rect.min.y + 4}, *g, c.text);
}

// A cell text laid out at `wrap` width, vertically centred in [top, top + height], from `x` (left)
// or ending at `x` (right).
void cell(const tessel_ui::Painter& p, std::string_view text, FontId font, Colour colour, float x, float top, float height,
          float wrap, bool right) {
    const auto g = p.fonts().layout(TextJob::simple(text, font, colour, std::max(0.0f, wrap)));
    // Right alignment needs the measured width, so `x` is the text's right edge in that case and
    // its left edge otherwise.
    const float left = right ? x - g->size.x : x;
    p.galley({left, top + (height - g->size.y) / 2}, *g, colour);
}

void row_line(const tessel_ui::Painter& p, const Rect& r, float y, Colour colour) {
    // Snapping to a pixel centre keeps a line of width 1 from being smeared over two pixel rows.
    p.hline(r.min.x, r.max.x, p.round_to_pixel_centre(y), {1, colour});
}

void sixteen_bit_table(Ui& ui, std::uint16_t word) {
    const auto& c = ui.colours();
    // 66 is three rows of 22, one for each entry of sixteen_bit_rows; a further row needs more
    // height here.
    const auto r = ui.allocate({ui.available_width(), 66}, tessel_ui::Sense::Hover, "decode-16");
    if (!r.visible) return;
    const auto p = ui.painter();
    const float half = r.rect.width() / 2;
    const auto rows = sixteen_bit_rows(word);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const float top = r.rect.min.y + 22 * float(i);
        row_line(p, r.rect, top + 0.5f, c.divider);
        cell(p, rows[i][0], FontId::proportional(12), c.text_secondary, r.rect.min.x + 10, top, 22, half - 20, false);
        cell(p, rows[i][1], FontId::monospace(12), c.text, r.rect.max.x - 10, top, 22, half - 20, true);
    }
}

void word_order_section(Ui& ui, const mb_core::Register& reg, std::span<const std::uint16_t> words) {
    const auto& c = ui.colours();
    // Computed before the visibility test because the section header and the note below need its
    // texts even when the rows are out of view.
    const auto table = word_order_table(reg, words);
    tessel_ui::widgets::section_header(ui, "Byte order", std::string_view(table.on_the_wire), false);
    const auto r = ui.allocate({ui.available_width(), 110}, tessel_ui::Sense::Hover, "decode-orders");
    if (r.visible) {
        const auto p = ui.painter();
        // The columns take 1, 1.2, 1.4 and 1.1 units, which add up to the 4.7 divided by here.
        // Changing one width means changing the later edges and this total.
        const float unit = r.rect.width() / 4.7f;
        const float edges[5] = {r.rect.min.x, r.rect.min.x + unit, r.rect.min.x + 2.2f * unit, r.rect.min.x + 3.6f * unit,
                                r.rect.max.x};
        const std::string_view headers[4] = {"order", table.bytes_header, "value", table.other_header};
        for (int col = 0; col < 4; ++col) {
            const float w = edges[col + 1] - edges[col];
            cell(p, headers[col], FontId::proportional(11), c.text_muted, col == 0 ? edges[0] + 10 : edges[col + 1] - 10,
                 r.rect.min.y, 22, w - 20, col != 0);
        }
        // Row 0 of the 110 units is the header, so data row i starts at 22 * (i + 1) and the
        // fourth one ends at 110.
        for (std::size_t i = 0; i < table.rows.size(); ++i) {
            const auto& row = table.rows[i];
            const float top = r.rect.min.y + 22 * float(i + 1);
            // The highlight is painted first so that the divider and the texts lie on top of it.
            if (row.own) p.rect_filled(Rect({r.rect.min.x, top}, {r.rect.max.x, top + 22}), 0, c.selection_soft);
            row_line(p, r.rect, top + 0.5f, c.divider);
            const std::string_view texts[4] = {mb_core::order_text(row.order), row.bytes, row.value, row.other};
            const Colour colours[4] = {c.text, c.text_muted, c.text, c.text_muted};
            for (int col = 0; col < 4; ++col) {
                const float w = edges[col + 1] - edges[col];
                cell(p, texts[col], FontId::monospace(12), colours[col], col == 0 ? edges[0] + 10 : edges[col + 1] - 10, top,
                     22, w - 20, col != 0);
            }
        }
    }
    const std::string own(mb_core::order_text(reg.order));
    // Cuts the note after its order name so that the name alone can be set in strong type. With
    // ABCD the cut is at 9 + 4 = 13, and the rest starts with the comma. This relies on
    // word_order_table opening the note with exactly these words and the same order text. Both
    // strings are named locals because the parts only hold views into them.
    const std::string rest = table.note.substr(std::string_view("Map says ").size() + own.size());
    const NotePart parts[] = {{"Map says ", false}, {own, true}, {rest, false}};
    rich_note(ui, icons::info, parts, false);
}

void bit_grid(Ui& ui, const mb_core::Register& reg, std::uint16_t word) {
    const auto& c = ui.colours();
    const auto r = ui.allocate({ui.available_width(), 36}, tessel_ui::Sense::Hover, "decode-bits");
    if (!r.visible) return;
    const auto p = ui.painter();
    // The 58 units are everything except the cells: margins of 12 on both sides, 15 gaps of 2, and
    // 4 more between the two bytes.
    const float w = (r.rect.width() - 58) / 16;
    float x = r.rect.min.x + 12;
    const float top = r.rect.min.y + 4;
    const bool named = reg.type.tag == ValueType::Bits;
    // Runs from bit 15 down so that the most significant bit stands on the left, as in the written
    // hex number.
    for (int b = 15; b >= 0; --b) {
        const bool set = (word >> b) & 1;
        const Rect cellr({x, top}, {x + w, top + 28});
        p.rect_filled(cellr, 3, set ? c.accent.multiply(0.18f) : c.text.multiply(0.05f));
        // A mark under the cell tells that the map names this bit. The size test comes first
        // because the map may name fewer than 16 bits.
        if (named && std::size_t(b) < reg.bits.size() && !reg.bits[std::size_t(b)].empty())
            p.hline(cellr.min.x + 1, cellr.max.x - 1, cellr.max.y - 2, {2, c.text.multiply(0.18f)});
        const auto number = p.fonts().layout(TextJob::simple(std::to_string(b), FontId::monospace(8.5f), c.text_muted));
        p.galley({cellr.centre().x - number->size.x / 2, top + 7 - number->size.y / 2}, *number, c.text_muted.multiply(0.8f));
        const Colour digit = set ? c.link : c.text_muted;
        const auto g = p.fonts().layout(TextJob::simple(set ? "1" : "0", FontId{12, FontFamily::MonoMedium}, digit));
        p.galley({cellr.centre().x - g->size.x / 2, top + 19 - g->size.y / 2}, *g, digit);
        // The wider gap after bit 8 separates the high byte from the low byte.
        x += w + 2 + (b == 8 ? 4 : 0);
    }
}

void bit_legend(Ui& ui, const mb_core::Register& reg, std::uint16_t word) {
    const auto& c = ui.colours();
    const std::size_t n = reg.bits.size();
    // Rounds up, so the left column takes the odd entry: five names give three rows, with bits 0
    // to 2 on the left and 3 and 4 on the right. With no names there are no rows, but the loop
    // that divides by this number does not run either.
    const std::size_t rows = (n + 1) / 2;
    const auto r = ui.allocate({ui.available_width(), float(rows) * 20 + 8}, tessel_ui::Sense::Hover, "decode-legend");
    if (!r.visible) return;
    const auto p = ui.painter();
    // The 34 units are margins of 12 on both sides and a gap of 10 between the columns.
    const float col_w = (r.rect.width() - 34) / 2;
    for (std::size_t i = 0; i < n; ++i) {
        const float left = r.rect.min.x + 12 + float(i / rows) * (col_w + 10);
        const float centre = r.rect.min.y + 12 + 20 * float(i % rows);
        // Only 16 bits are passed in, so a name at index 16 or above reads as off, and the test
        // also keeps the shift within range.
        const bool on = i < 16 && ((word >> i) & 1);
        cell(p, std::to_string(i), FontId::monospace(12), c.text_muted, left, centre - 10, 20, col_w, false);
        cell(p, reg.bits[i], FontId::monospace(12), c.text, left + 22, centre - 10, 20, col_w - 60, false);
        const Colour state = !on ? c.text_muted : alarming_bit_name(reg.bits[i]) ? c.bad : c.good;
        cell(p, on ? "on" : "off", FontId::monospace(12), state, left + col_w, centre - 10, 20, col_w, true);
    }
}

}  // namespace

// The kind of table is tested along with the type: a wide number outside a word table is shown as
// one word. Bit fields and text of several words get no decode section, since the bit grid serves
// the former and a single 16-bit number says little about the latter.
DecodeKind decode_kind(const mb_core::Register& reg) {
    const auto t = reg.type.tag;
    if (word_table(reg.kind) && (t == ValueType::I32 || t == ValueType::U32 || t == ValueType::F32 || t == ValueType::I64 ||
                                 t == ValueType::U64 || t == ValueType::F64))
        return DecodeKind::WordOrders;
    if (t == ValueType::Bits || (word_table(reg.kind) && t == ValueType::Ascii && reg.type.word_count() > 1))
        return DecodeKind::None;
    return DecodeKind::OneWord;
}

std::vector<TextPiece> decode_line(const mb_core::Register& reg, std::span<const std::uint16_t> words) {
    // An empty span counts as the word 0, so the function can be called without a reading.
    const std::uint16_t first = words.empty() ? 0 : words.front();
    const auto formatted = mb_core::value::format_value(reg, words);
    std::vector<TextPiece> out{{fmt::format("0x{:04X}", first), TextRole::Function},
                               {"→", TextRole::Muted},
                               {reg.type.tag == ValueType::I16 ? "int16" : "uint16", TextRole::Strong},
                               {formatted.raw.fmt(), TextRole::Number}};
    // A label or a time of day replaces the scaled number, so both cases return before the scale
    // is looked at. A value the map has no label for shows "?".
    if (const auto* e = std::get_if<Eng::Enum>(&formatted.eng.value)) {
        const auto label = reg.enum_labels.find(e->value);
        out.push_back({"=", TextRole::Muted});
        out.push_back({label == reg.enum_labels.end() ? "?" : label->second, TextRole::Keyword});
        return out;
    }
    if (std::holds_alternative<Eng::Minutes>(formatted.eng.value)) {
        out.push_back({"=", TextRole::Muted});
        out.push_back({formatted.text, TextRole::Number});
        return out;
    }
    // A scale of 1 with no offset would only repeat the raw number, so the line ends after it.
    // Otherwise the scale, "=", the number and any unit follow: a raw 250 divided by 10 gives the
    // number 25.
    if (effective_scale(reg) == 1.0 && reg.offset == 0) return out;
    out.push_back({"→", TextRole::Muted});
    out.push_back({scale_text(reg), TextRole::Strong});
    out.push_back({"=", TextRole::Muted});
    const bool text = std::holds_alternative<Eng::Text>(formatted.eng.value);
    const auto number = formatted.eng.numeric();
    out.push_back({text || !number ? std::string() : number_text(reg, *number), TextRole::Number});
    if (!reg.unit.empty()) out.push_back({reg.unit, TextRole::Strong});
    return out;
}

std::array<std::array<std::string, 2>, 3> sixteen_bit_rows(std::uint16_t word) {
    // The shift is done in int, and the cast drops the bits above 16. For 0x1234 the result is
    // 0x3412, shown with its decimal value 13330.
    const auto swapped = static_cast<std::uint16_t>((word << 8) | (word >> 8));
    return {{{"int16", std::to_string(static_cast<std::int16_t>(word))},
             {"uint16", std::to_string(word)},
             {"byte-swapped (BA)", fmt::format("0x{:04X} = {}", swapped, swapped)}}};
}

std::string table_float(double v) {
    // NaN must be caught first: every comparison below is false for it, so it would end up in the
    // grouped format.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    const double m = std::fabs(v);
    if (m > 1e7 || (v != 0 && m < 1e-4)) {
        const std::string s = fmt::format("{:.2e}", v);  // "1.00e+09"
        const auto e = s.find('e');
        std::string mantissa = s.substr(0, e);
        std::string_view exp = std::string_view(s).substr(e + 1);
        // Shortens the exponent that fmt writes with a sign and at least two digits. "1.00e+09"
        // becomes "1.00e9" and "5.00e-05" becomes "5.00e-5". The sign is remembered before it is
        // removed, and the zero stripping leaves at least one digit.
        const bool negative = exp.front() == '-';
        exp.remove_prefix(1);
        while (exp.size() > 1 && exp.front() == '0') exp.remove_prefix(1);
        return mantissa + "e" + (negative ? "-" : "") + std::string(exp);
    }
    return grouped_number(v, 2);
}

// Decodes the same words once per order and marks the register's own. Each row shows the raw form,
// the value with scale, offset and unit, and the same words read as the other type. The words are
// padded first, so each decode sees the full width of the type.
WordOrderTable word_order_table(const mb_core::Register& reg, std::span<const std::uint16_t> read) {
    WordOrderTable out;
    const auto words = padded(reg, read);
    const auto tag = reg.type.tag;
    const bool floating = is_float(tag);
    const ValueType other = other_type(tag);
    out.on_the_wire = "on the wire: " + hex_bytes(words);
    out.bytes_header = floating ? "bytes" : reg.type.fmt();
    out.other_header = "as " + other.fmt();
    const double g = effective_scale(reg);
    for (std::size_t i = 0; i < orders.size(); ++i) {
        auto& row = out.rows[i];
        row.order = orders[i];
        row.own = orders[i] == reg.order;
        const Value decoded = mb_core::value::decode_words(words, reg.type, orders[i]);
        row.bytes = floating ? assembled_bytes(words, orders[i]) : decoded.fmt();
        const double v = as_double(decoded);
        // An unscaled float may turn out huge or tiny in a wrong order, so it takes the short
        // exponent form. The offset is still added.
        if (floating && g == 1.0) {
            row.value = table_float(v + reg.offset);
        } else {
            // The scale comes before the offset: a raw 250 divided by 10 with an offset of 5 gives
            // 30. number_text then formats it for this register, as in the decode line.
            const double scaled = (reg.scale.op == mb_core::Scale::Op::Div ? v / reg.scale.value : v * reg.scale.value) + reg.offset;
            row.value = number_text(reg, scaled);
        }
        if (!reg.unit.empty()) row.value += " " + reg.unit;
        const Value as_other = mb_core::value::decode_words(words, other, orders[i]);
        row.other = is_float(other.tag) ? table_float(as_double(as_other)) : as_other.fmt();
    }
    const std::string& label = reg.label.empty() ? reg.name : reg.label;
    out.note = fmt::format("Map says {}, {}. Only one row reads a plausible {}.", mb_core::order_text(reg.order),
                           order_description(reg.order), hvx_core::unicode::lower(label));
    return out;
}

std::string bits_header(std::span<const std::uint16_t> words) {
    // Shows two words at most: 41C8 0000 gives "0x41C8 0000", and a four-word value shows just its
    // first two. No words at all read as 0x0000.
    std::string out = fmt::format("0x{:04X}", words.empty() ? 0 : words.front());
    if (words.size() > 1) out += fmt::format(" {:04X}", words[1]);
    return out;
}

bool alarming_bit_name(std::string_view name) {
    // The match is case-sensitive and may sit anywhere in the name, so "pump_fail" counts and
    // "Fail" does not.
    for (std::string_view word : {"fail", "alarm", "loss", "error", "open"})
        if (name.find(word) != std::string_view::npos) return true;
    return false;
}

std::vector<ValidityRow> validity_rows(const mb_core::Register& reg, const std::string* reason) {
    std::vector<ValidityRow> out;
    if (!reg.sentinel.empty()) {
        std::string values;
        for (const auto s : reg.sentinel) values += (values.empty() ? "" : ", ") + std::to_string(s);
        std::optional<std::string> hint;
        // The cause is recognised by how the reason text begins, here and for the status bit
        // below. Whoever writes these reasons must keep both openings, or the rows lose their
        // "now".
        if (reason && reason->starts_with("sentinel")) hint = "now";
        out.push_back({"sentinel", values + " means no reading", hint, true});
    }
    if (reg.invalid_when) {
        // Unlike the sentinel row, this one has a hint in both cases: "now" when its bit is the
        // cause, "clear" otherwise, including when no reason is given.
        const bool now = reason && reason->starts_with("status bit");
        out.push_back({"invalid when",
                       fmt::format("register {} bit {} set", reg.invalid_when->address, reg.invalid_when->bit),
                       std::string(now ? "now" : "clear"), false});
    }
    return out;
}

std::optional<std::string> invalid_note(const mb_core::Register& reg, const std::string* reason) {
    if (!reason) return std::nullopt;
    std::string out = *reason;
    // The map's note is added for sentinels only, in lower case because it continues the sentence.
    if (reason->starts_with("sentinel") && reg.note) out += " · " + hvx_core::unicode::lower(*reg.note);
    return out + ". The grid marks the value instead of showing a plausible number.";
}

void rich_note(Ui& ui, std::string_view glyph, std::span<const NotePart> parts, bool warning) {
    const auto& c = ui.colours();
    const Colour plain = warning ? c.bad : c.text_muted;
    const Colour strong = warning ? c.bad : c.text_secondary;
    TextJob job;
    for (const auto& part : parts)
        job.append(part.text, 0,
                   tessel_ui::TextFormat::simple(part.strong ? FontId{11, FontFamily::InterMedium} : FontId::proportional(11),
                                                 part.strong ? strong : plain));
    const float left = 12;
    // What is taken off is the left margin, the 12-unit glyph, a gap of 6 and the right margin.
    // The text starts at the matching offset below, so the two must change together.
    job.wrap.max_width = std::max(0.0f, ui.available_width() - left - 12 - 6 - 12);
    const auto g = ui.fonts().layout(job);
    // At least 14 high, so the glyph has room beside a short line. It is centred 7 below the top
    // padding and therefore stays on the first line when the text wraps.
    const float height = std::max(14.0f, g->size.y) + 8;
    const auto r = ui.allocate({ui.available_width(), height}, tessel_ui::Sense::Hover);
    if (!r.visible) return;
    const auto p = ui.painter();
    p.glyph({r.rect.min.x + left + 6, r.rect.min.y + 4 + 7}, FontId{12, FontFamily::Icons}, glyph, plain);
    p.galley({r.rect.min.x + left + 12 + 6, r.rect.min.y + 4}, *g, plain);
}

void decode_panel(Ui& ui, const DecodeContext& ctx) {
    const auto& c = ui.colours();
    const auto& reg = ctx.reg;
    {
        std::vector<TextPiece> title{{reg.label.empty() ? reg.name : reg.label, TextRole::Secondary}};
        if (reg.note) title.push_back({"· " + *reg.note, TextRole::Muted});
        paint_line(ui, title, FontId::proportional(12));
    }
    writes::address_section(ui, reg.address, reg.kind, reg.word_count(), ctx.notation);
    // Everything in the other branch takes front() of the words, which is undefined on an empty
    // span. The address above and the write entry below are drawn either way.
    if (ctx.words.empty()) {
        const NotePart parts[] = {{"Not read yet.", false}};
        rich_note(ui, icons::clock, parts, false);
    } else {
        const auto kind = decode_kind(reg);
        if (kind == DecodeKind::OneWord) {
            tessel_ui::widgets::section_header(ui, "Decode", std::nullopt, false);
            paint_line(ui, decode_line(reg, ctx.words), FontId::monospace(12.5f));
            sixteen_bit_table(ui, ctx.words.front());
        } else if (kind == DecodeKind::WordOrders) {
            word_order_section(ui, reg, ctx.words);
        }
        // The temporary header string lives until the end of this statement, which is long enough
        // for the view passed to the call.
        tessel_ui::widgets::section_header(ui, "Bits", std::string_view(bits_header(ctx.words)), false);
        bit_grid(ui, reg, ctx.words.front());
        // The legend needs names from the map; other types get the grid alone.
        if (reg.type.tag == ValueType::Bits && !reg.bits.empty()) bit_legend(ui, reg, ctx.words.front());
        const auto rows = validity_rows(reg, ctx.invalid_reason);
        if (!rows.empty()) {
            tessel_ui::widgets::section_header(ui, "Validity", std::nullopt, false);
            for (const auto& row : rows)
                tessel_ui::widgets::value_row(ui, 0, row.key, row.value, row.number ? c.code_number : c.text,
                                              row.hint ? std::optional<std::string_view>(*row.hint) : std::nullopt);
            // Sits inside the rows test, so a reason is explained only for a register that has a
            // validity rule to show.
            if (const auto note = invalid_note(reg, ctx.invalid_reason)) {
                const NotePart parts[] = {{*note, false}};
                rich_note(ui, icons::ban, parts, true);
            }
        }
    }
    // Drawn last and also without a reading, in which case the words passed on are empty.
    write_entry(ui, reg, ctx.words, ctx.write);
}

}  // namespace mb_ui::views::device
