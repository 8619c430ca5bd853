#include <mb_ui/map_editor/commit_rules.hpp>

#include <mb_core/map_csv.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/unicode_text.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace mb_ui::map_editor {
namespace {

constexpr std::string_view typographic_minus = "\u2212";

std::string plain_minus(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i).starts_with(typographic_minus)) {
            out += '-';
            i += typographic_minus.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The text comes trimmed, so any white space left (Unicode's, tabs and no-break spaces included)
// splits it into several words.
bool has_white_space(std::string_view trimmed) { return hvx_core::unicode::split_white_space(trimmed).size() > 1; }

// A whole 64-bit number: decimal with an optional sign, or "0x" and hex digits with an optional
// sign after the prefix.
std::optional<std::int64_t> whole_number(std::string_view piece) {
    const std::string text = plain_minus(piece);
    std::string_view digits = text;
    int base = 10;
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
        digits.remove_prefix(2);
        base = 16;
    }
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.front() == '+' || digits.front() == '-') return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    constexpr std::uint64_t most = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (magnitude > most + 1) return std::nullopt;
        return magnitude == most + 1 ? std::numeric_limits<std::int64_t>::min() : -std::int64_t(magnitude);
    }
    if (magnitude > most) return std::nullopt;
    return std::int64_t(magnitude);
}

hvx_core::Result<std::vector<std::int64_t>> sentinel_list(std::string_view text) {
    std::vector<std::int64_t> values;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of(" ,;", start), text.size());
        const std::string_view piece = text.substr(start, end - start);
        if (!piece.empty()) {
            auto value = whole_number(piece);
            if (!value) return hvx_core::fail(fmt::format("not a whole number: {}", piece));
            values.push_back(*value);
        }
        start = end + 1;
    }
    return values;
}

hvx_core::Status commit_address(mb_core::Register& reg, std::string_view text, mb_core::Notation notation) {
    const std::size_t cut = std::min(text.find('-'), text.find("\u2013"));
    const std::string_view start = hvx_core::unicode::trim(text.substr(0, cut));
    auto address = mb_core::parse_address(start, reg.kind, notation);
    if (!address) return hvx_core::fail(address.error().fmt());
    const bool words = reg.kind == mb_core::RegisterKind::Input || reg.kind == mb_core::RegisterKind::Holding;
    const unsigned width = reg.word_count();
    if (words && std::uint32_t(*address) + width > 65536u)
        return hvx_core::fail(fmt::format("{} words from {} pass the last address, {}", width,
                                          mb_core::format_address(*address, reg.kind, notation),
                                          mb_core::format_address(65535, reg.kind, notation)));
    reg.address = *address;
    return hvx_core::ok();
}

template <class T>
hvx_core::Status set_or_fail(std::expected<T, std::string> parsed, T& field) {
    if (!parsed) return hvx_core::fail(parsed.error());
    field = *parsed;
    return hvx_core::ok();
}

}  // namespace

std::span<const std::string_view> column_options(Column column) {
    switch (column) {
        case Column::Kind: return kind_options;
        case Column::Type: return type_options;
        case Column::Order: return order_options;
        case Column::Access: return access_options;
        default: return {};
    }
}

hvx_core::Result<double> parse_number(std::string_view text) {
    const std::string typed = plain_minus(hvx_core::unicode::trim(text));
    std::string_view digits = typed;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    const bool whole = !digits.empty() && digits.front() != '+' && end == digits.data() + digits.size();
    if ((error != std::errc{} && error != std::errc::result_out_of_range) || !whole)
        return hvx_core::fail(fmt::format("not a number: {}", typed));
    if (error == std::errc::result_out_of_range || !std::isfinite(value)) return hvx_core::fail("not a finite number");
    return value;
}

hvx_core::Status commit_field(mb_core::Register& reg, Column column, std::string_view raw, mb_core::Notation notation) {
    const std::string_view text = hvx_core::unicode::trim(raw);
    switch (column) {
        case Column::Address: return commit_address(reg, text, notation);
        case Column::Name:
            if (text.empty() || has_white_space(text)) return hvx_core::fail("a name is one word, e.g. temp_room");
            reg.name = std::string(text);
            return hvx_core::ok();
        case Column::Label: reg.label = std::string(text); return hvx_core::ok();
        case Column::Unit: reg.unit = std::string(text); return hvx_core::ok();
        case Column::Kind: return set_or_fail(mb_core::parse_kind_cell(text), reg.kind);
        case Column::Type: return set_or_fail(mb_core::ValueType::parse(text), reg.type);
        case Column::Order: return set_or_fail(mb_core::parse_order_cell(text), reg.order);
        case Column::Scale: return set_or_fail(mb_core::parse_scale_cell(text), reg.scale);
        case Column::Access: {
            const std::string lower = hvx_core::ascii::lower(text);
            if (lower != "r" && lower != "rw") return hvx_core::fail(fmt::format("unknown access \"{}\" (r, rw)", text));
            reg.writable = lower == "rw";
            return hvx_core::ok();
        }
        case Column::Offset: {
            if (text.empty() || text == em_dash) {
                reg.offset = 0;
                return hvx_core::ok();
            }
            auto number = parse_number(text);
            if (!number) return hvx_core::fail(number.error());
            reg.offset = *number;
            return hvx_core::ok();
        }
        case Column::Min:
        case Column::Max: {
            auto& bound = column == Column::Min ? reg.min : reg.max;
            if (text.empty() || text == "-" || text == em_dash) {
                bound.reset();
                return hvx_core::ok();
            }
            auto number = parse_number(text);
            if (!number) return hvx_core::fail(number.error());
            bound = *number;
            return hvx_core::ok();
        }
        case Column::Sentinel: {
            if (text.empty() || text == em_dash) {
                reg.sentinel.clear();
                return hvx_core::ok();
            }
            auto values = sentinel_list(text);
            if (!values) return hvx_core::fail(values.error());
            reg.sentinel = std::move(*values);
            return hvx_core::ok();
        }
    }
    return hvx_core::ok();
}

}  // namespace mb_ui::map_editor
