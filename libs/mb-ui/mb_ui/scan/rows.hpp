// The rows of the unit scan's result table: one per configured unit the scan probed (answering or
// not) and one per other unit that answered, each unconfigured one with a guess of the loaded
// register map that describes it.
#pragma once

#include <mb_engine/scan_types.hpp>
#include <mb_ui/store/connection_store.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mb_ui::scan {

// A configured device of the scanned connection, as the table needs it.
struct KnownDevice {
    std::uint8_t unit = 0;
    std::string name;
};

struct MapGuess {
    std::string file;  // the map's file name
    std::string note;  // why it was guessed
    friend bool operator==(const MapGuess&, const MapGuess&) = default;
};

struct UnitRow {
    std::optional<std::string> device;  // the configured device's name (possibly empty)
    std::optional<MapGuess> guess;      // only for units that are not configured
    mb_engine::scanner::UnitFinding finding;
    bool answered = true;  // false: no reply, or a gateway's word that the unit behind it is silent
};

using LoadedMaps = std::map<std::string, store::MapEntry>;  // by file name, so tried in byte-wise name order

// A gateway's exception 0A or 0B says that the unit behind it did not answer: no unit is there.
bool gateway_miss(const mb_engine::scanner::UnitFinding& finding);
// The unit answered itself, normally or with an exception of its own.
bool answered(const mb_engine::scanner::UnitFinding& finding);

// The map guessed from an exception reply: a unit without holding register 0 answering 02 is most
// likely a coil-only module.
std::optional<MapGuess> guess_from_exception(std::uint8_t code, const LoadedMaps& maps);
// The first map, in name order, whose holding register 0 decodes `value` into its plausible range.
std::optional<MapGuess> guess_from_value(std::uint16_t value, const LoadedMaps& maps);
// The rows of the findings in probing order: a configured unit always has one, carrying its device
// name and no guess, answered or not; any other unit only when it answered.
std::vector<UnitRow> build_rows(std::span<const mb_engine::scanner::UnitFinding> findings,
                                std::span<const KnownDevice> devices, const LoadedMaps& maps);

}  // namespace mb_ui::scan
