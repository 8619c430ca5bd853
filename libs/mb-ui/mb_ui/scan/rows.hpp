// The rows of the unit scan's result table: one per answering or configured unit, each unconfigured
// one with a guess of the loaded register map that describes it.
#pragma once

#include <mb_engine/scan_types.hpp>
#include <mb_ui/store.hpp>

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
    mb_engine::scanner::UnitHit hit;
    bool answered = true;  // false: a configured unit the scan probed without a counted reply
};

using LoadedMaps = std::map<std::string, MapEntry>;  // by file name, so tried in byte-wise name order

// A gateway's exception 0A or 0B says that the unit behind it did not answer: no unit is there.
bool gateway_miss(const mb_engine::scanner::UnitHit& hit);

// The map guessed from an exception reply: a unit without holding register 0 answering 02 is most
// likely a coil-only module.
std::optional<MapGuess> guess_from_exception(std::uint8_t code, const LoadedMaps& maps);
// The first map, in name order, whose holding register 0 decodes `value` into its plausible range.
std::optional<MapGuess> guess_from_value(std::uint16_t value, const LoadedMaps& maps);
// The rows of the hits in scan order, gateway misses left out; configured units carry their device
// name and no guess.
std::vector<UnitRow> build_rows(std::span<const mb_engine::scanner::UnitHit> hits,
                                std::span<const KnownDevice> devices, const LoadedMaps& maps);
// The scan records only the units that answered; a configured unit among the `probed` units from
// `first` on that is not among the rows still gets one (without an answer), in unit order, so the
// table shows which known devices stayed silent.
void add_silent_devices(std::vector<UnitRow>& rows, std::span<const KnownDevice> devices, std::uint8_t first,
                        std::uint32_t probed);

}  // namespace mb_ui::scan
