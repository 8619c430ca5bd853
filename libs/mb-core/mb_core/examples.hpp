// The example register maps the program ships, one per kind of device the bench simulator can
// imitate; their titles double as the simulator's device kind names. Built in code, so what lands
// in the maps folder is exactly their JSON form.
#pragma once

#include <mb_core/map.hpp>

#include <string>
#include <utility>
#include <vector>

namespace mb_core::examples {

// The six (file name, map) pairs, freshly built: cold-room-controller, three-phase-meter,
// phase-monitor, eev-controller, irrigation-plc, valve-expansion (each ".mbmap.json").
std::vector<std::pair<std::string, Map>> example_maps();

// The cold-room controller alone: 18 holding registers from temp_room to clock_minute.
Map cold_room_map();

// The irrigation PLC alone: 7 holding registers and 8 valve and pump coils.
Map irrigation_map();

}  // namespace mb_core::examples
