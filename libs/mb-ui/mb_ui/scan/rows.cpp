/*
 * Turns a unit scan's findings into table rows and guesses, for units that are not configured,
 * which loaded register map fits. build_rows walks the findings once and looks each unit up among
 * the configured devices; an unknown unit that answered goes to guess_from_exception or
 * guess_from_value, depending on its reply. Both guessers go through the maps in file-name order
 * and return at the first match, so a map's name decides between several that would fit. No state
 * is kept between calls.
 */
#include <mb_ui/scan/rows.hpp>

#include <mb_core/value.hpp>

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <string_view>
#include <utility>

namespace mb_ui::scan {
namespace {

using mb_core::RegisterKind;
using Tag = mb_core::ValueType::Tag;

// Gives null both for an entry that holds no map and for one whose map pointer is empty. The
// result is borrowed from the entry, so it must not outlive the LoadedMaps it came from.
const mb_core::Map* loaded(const store::MapEntry& entry) {
    const auto* map = std::get_if<std::shared_ptr<const mb_core::Map>>(&entry);
    return map && *map ? map->get() : nullptr;
}

// The range a value of this unit plausibly lies in, when the unit is a familiar one.
std::optional<std::pair<double, double>> unit_range(std::string_view unit) {
    static constexpr std::array<std::pair<std::string_view, std::pair<double, double>>, 8> ranges{{
        {"%", {0, 100}}, {"A", {0, 2000}}, {"C", {-60, 150}}, {"°C", {-60, 150}},
        {"K", {0, 60}}, {"V", {50, 500}}, {"Hz", {40, 70}}, {"bar", {-1, 60}},
    }};
    // The unit must match exactly. An unlisted one yields no range, and guess_from_value then
    // passes over a register that lacks its own min and max.
    for (const auto& [name, range] : ranges)
        if (name == unit) return range;
    return std::nullopt;
}

bool single_word_number(Tag tag) {
    return tag == Tag::Bool || tag == Tag::I16 || tag == Tag::U16 || tag == Tag::TimeOfDay || tag == Tag::Bcd16;
}

std::string with_true_minus(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '-') out += "\u2212";
        else out += c;
    }
    return out;
}

}  // namespace

bool gateway_miss(const mb_engine::scanner::UnitFinding& finding) {
    const auto* ex = std::get_if<mb_engine::scanner::UnitFinding::Exception>(&finding.answer);
    return ex && (ex->code == 0x0A || ex->code == 0x0B);
}

bool answered(const mb_engine::scanner::UnitFinding& finding) {
    return !std::holds_alternative<mb_engine::scanner::UnitFinding::NoReply>(finding.answer) && !gateway_miss(finding);
}

std::optional<MapGuess> guess_from_exception(std::uint8_t code, const LoadedMaps& maps) {
    if (code != 2) return std::nullopt;
    for (const auto& [file, entry] : maps) {
        const auto* map = loaded(entry);
        // A map without registers has to be skipped here, because all_of is true for an empty list
        // and would make it look coil-only.
        if (!map || map->registers.empty()) continue;
        if (std::ranges::all_of(map->registers, [](const auto& r) { return r.kind == RegisterKind::Coil; }))
            return MapGuess{file, "holding 0 does not exist; a coil-only module answers 02"};
    }
    return std::nullopt;
}

std::optional<MapGuess> guess_from_value(std::uint16_t value, const LoadedMaps& maps) {
    const auto as_signed = static_cast<std::int16_t>(value);
    for (const auto& [file, entry] : maps) {
        const auto* map = loaded(entry);
        if (!map) continue;
        const auto reg = std::ranges::find_if(
            map->registers, [](const auto& r) { return r.kind == RegisterKind::Holding && r.address == 0; });
        // A single word was read, so a type that is not in the one-word list cannot be decoded
        // from it.
        if (reg == map->registers.end() || !single_word_number(reg->type.tag)) continue;
        // Sentinels may be written signed or unsigned, so both readings are compared: 0xFFFF is
        // caught by a sentinel of -1 as well as by 65535.
        if (std::ranges::any_of(reg->sentinel, [&](std::int64_t s) { return s == as_signed || s == value; }))
            continue;
        const std::array<std::uint16_t, 1> words{value};
        const auto formatted = mb_core::value::format_value(*reg, words);
        const auto number = formatted.eng.numeric();
        if (!number) continue;
        // The register's own limits count when both are set; otherwise the unit's usual range
        // decides. A value that decodes to 50 in a "Hz" register without limits fits 40 to 70,
        // while one that decodes to 500 does not and the next map is tried.
        auto range = reg->min && reg->max ? std::optional(std::pair(*reg->min, *reg->max)) : unit_range(reg->unit);
        if (!range || !(range->first <= *number && *number <= range->second)) continue;
        const auto scale = reg->scale.value == 1.0 ? std::string() : " at " + reg->scale.fmt();
        return MapGuess{file, fmt::format("0x{:04X} = {}{}, like {}", value, with_true_minus(formatted.text), scale,
                                          reg->name)};
    }
    return std::nullopt;
}

std::vector<UnitRow> build_rows(std::span<const mb_engine::scanner::UnitFinding> findings,
                                std::span<const KnownDevice> devices, const LoadedMaps& maps) {
    using Finding = mb_engine::scanner::UnitFinding;
    std::vector<UnitRow> rows;
    rows.reserve(findings.size());
    for (const auto& finding : findings) {
        UnitRow row{.device = std::nullopt, .guess = std::nullopt, .finding = finding, .answered = answered(finding)};
        // The configured devices are checked before the answer, so that a silent configured unit
        // keeps its row while a silent unknown one is dropped.
        const auto known = std::ranges::find(devices, finding.unit, &KnownDevice::unit);
        if (known != devices.end()) {
            row.device = known->name;
        } else if (!row.answered) {
            continue;
        } else if (const auto* ex = std::get_if<Finding::Exception>(&finding.answer)) {
            row.guess = guess_from_exception(ex->code, maps);
        } else if (const auto& v = std::get<Finding::Value>(finding.answer); v.register0) {
            row.guess = guess_from_value(*v.register0, maps);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace mb_ui::scan
