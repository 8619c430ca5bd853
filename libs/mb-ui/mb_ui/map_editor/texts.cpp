/*
 * Turns registers into the text a reader sees: a one-line summary, a single grid cell, or the list
 * of field rows. The three share the same helpers for the address, the word order and plain
 * numbers, so a register reads alike in each of them. The functions keep no state and only read
 * the register; the notation passed in decides how addresses are written.
 */
#include <mb_ui/map_editor/texts.hpp>
#include <mb_ui/views/register_tables.hpp>

#include <mb_core/value.hpp>

#include <hvx_core/shortest_decimal.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace mb_ui::map_editor {
namespace {

using mb_core::RegisterKind;
using Tag = mb_core::ValueType::Tag;


std::string_view order_description(mb_core::WordOrder order) {
    switch (order) {
        case mb_core::WordOrder::ABCD: return "big endian, high word first";
        case mb_core::WordOrder::CDAB: return "word swap, low word first";
        case mb_core::WordOrder::BADC: return "byte swap inside each word";
        case mb_core::WordOrder::DCBA: return "little endian, fully reversed";
    }
    return "";
}

// Decimals of a range side: from the step of one raw unit, 0..4.
unsigned range_decimals(const mb_core::Scale& scale) {
    const double step = scale.op == mb_core::Scale::Op::Mul ? std::abs(scale.value) : std::abs(1 / scale.value);
    if (step == 0 || !std::isfinite(step) || step >= 1) return 0;
    return unsigned(std::clamp(std::round(-std::log10(step)), 0.0, 4.0));
}

std::string optional_number(const std::optional<double>& value) { return value ? number_text(*value) : std::string(em_dash); }

std::string joined_sentinels(const mb_core::Register& reg) {
    std::string out;
    for (const auto v : reg.sentinel) out += (out.empty() ? "" : ", ") + std::to_string(v);
    return out;
}

}  // namespace

// Appends to `out` without clearing it, so register_line can build its line in one string.
void register_address_text(const mb_core::Register& reg, mb_core::Notation notation, std::string& out) {
    out += mb_core::format_address(reg.address, reg.kind, notation);
    // Worked out in 32 bits so that the end cannot wrap: two words at 65535 end at 65536, which
    // fails the check below, and only the start is shown. Two words at 100 cover 100 to 101.
    const std::uint32_t last = std::uint32_t(reg.address) + reg.word_count() - 1;
    if (views::word_table(reg.kind) && reg.word_count() >= 2 && last <= 65535)
        out += "\u2013" + mb_core::format_address(std::uint16_t(last), reg.kind, notation);
}

std::string register_address_text(const mb_core::Register& reg, mb_core::Notation notation) {
    std::string out;
    register_address_text(reg, notation, out);
    return out;
}

// Decides for the summary line, the grid cell and the field rows alike whether the word order is
// shown. Bit tables have none. With the plain ABCD order, it is shown just for the types listed
// below, where the order of words matters.
bool order_applies(const mb_core::Register& reg) {
    if (!views::word_table(reg.kind)) return false;
    // BADC and DCBA swap the two bytes of a one-word value too: any order other than ABCD is shown,
    // so that a swap in effect can be seen and set back.
    if (reg.order != mb_core::WordOrder::ABCD) return true;
    switch (reg.type.tag) {
        case Tag::I32: case Tag::U32: case Tag::F32: case Tag::I64: case Tag::U64: case Tag::F64: return true;
        case Tag::Ascii: return reg.type.len >= 3;
        default: return false;
    }
}

std::string register_line(const mb_core::Register& reg, mb_core::Notation notation) {
    std::string line = reg.name + " \u00B7 ";
    register_address_text(reg, notation, line);
    line += " \u00B7 " + reg.type.fmt();
    if (order_applies(reg)) line += fmt::format(" {}", mb_core::order_text(reg.order));
    // A factor of 1 changes nothing whether it multiplies or divides, so the summary leaves it
    // out; the grid cell and the field rows still show it.
    if (reg.scale.value != 1) line += " " + reg.scale.fmt();
    if (!reg.unit.empty()) line += " " + reg.unit;
    if (reg.writable) line += " \u00B7 rw";
    return line;
}

std::string number_text(double value) {
    if (value == 0) return "0";  // a negative zero reads "0", as the file form writes it
    return hvx_core::shortest_decimal::plain(value);
}

// Order, minimum, maximum and sentinel show a dash when they do not apply or are not set, while an
// empty label or unit stays an empty cell. The return after the switch covers a value outside the
// enumeration.
std::string cell_text(const mb_core::Register& reg, Column column, mb_core::Notation notation) {
    switch (column) {
        case Column::Address: return register_address_text(reg, notation);
        case Column::Name: return reg.name;
        case Column::Label: return reg.label;
        case Column::Kind: return std::string(mb_core::kind_text(reg.kind));
        case Column::Type: return reg.type.fmt();
        case Column::Order: return order_applies(reg) ? std::string(mb_core::order_text(reg.order)) : std::string(em_dash);
        case Column::Scale: return reg.scale.fmt();
        case Column::Offset: return number_text(reg.offset);
        case Column::Unit: return reg.unit;
        case Column::Access: return reg.writable ? "rw" : "r";
        case Column::Min: return optional_number(reg.min);
        case Column::Max: return optional_number(reg.max);
        case Column::Sentinel: return reg.sentinel.empty() ? std::string(em_dash) : joined_sentinels(reg);
    }
    return {};
}

// Rows come in a fixed order. Address, name, kind, type, scale and access are present for every
// register; the others appear only when they are set or, for the order, when it applies. A caller
// therefore cannot find a field by its row index.
std::vector<FieldRow> field_rows(const mb_core::Register& reg, mb_core::Notation notation) {
    std::vector<FieldRow> rows;
    rows.push_back({"address", register_address_text(reg, notation)});
    rows.push_back({"name", reg.name});
    if (!reg.label.empty()) rows.push_back({"label", reg.label});
    rows.push_back({"kind", std::string(mb_core::kind_text(reg.kind))});
    rows.push_back({"type", reg.type.fmt()});
    if (order_applies(reg))
        rows.push_back({"order", fmt::format("{} \u00B7 {}", mb_core::order_text(reg.order), order_description(reg.order))});
    rows.push_back({"scale", reg.scale.fmt()});
    if (reg.offset != 0) rows.push_back({"offset", number_text(reg.offset)});
    if (!reg.unit.empty()) rows.push_back({"unit", reg.unit});
    rows.push_back({"access", reg.writable ? "rw" : "r"});
    if (reg.min || reg.max) {
        // Both sides use the same number of decimals, taken from the scale, so they line up with
        // the steps the register can take. With only one side set, the other shows a dash.
        const unsigned decimals = range_decimals(reg.scale);
        auto side = [&](const std::optional<double>& v) {
            return v ? mb_core::value::format_decimal(*v, decimals) : std::string(em_dash);
        };
        rows.push_back({"range", fmt::format("{} \u2026 {}", side(reg.min), side(reg.max))});
    }
    if (reg.step) rows.push_back({"step", number_text(*reg.step)});
    if (reg.accepts)
        rows.push_back({"accepts", fmt::format("{} \u2026 {}", number_text(reg.accepts->first), number_text(reg.accepts->second))});
    if (!reg.sentinel.empty()) rows.push_back({"sentinel", joined_sentinels(reg)});
    if (reg.invalid_when)
        rows.push_back({"invalid when", fmt::format("bit {} of {}", reg.invalid_when->bit,
                                                    mb_core::format_address(reg.invalid_when->address, reg.kind, notation))});
    if (reg.group) rows.push_back({"group", *reg.group});
    if (!reg.bits.empty()) {
        std::string bits;
        for (const auto& b : reg.bits) bits += (bits.empty() ? "" : ", ") + b;
        rows.push_back({"bits", bits});
    }
    if (!reg.enum_labels.empty()) {
        std::string labels;
        // Pairs are joined in the container's order, for example "0 Off, 1 On".
        for (const auto& [value, label] : reg.enum_labels) labels += fmt::format("{}{} {}", labels.empty() ? "" : ", ", value, label);
        rows.push_back({"enum", labels});
    }
    if (reg.note) rows.push_back({"note", *reg.note});
    return rows;
}

// Only exactly one is singular, so zero reads "0 devices".
std::string device_count_text(std::size_t lines) { return fmt::format("{} device{}", lines, lines == 1 ? "" : "s"); }

}  // namespace mb_ui::map_editor
