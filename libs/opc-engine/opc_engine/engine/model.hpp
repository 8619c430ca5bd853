// What Connect does to a profile's advanced settings before a connection uses them: each value is
// held inside the range the stack and the standard accept, and every adjustment leaves a note.
#pragma once

#include <opc_engine/profile.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace opc_engine::engine::model {

// Holds `value` inside [lowest, highest]; when it moved, adds a note such as "session timeout
// 5000 ms is outside 30000 to 86400000 ms; 30000 ms is used" (no unit: "keep-alive count 0 is
// outside 1 to 1000000; 1 is used").
void clamp_setting(std::vector<std::string>& notes, std::string_view name, std::string_view unit, std::uint32_t& value,
                   std::uint32_t lowest, std::uint32_t highest);

// Clamps every field in a fixed order, raises a lifetime count below three keep-alive counts and a
// longest reconnect pause below the first, trims the locale ids of white space and drops the
// empty ones. The notes, in the order they arose.
std::vector<std::string> adjust_settings(AdvancedSettings& settings);

}  // namespace opc_engine::engine::model
