// Small text helpers that several Modbus pages share: an address range in the user's notation and
// a number as the simulator's value grid shows it.
#pragma once

#include <mb_core/map.hpp>
#include <mb_core/notation.hpp>

#include <cstdint>
#include <string>

namespace mb_ui::views {

// "100", or "100–109" for a count of 10 (an en dash between). A range that would run past 65535
// ends there; a count of 0 or 1 gives the first address alone.
void push_address_range(std::uint16_t first, std::uint16_t count, mb_core::RegisterKind table,
                        mb_core::Notation notation, std::string& out);

namespace sim {
// Whole values without decimals, else two below 10 and one from 10 on (NaN and infinities: one);
// a minus sign is U+2212 and a negative zero reads 0.
void push_number(std::string& out, double value);
}  // namespace sim

}  // namespace mb_ui::views
