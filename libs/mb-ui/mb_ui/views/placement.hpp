// Where a new register goes in a map without clashing with the registers already there, the name
// no register has yet, and which registers a map ties into one write group. Pure functions over a
// map's registers; the callers insert and write.
#pragma once

#include <mb_core/map.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mb_ui::views {

// The first address at or above `preferred` where `width` addresses of `table` are free, else the
// lowest place that fits anywhere; none when the table has no room.
std::optional<std::uint16_t> next_free_address(std::span<const mb_core::Register> registers, mb_core::RegisterKind table,
                                               std::uint32_t preferred, std::uint32_t width);

// `wanted` when no register has that name (byte for byte), else the first of wanted_2, wanted_3, …
// that none has.
std::string unique_register_name(std::span<const mb_core::Register> registers, std::string_view wanted);

}  // namespace mb_ui::views

namespace mb_ui::views::device::block {

struct WriteGroup {
    std::string name;
    std::vector<std::reference_wrapper<const mb_core::Register>> members;  // by address, map order among equals
};

// The group of the first writable register that has one, with every register of the same group
// text from that one on (case matters; their writable flags are not looked at); none without one.
std::optional<WriteGroup> group_registers(std::span<const mb_core::Register> registers);

}  // namespace mb_ui::views::device::block
