/*
 * Builds a device's initial model from its map load and decides which registers are charted.
 * Readings and histories are both sized from the map, so one index addresses the same register in
 * all three.
 */
#include <mb_engine/model.hpp>

namespace mb_engine::model {

bool has_history(const mb_core::Register& reg) {
    using T = mb_core::ValueType::Tag;
    if (reg.kind != mb_core::RegisterKind::Input && reg.kind != mb_core::RegisterKind::Holding) return false;
    switch (reg.type.tag) {
        case T::I16: case T::U16: case T::I32: case T::U32: case T::F32:
        case T::I64: case T::U64: case T::F64: case T::Bcd16:
            return true;
        default:
            return false;
    }
}

UnitModel UnitModel::make(std::string name, std::string map_file, bool enabled, std::uint8_t unit,
                          std::uint32_t interval_ms, const std::expected<MapPtr, std::string>& map) {
    UnitModel m;
    m.name = std::move(name);
    m.map_file = std::move(map_file);
    m.status = enabled ? UnitStatus{UnitStatus::NotPolled{}} : UnitStatus{UnitStatus::Disabled{}};
    m.interval_ms = interval_ms;
    m.enabled = enabled;
    m.unit = unit;
    if (!map) {
        // A failed load still yields a usable name, status and interval, with a null map and empty
        // lists.
        m.map_error = map.error();
        return m;
    }
    // A successful load must hold a non-null map, since it is dereferenced next.
    m.map = *map;
    m.readings.resize(m.map->registers.size());
    m.histories.reserve(m.map->registers.size());
    for (const auto& reg : m.map->registers) m.histories.push_back(ChartHistory{has_history(reg), {}});
    return m;
}

}  // namespace mb_engine::model
