// What the metadata round makes of the values a server answers for an item: its description and
// writability from the item's attributes, its units and range from the item's property nodes.
#pragma once

#include <opc_ui/live/live_link.hpp>

#include <opc_engine/engine/service_results.hpp>

#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace opc_ui::live {

inline constexpr std::uint8_t attribute_description = 5;
inline constexpr std::uint8_t attribute_value = 13;
inline constexpr std::uint8_t attribute_data_type = 14;
inline constexpr std::uint8_t attribute_value_rank = 15;
inline constexpr std::uint8_t attribute_access_level = 17;
inline constexpr std::uint8_t attribute_user_access_level = 18;

// The distinct item nodes of the definitions, in definition and item order, the first kept.
std::vector<opc_core::NodeId> definition_item_nodes(const std::vector<SubscriptionDefinition>& definitions);

// The display name held in an EUInformation (a single ExtensionObject with a binary body), or
// none: another value, a body too short for the fields, or no text.
std::optional<std::string> decode_eu_information(const opc_core::Value& value);

// (low, high) of a Range (a single ExtensionObject whose binary body has at least 16 bytes);
// none when a bound is not finite or the value is anything else.
std::optional<std::pair<double, double>> decode_range(const opc_core::Value& value);

// Enters one answered value into `item_meta`: a Description or UserAccessLevel of an item, or the
// Value of one of its property nodes (`property_owners`). Values without a value, property nodes
// not known and other attributes change nothing.
void apply_meta_value(LiveEntry& entry, const opc_engine::engine::shared::ReadValue& read);

// A definition was appended: a finished round starts again, a running one starts over when done.
void definition_appended(LiveEntry& entry);

}  // namespace opc_ui::live
