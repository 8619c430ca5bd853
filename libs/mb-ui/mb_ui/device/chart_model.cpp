/*
 * Decides which registers can be charted, keeps the selected series up to date and derives the
 * figures and texts shown with them. Registers, histories and readings are matched by position:
 * index i means the same register in all three, and a selection is a list of such indices.
 * chartable_registers supplies the candidates, default_selection picks from them, and
 * refresh_series copies the histories of the selection into the chart state. Histories and
 * readings may be shorter than the map, so they are checked before indexing.
 */
#include <mb_ui/device/chart_model.hpp>

#include <mb_core/value.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mb_ui::device::chart {
namespace {

using mb_core::RegisterKind;
using mb_core::ValueType;
namespace value = mb_core::value;

bool numeric_type(ValueType type) {
    switch (type.tag) {
        case ValueType::I16: case ValueType::U16: case ValueType::I32: case ValueType::U32: case ValueType::F32:
        case ValueType::I64: case ValueType::U64: case ValueType::F64: case ValueType::Bcd16: return true;
        default: return false;
    }
}

// A reading the map marks as no valid value: a sentinel (as a number, or as the raw word of a
// one-word register), a float that is not finite, or BCD digits that are not digits. Only asked
// of registers that list sentinels.
bool invalid_reading(const mb_core::Register& reg, const std::optional<mb_engine::model::Reading>& reading) {
    // An empty list that outlives the call, so words can be a reference whether or not there is a
    // reading.
    static const std::vector<std::uint16_t> none;
    const std::vector<std::uint16_t>& words = reading ? reading->words : none;
    const value::Value v = value::decode_words(words, reg.type, reg.order);
    const auto equals_sentinel = [&](std::int64_t s) {
        if (const auto* i = std::get_if<value::Value::Int>(&v.value)) return i->value == s;
        // The sign check comes first because -1 cast to 64 bits unsigned would equal the largest
        // U64 value.
        if (const auto* u = std::get_if<value::Value::UInt>(&v.value)) return s >= 0 && u->value == std::uint64_t(s);
        if (const auto* f = std::get_if<value::Value::Flags>(&v.value)) return f->value == s;
        return false;
    };
    for (const std::int64_t s : reg.sentinel) {
        if (equals_sentinel(s)) return true;
        // Catches a sentinel listed as a raw word: 32768 matches the word 0x8000 even where an I16
        // decodes it as -32768. In a longer value the first word alone proves nothing, hence the
        // one-word condition.
        if (reg.word_count() == 1 && !words.empty() && words[0] == s) return true;
    }
    if (const auto* f = std::get_if<value::Value::Float>(&v.value); f && !std::isfinite(f->value)) return true;
    return reg.type.tag == ValueType::Bcd16 && std::holds_alternative<value::Value::Text>(v.value);
}

}  // namespace

std::vector<std::size_t> chartable_registers(const mb_core::Map& map, const mb_engine::model::UnitModel& unit) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < map.registers.size(); ++i) {
        // A register without a single recorded point is left out, as there is nothing to draw.
        if (i >= unit.histories.size() || unit.histories[i].values.size() == 0) continue;
        const auto& reg = map.registers[i];
        if (!reg.sentinel.empty()) {
            // With no entry for this register an empty optional stands in; the const reference
            // keeps that temporary alive for the block.
            const auto& reading = i < unit.readings.size() ? unit.readings[i] : std::optional<mb_engine::model::Reading>{};
            if (invalid_reading(reg, reading)) continue;
        }
        if (reg.kind != RegisterKind::Input && reg.kind != RegisterKind::Holding) continue;
        if (!numeric_type(reg.type) || reg.group) continue;
        out.push_back(i);
    }
    return out;
}

// Picks up to three registers that share the unit of the first chartable one, so the default chart
// has a single scale. With units bar, °C, bar, bar it takes the first, third and fourth. The
// indices are used unchecked and must be valid for this map.
std::vector<std::size_t> default_selection(const mb_core::Map& map, std::span<const std::size_t> chartable) {
    std::vector<std::size_t> out;
    if (chartable.empty()) return out;
    const std::string& unit = map.registers[chartable.front()].unit;
    for (const std::size_t i : chartable) {
        if (out.size() == 3) break;
        if (map.registers[i].unit == unit) out.push_back(i);
    }
    return out;
}

// Removal keeps the order of the others and an added index goes last; series follow this order.
void toggle(std::vector<std::size_t>& selection, std::size_t index) {
    const auto at = std::find(selection.begin(), selection.end(), index);
    if (at != selection.end()) selection.erase(at);
    else selection.push_back(index);
}

bool refresh_series(ChartState& state, std::uint64_t revision, const mb_engine::model::UnitModel& unit,
                    std::span<const std::size_t> chartable, const mb_core::Map& map) {
    // The default is taken only while no selection exists, so one that was emptied by toggling
    // stays empty.
    if (!state.selection) state.selection = default_selection(map, chartable);
    const auto& selection = *state.selection;
    // Both revision and selection must match: new data or a changed choice alone forces a refill.
    if (state.cache_selection && state.cache_revision == revision && *state.cache_selection == selection) return false;
    // Slot k of series belongs to slot k of the selection; an index without a history gets an
    // empty series, which keeps the two aligned.
    state.series.resize(selection.size());
    for (std::size_t k = 0; k < selection.size(); ++k) {
        const std::size_t i = selection[k];
        if (i < unit.histories.size()) copy_history(unit.histories[i].values, state.series[k]);
        else state.series[k].clear();
    }
    state.cache_revision = revision;
    state.cache_selection = selection;
    // Moves on only when the series were refilled, so an unchanged number means unchanged series.
    ++state.generation;
    return true;
}

SeriesStats stats_of(std::span<const float> points) {
    SeriesStats s;
    if (points.empty()) return s;
    s.now = points.back();
    double sum = 0;
    bool seen = false;
    for (const float p : points) {
        // Every point enters the sum, NaN included, so one NaN makes the average NaN, while min
        // and max pass over it.
        sum += p;
        if (std::isnan(p)) continue;
        // The first point that is a number sets both bounds, so the initial values of the struct
        // never compete with real data.
        s.min = seen ? std::min<double>(s.min, p) : p;
        s.max = seen ? std::max<double>(s.max, p) : p;
        seen = true;
    }
    s.avg = sum / double(points.size());
    return s;
}

std::uint16_t register_decimals(const mb_core::Register& reg) {
    // Dividing by 10 becomes the factor 0.1. A division by zero gives a factor that is not finite
    // and ends in 0 decimals below.
    const double factor = reg.scale.op == mb_core::Scale::Op::Div ? 1.0 / reg.scale.value : reg.scale.value;
    const bool float_type = reg.type.tag == ValueType::F32 || reg.type.tag == ValueType::F64;
    if (float_type && factor == 1.0) return 1;
    if (factor == 0 || !std::isfinite(factor) || std::fabs(factor) >= 1) return 0;
    // The decimals follow the size of the factor: 0.1 gives 1, 0.01 gives 2, 0.05 gives 1.3
    // rounded to 1, and 0.000001 is held at 4.
    return std::uint16_t(std::clamp(std::round(-std::log10(std::fabs(factor))), 0.0, 4.0));
}

// The finest register decides: factors of 0.1 and 0.01 together give 2.
std::uint16_t label_decimals(const mb_core::Map& map, std::span<const std::size_t> selection) {
    if (selection.empty()) return 1;
    std::uint16_t out = 0;
    for (const std::size_t i : selection)
        if (i < map.registers.size()) out = std::max(out, register_decimals(map.registers[i]));
    return out;
}

// Seconds between points; an interval of 0 counts as 1 ms, so the step is never zero.
double point_step(std::uint32_t interval_ms) { return double(std::max<std::uint32_t>(interval_ms, 1)) / 1000.0; }

std::string span_text(std::size_t longest, std::uint32_t interval_ms) {
    // 120 points at 500 ms read "last 60 s".
    return fmt::format("last {} s · one point per poll", std::llround(double(longest) * point_step(interval_ms)));
}

std::string names_text(const mb_core::Map& map, std::span<const std::size_t> selection) {
    std::string out;
    for (const std::size_t i : selection) {
        if (i >= map.registers.size()) continue;
        if (!out.empty()) out += ", ";
        out += map.registers[i].name;
    }
    return out.empty() ? std::string("No series") : out;
}

std::optional<std::string> units_notice(const mb_core::Map& map, std::span<const std::size_t> selection) {
    std::vector<std::string> units;
    for (const std::size_t i : selection)
        if (i < map.registers.size()) units.push_back(map.registers[i].unit);
    // unique drops only neighbouring duplicates, so the list has to be sorted first. An empty unit
    // counts as a unit of its own.
    std::sort(units.begin(), units.end());
    units.erase(std::unique(units.begin(), units.end()), units.end());
    if (units.size() < 2) return std::nullopt;
    return fmt::format("Mixed units ({}) share one axis. Pick registers with one unit for a readable scale.",
                       fmt::join(units, ", "));
}

std::optional<float> reference_level(const mb_core::Map& map, const mb_engine::model::UnitModel& unit,
                                     std::span<const std::size_t> selection) {
    // The line appears only when the register named temp_room is charted alone.
    if (selection.size() != 1 || selection[0] >= map.registers.size() || map.registers[selection[0]].name != "temp_room")
        return std::nullopt;
    const auto setpoint = std::find_if(map.registers.begin(), map.registers.end(), [](const auto& r) { return r.name == "setpoint"; });
    if (setpoint == map.registers.end()) return std::nullopt;
    // The position in the map is also the position of the reading; without a current reading there
    // is no line.
    const std::size_t i = std::size_t(setpoint - map.registers.begin());
    if (i >= unit.readings.size() || !unit.readings[i]) return std::nullopt;
    // A text value (eng.numeric() gives none for one) draws no line.
    const auto number = value::format_value(*setpoint, unit.readings[i]->words).eng.numeric();
    if (!number) return std::nullopt;
    return float(*number);
}

}  // namespace mb_ui::device::chart
