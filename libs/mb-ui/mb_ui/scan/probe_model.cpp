#include <mb_ui/scan/probe_model.hpp>

#include <mb_ui/views/view_utils.hpp>
#include <mb_ui/scan/form.hpp>
#include <mb_ui/views/placement.hpp>
#include <mb_ui/views/register_tables.hpp>

#include <mb_core/pdu.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <variant>

namespace mb_ui::scan::ranges {
namespace {

constexpr std::array<TableInfo, 4> tables{{
    {"Coils", "coil", "coil", 1},
    {"Discrete inputs", "di", "discrete", 2},
    {"Input registers", "ir", "input", 4},
    {"Holding registers", "reg", "holding", 3},
}};

}  // namespace

const TableInfo& table_info(RegisterKind table) { return tables[std::size_t(table) & 3]; }

std::string function_text(RegisterKind table) { return fmt::format("FC{:02}", table_info(table).function); }

std::string_view exception_name(std::uint8_t code) {
    switch (code) {
        case 1: return "Illegal function";
        case 2: return "Illegal data address";
        case 3: return "Illegal data value";
        case 4: return "Server device failure";
        case 5: return "Acknowledge";
        case 6: return "Server device busy";
        case 8: return "Memory parity error";
        case 10: return "Gateway path unavailable";
        case 11: return "Gateway target failed to respond";
        default: return "Non-standard exception";
    }
}

std::string exception_text(std::uint8_t code) { return fmt::format("exception {:02} {}", code, exception_name(code)); }

std::optional<std::uint16_t> block_size(std::string_view text) {
    const auto value = number_in(text, 1, mb_core::pdu::max_read_registers);
    if (!value) return std::nullopt;
    return static_cast<std::uint16_t>(*value);
}

// The engine reads whole blocks and does not narrow a failed block down to single addresses, so
// the hint says what the probe really does: a block that fails is reported as a whole.
std::string hint_text(std::optional<std::uint16_t> block) {
    return fmt::format("Probes 0–{} of each kind in blocks of {}; a block that fails counts as a whole", probe_span - 1,
                       block ? std::to_string(*block) : std::string("?"));
}

bool covered(std::span<const mb_core::Register> registers, RegisterKind table, std::uint16_t address) {
    return std::any_of(registers.begin(), registers.end(), [&](const mb_core::Register& r) {
        return r.kind == table && r.address <= address && std::uint32_t{address} < std::uint32_t{r.address} + r.word_count();
    });
}

std::uint64_t missing_count(const mb_core::Map* map, RegisterKind table, std::uint16_t first, std::uint16_t last) {
    if (last < first) return 0;
    if (!map) return std::uint64_t{last} - first + 1;
    std::uint64_t missing = 0;
    for (std::uint32_t a = first; a <= last; ++a)
        if (!covered(map->registers, table, static_cast<std::uint16_t>(a))) ++missing;
    return missing;
}

TableFindings findings_of_table(std::span<const RangeHit> findings, RegisterKind table) {
    TableFindings out;
    const RangeHit* first = nullptr;
    for (const auto& f : findings) {
        if (f.kind != table) continue;
        if (!first) first = &f;
        if (!f.exception) out.ranges.push_back(f);
    }
    if (out.ranges.empty() && first) out.exception = first->exception;
    return out;
}

std::vector<ProbeRow> probe_rows(std::span<const RangeHit> findings, const mb_core::Map* map) {
    std::vector<ProbeRow> rows;
    for (const RegisterKind table : display_order) {
        auto found = findings_of_table(findings, table);
        if (found.ranges.empty()) {
            rows.push_back(ProbeRow{ProbeRow::Kind::Nothing, table, 0, 0, found.exception, 0});
            continue;
        }
        for (const auto& r : found.ranges)
            rows.push_back(ProbeRow{ProbeRow::Kind::Range, table, r.first, r.last, std::nullopt,
                                    missing_count(map, table, r.first, r.last)});
    }
    return rows;
}

std::string range_text(std::uint16_t first, std::uint16_t last, RegisterKind table, mb_core::Notation notation) {
    std::string out;
    const std::uint32_t count = last >= first ? std::uint32_t{last} - first + 1 : 1;
    if (count <= 65535) {
        views::push_address_range(first, static_cast<std::uint16_t>(count), table, notation, out);
        return out;
    }
    // The whole table: its 65,536 addresses do not fit the count's 16 bits.
    views::push_address_range(first, 1, table, notation, out);
    return out + "–" + mb_core::format_address(last, table, notation);
}

std::string map_text(const ProbeRow& row, mb_core::Notation notation) {
    if (row.kind == ProbeRow::Kind::Nothing) return row.exception ? exception_text(*row.exception) : std::string();
    if (row.missing == 0) return "in map";
    const std::string range = range_text(row.first, row.last, row.table, notation);
    if (row.missing == std::uint64_t{row.last} - row.first + 1) return range + " not in map";
    return fmt::format("{} · {} not in map", range, row.missing);
}

const mb_engine::model::ScanState* probe_report(const std::optional<mb_engine::model::ScanState>& scan,
                                                std::string_view connection, std::uint8_t unit) {
    if (!scan || !scan->owner || *scan->owner != connection) return nullptr;
    const auto* ranges = std::get_if<mb_engine::scanner::ScanSettings::Ranges>(&scan->settings.value);
    return ranges && ranges->unit == unit ? &*scan : nullptr;
}

std::size_t add_missing(mb_core::Map& map, RegisterKind table, std::uint16_t first, std::uint16_t last) {
    std::size_t added = 0;
    const TableInfo& info = table_info(table);
    for (std::uint32_t a = first; a <= last; ++a) {
        const auto address = static_cast<std::uint16_t>(a);
        if (covered(map.registers, table, address)) continue;
        mb_core::Register reg;
        const std::string short_name = fmt::format("{}_{}", info.short_prefix, address);
        const bool taken = std::any_of(map.registers.begin(), map.registers.end(),
                                       [&](const mb_core::Register& r) { return r.name == short_name; });
        // Coils have one prefix for both forms; the suffix keeps every name in the map its own.
        reg.name = taken ? views::unique_register_name(map.registers, fmt::format("{}_{}", info.long_prefix, address))
                         : short_name;
        reg.kind = table;
        reg.address = address;
        reg.type = views::bit_table(table) ? mb_core::ValueType(mb_core::ValueType::Bool) : mb_core::ValueType(mb_core::ValueType::U16);
        reg.note = "found by an address scan";
        map.registers.push_back(std::move(reg));
        ++added;
    }
    if (map.registers.size() > 1)
        std::stable_sort(map.registers.begin(), map.registers.end(), [](const mb_core::Register& a, const mb_core::Register& b) {
            if (a.kind != b.kind) return a.kind < b.kind;
            return a.address < b.address;
        });
    return added;
}

HeaderLayout header_layout(float area_width, float button_width) {
    const float w = area_width - 24;
    const bool narrow = w < 354;
    const bool extra = 8 + button_width + (narrow ? 86.0f : 354.0f) > w;
    HeaderLayout out;
    out.rows = 1 + (narrow ? 1 : 0) + (extra ? 1 : 0);
    out.row_height = out.rows == 1 ? 46 : 40;
    out.field_row = narrow ? 1 : 0;
    out.button_row = out.rows - 1;
    out.hint = out.rows == 1;
    return out;
}

}  // namespace mb_ui::scan::ranges
