// The filters a monitored item carries (OPC 10000-4 §7.22): an EventFilter with its select
// clauses and a where clause that accepts events of given types, and a DataChangeFilter with
// its trigger and deadband. Each comes out as the ExtensionObject MonitoringParameters.filter
// holds; the server's verdict on an event filter comes back as an EventFilterResult.
#pragma once

#include <ua/wire/services.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ua::client {

inline constexpr std::uint32_t attribute_node_id = 1;
inline constexpr std::uint32_t attribute_value = 13;
inline constexpr std::uint32_t attribute_event_notifier = 12;

// A select clause: the field at `path` (browse names of namespace 0) of events of the type
// `type_definition` (a namespace-0 numeric id), its Value attribute unless told otherwise.
wire::SimpleAttributeOperand select_field(std::uint32_t type_definition, std::initializer_list<std::string_view> path,
                                          std::uint32_t attribute = attribute_value);
// The condition's own NodeId: ConditionType, the empty path, the NodeId attribute.
wire::SimpleAttributeOperand condition_id_field();

// Appends to `elements` the where clause that accepts events of any of `types` (with their
// subtypes): nothing for no type, OfType(T) for one, and for more an Or whose first operand is
// the OfType of the first type and whose second is the same construction for the rest, so
// A, B, C give Or(1, 2), OfType(A), Or(3, 4), OfType(B), OfType(C) after what was there.
void append_of_types(std::vector<wire::ContentFilterElement>& elements, std::span<const opc_core::NodeId> types);

wire::EventFilter make_event_filter(std::vector<wire::SimpleAttributeOperand> select,
                                    std::span<const opc_core::NodeId> of_types = {});
opc_core::ExtensionObject event_filter_object(const wire::EventFilter& filter);

using DataChangeTrigger = wire::DataChangeTrigger;
using DeadbandType = wire::DeadbandType;
// A DataChangeFilter as MonitoringParameters.filter carries it.
opc_core::ExtensionObject data_change_filter(DataChangeTrigger trigger, DeadbandType deadband = DeadbandType::None,
                                             double deadband_value = 0);

// The EventFilterResult a create or modify result carries in its filter result; none when it
// holds something else or nothing.
std::optional<wire::EventFilterResult> event_filter_result(const opc_core::ExtensionObject& filter_result);

}  // namespace ua::client
