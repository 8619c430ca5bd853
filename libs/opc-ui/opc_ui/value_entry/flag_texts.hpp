// The names of the set bits of a flag byte, such as a node's AccessLevel or EventNotifier.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace opc_ui::value_entry {

struct FlagName {
    std::uint8_t bit = 0;  // 0 to 7
    std::string_view name;
};

// The AccessLevel bits (OPC 10000-3, AccessLevelType) in display order; bit 7 has no name.
inline constexpr FlagName access_level_flags[] = {
    {0, "CurrentRead"},    {1, "CurrentWrite"}, {2, "HistoryRead"},    {3, "HistoryWrite"},
    {4, "SemanticChange"}, {5, "StatusWrite"},  {6, "TimestampWrite"},
};

// The EventNotifier bits (OPC 10000-3, EventNotifierType) in display order.
inline constexpr FlagName event_notifier_flags[] = {
    {0, "SubscribeToEvents"},
    {2, "HistoryRead"},
    {3, "HistoryWrite"},
};

// The names of the table's entries whose bit is set in `flags` (bit numbers taken modulo 8), in
// table order, joined by ", "; "none" when no entry's bit is set.
std::string bit_names(std::uint8_t flags, std::span<const FlagName> table);

// `bit_names` over the AccessLevel table.
std::string access_level_names(std::uint8_t access_level);

}  // namespace opc_ui::value_entry
