#include <mb_ui/map_editor/checks.hpp>
#include <mb_ui/views/register_tables.hpp>

#include <hvx_core/shortest_decimal.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_set>

namespace mb_ui::map_editor {
namespace {

using mb_core::RegisterKind;
using Tag = mb_core::ValueType::Tag;

// "coil", "discrete", "input", "holding": the words the messages use for the tables.
std::string_view table_word(RegisterKind kind) { return mb_core::kind_text(kind); }

struct Range {
    std::int64_t low;
    std::int64_t high;
};

// The raw values a sentinel may take per type; none where a sentinel means nothing.
std::optional<Range> sentinel_range(Tag tag) {
    switch (tag) {
        case Tag::I16:
        case Tag::Enum: return Range{-32768, 65535};
        case Tag::U16:
        case Tag::Bits:
        case Tag::TimeOfDay:
        case Tag::Bcd16: return Range{0, 65535};
        case Tag::I32: return Range{-2147483648LL, 2147483647LL};
        case Tag::U32: return Range{0, 4294967295LL};
        case Tag::I64: return Range{std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
        case Tag::U64: return Range{0, std::numeric_limits<std::int64_t>::max()};
        default: return std::nullopt;
    }
}

bool numeric_without_labels(const mb_core::Register& r) {
    if (r.type.tag == Tag::Bool || r.type.tag == Tag::Ascii) return false;
    return !(r.type.tag == Tag::Enum && !r.enum_labels.empty());
}

std::string decimal_text(double value) { return hvx_core::shortest_decimal::plain(value); }

std::string read_plan_line(const mb_core::Map& map, mb_core::Notation notation) {
    const auto blocks = map.read_blocks();
    std::string line = fmt::format("{} read{}", blocks.size(), blocks.size() == 1 ? "" : "s");
    for (const auto& b : blocks) {
        line += fmt::format(" \u00B7 FC{:02} {}", mb_core::read_function(b.kind),
                            mb_core::format_address(b.start, b.kind, notation));
        if (b.count > 1) {
            const auto end = std::uint16_t(std::min<std::uint32_t>(std::uint32_t(b.start) + b.count - 1, 65535));
            line += "\u2013" + mb_core::format_address(end, b.kind, notation);
        }
    }
    return line + fmt::format(" \u00B7 limit {}", map.max_per_read);
}

void header_findings(const mb_core::Map& map, std::vector<MapFinding>& out) {
    if (map.schema != 1) out.push_back({fmt::format("schema {} is not supported (expected 1)", map.schema), {}, 2});
    if (map.address_base >= 2)
        out.push_back({fmt::format("address_base {} must be 0 or 1", map.address_base), {}, 2});
    if (map.max_per_read < 1 || map.max_per_read > 125)
        out.push_back({fmt::format("max_per_read {} outside 1..=125", map.max_per_read), {}, 2});
}

void register_findings(const mb_core::Map& map, std::vector<MapFinding>& out) {
    std::unordered_set<std::string_view> names;
    for (const auto& r : map.registers) {
        auto add = [&](std::string text, std::uint8_t severity) { out.push_back({std::move(text), r.address, severity}); };
        const std::string type = r.type.fmt();
        const unsigned width = r.word_count();
        if (!r.name.empty() && !names.insert(r.name).second) add(fmt::format("duplicate name \"{}\"", r.name), 2);
        if (r.name.empty()) add("register without a name", 2);
        if (views::word_table(r.kind) && std::uint32_t(r.address) + width > 65536)
            add(fmt::format("{} ({} words) runs past address 65535", r.name, width), 2);
        if (!views::word_table(r.kind) && r.type.tag != Tag::Bool)
            add(fmt::format("{} is a {} but typed {}", r.name, table_word(r.kind), type), 2);
        if (views::word_table(r.kind) && r.type.tag == Tag::Bool)
            add(fmt::format("{} is a register typed bool; use bits", r.name), 1);
        if (r.writable && (r.kind == RegisterKind::Discrete || r.kind == RegisterKind::Input))
            add(fmt::format("{} is writable but {}s are read-only", r.name, table_word(r.kind)), 2);
        if (r.writable && numeric_without_labels(r) && (!r.min || !r.max))
            add(fmt::format("{} is writable without min/max", r.name), 1);
        if (r.min && r.max && *r.min > *r.max)
            add(fmt::format("{}: min {} > max {}", r.name, decimal_text(*r.min), decimal_text(*r.max)), 2);
        if (r.scale.value == 0 || !std::isfinite(r.scale.value))
            add(fmt::format("{}: scale {} is invalid", r.name, r.scale.fmt()), 2);
        if (const auto range = sentinel_range(r.type.tag))
            for (const std::int64_t value : r.sentinel)
                if (value < range->low || value > range->high)
                    add(fmt::format("{}: sentinel {} outside {} range", r.name, value, type), 2);
        const bool meaningless = r.type.tag == Tag::Bool || r.type.tag == Tag::F32 || r.type.tag == Tag::F64 ||
                                 r.type.tag == Tag::Ascii;
        if (!r.sentinel.empty() && meaningless) add(fmt::format("{}: sentinel has no meaning for {}", r.name, type), 1);
        if (r.bits.size() > 16) add(fmt::format("{}: more than 16 bit names", r.name), 2);
        if (r.invalid_when) {
            if (r.invalid_when->bit > 15) add(fmt::format("{}: invalid_when bit {} > 15", r.name, r.invalid_when->bit), 2);
            const bool mapped = std::any_of(map.registers.begin(), map.registers.end(), [&](const auto& other) {
                return other.kind == r.kind && other.address == r.invalid_when->address;
            });
            if (!mapped)
                add(fmt::format("{}: invalid_when refers to unmapped register {}", r.name, r.invalid_when->address), 1);
        }
        if (r.group && !r.writable) add(fmt::format("{} is in a write group but not writable", r.name), 1);
    }
}

void table_findings(const mb_core::Map& map, std::vector<MapFinding>& out) {
    for (const RegisterKind kind : {RegisterKind::Coil, RegisterKind::Discrete, RegisterKind::Input, RegisterKind::Holding}) {
        const auto sorted = mb_core::registers_of_kind(map.registers, kind);
        for (std::size_t i = 1; i < sorted.size(); ++i) {
            const auto& previous = *sorted[i - 1];
            const auto& next = *sorted[i];
            const std::uint32_t end = std::uint32_t(previous.address) + previous.word_count();
            if (end > next.address) {
                out.push_back({fmt::format("{} overlaps {} ({}..{})", next.name, previous.name, previous.address, end - 1),
                               next.address, 2});
            } else if (end < next.address) {
                const std::uint32_t gap = next.address - end;
                out.push_back({fmt::format("gap of {} {}s before {} ({})", gap, table_word(kind), next.name,
                                           gap <= 8 ? "read through" : "reads split there"),
                               std::uint16_t(end), 0});
            }
        }
    }
}

}  // namespace

CheckKind check_kind(const MapCheckLine& line) {
    if (line.info) return CheckKind::Info;
    if (line.severity == 1) return CheckKind::Warning;
    if (line.severity == 2) return CheckKind::Error;
    return CheckKind::Passed;
}

std::vector<MapCheckLine> map_checks(const mb_core::Map& map, mb_core::Notation notation) {
    std::vector<MapFinding> findings;
    header_findings(map, findings);
    register_findings(map, findings);
    table_findings(map, findings);
    std::stable_sort(findings.begin(), findings.end(),
                     [](const MapFinding& a, const MapFinding& b) { return a.severity > b.severity; });
    auto any_contains = [&](std::string_view part) {
        return std::any_of(findings.begin(), findings.end(),
                           [&](const MapFinding& f) { return f.text.find(part) != std::string::npos; });
    };

    const bool overlaps = any_contains(" overlaps ");
    const bool scale_findings = any_contains("scale");

    std::vector<MapCheckLine> lines;
    lines.push_back({read_plan_line(map, notation), false, 0});
    if (!overlaps) lines.push_back({"no overlaps", false, 0});
    for (auto& f : findings) lines.push_back({std::move(f.text), f.severity == 0, f.severity});
    for (const auto& r : map.registers)
        if (r.type.tag == Tag::Ascii && r.type.len > 32)
            lines.push_back({fmt::format("{}: ascii:{} exceeds 32 characters; a reading holds 16 words", r.name, r.type.len),
                             false, 1});
    if (!scale_findings)
        lines.push_back({"scale: multiplier or divisor explicit", false, 0});
    const auto rules = std::count_if(map.registers.begin(), map.registers.end(),
                                     [](const auto& r) { return !r.sentinel.empty() || r.invalid_when.has_value(); });
    if (rules > 0)
        lines.push_back({fmt::format("{} validity rule{} (sentinel / status bit)", rules, rules == 1 ? "" : "s"), false, 0});
    if (map.note && !map.note->empty()) lines.push_back({*map.note, true, 0});
    return lines;
}

}  // namespace mb_ui::map_editor
