// Events as the server raises them and the event filters of monitored items: which fields each
// event type declares, the check of a filter when an item is created (one status per select
// clause, one per where-clause element) and, for every event, the where clause's verdict and the
// selected fields.
#pragma once

#include <ua/server/address_space.hpp>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ua::server {

namespace id {
inline constexpr std::uint32_t BaseEventType = 2041, ConditionType = 2782, Server = 2253, HasEventSource = 36,
                               HasNotifier = 48, EventQueueOverflowEventType = 3035, RefreshStartEventType = 2787,
                               RefreshEndEventType = 2788;
}  // namespace id

// One event: its type, its source, for a condition the condition's id, and its fields by browse
// path, the names joined with "/" ("Message", "ActiveState/Id"; a name outside namespace 0 is
// written "ns:Name"). A field the event does not carry is selected as null.
struct Event {
    NodeId event_type;
    NodeId source_node;
    NodeId condition_id;  // null for an event that is not a condition's
    std::map<std::string, opc_core::Value> fields;
};

// The browse path of a select clause as an event's field key.
std::string field_path(const std::vector<opc_core::QualifiedName>& browse_path);

// The fields each event type declares; a type also has those of its supertypes, and
// BaseEventType, as a select clause names it, every event type's. It starts with the standard
// event, condition and alarm types (the paths of their declarations in namespace 0); a node
// manager adds its own types' fields.
class EventFieldCatalog {
public:
    EventFieldCatalog();
    void add(const NodeId& type, const std::vector<std::string>& paths);
    bool declares(const AddressSpace& space, const NodeId& type, const std::string& path) const;

private:
    std::map<NodeId, std::set<std::string>> fields_;
};

// An event filter as checked when its item was created. A bad select clause selects null; a
// filter whose where clause is bad is refused with its item.
struct CheckedEventFilter {
    wire::EventFilter filter;
    wire::EventFilterResult result;
    std::uint32_t status = 0;  // of the whole filter: Good, or why the item is refused
};

CheckedEventFilter check_event_filter(const AddressSpace& space, const EventFieldCatalog& catalog,
                                      wire::EventFilter filter);

// Whether the event passes the where clause (an empty one passes everything).
bool event_passes(const AddressSpace& space, const CheckedEventFilter& filter, const Event& event);
// The selected fields, one per select clause.
std::vector<opc_core::Value> select_fields(const AddressSpace& space, const CheckedEventFilter& filter,
                                           const Event& event);

}  // namespace ua::server
