/*
 * Drives a connection's entry through its setup states, one per call of setup_step. After the
 * subscriptions are created, the Objects tree is browsed until the item nodes are cached, then the
 * items' own children are browsed, and two reads fetch the metadata. Steps never block: they leave
 * request ids in the entry and look for the outcome in the engine's state on a later call. A redo
 * returns to LocateItems, not Start, so it repeats the metadata round without creating the
 * subscriptions again.
 */
#include <opc_ui/subscriptions/frame_step.hpp>

#include <opc_ui/action/node_requests.hpp>
#include <opc_ui/address_space/node_index.hpp>
#include <opc_ui/live/item_meta.hpp>
#include <opc_ui/nodes/node_meta.hpp>

#include <opc_engine/engine/command.hpp>

#include <string>
#include <utility>

namespace opc_ui::subscriptions {

namespace {

namespace engine = opc_engine::engine;
namespace shared = opc_engine::engine::shared;
using opc_core::NodeId;
using live::LiveEntry;
using live::SetupState;
using action::browse_once;

const NodeId server_object{0, std::uint32_t{2253}};

NodeId bench_node(const char* path) { return NodeId{2, std::string(path)}; }

// The default sampling of -1 asks for the subscription's own publishing interval.
live::DefinitionItem bench_item(const char* path, const char* name, double sampling_ms = -1, std::uint32_t queue = 2) {
    return {name, bench_node(path), sampling_ms, queue};
}

// Fields are added in enumerator order from 0, so a field's position in the filter equals its enum
// value. An enumerator placed after HighLimit would not be selected. The two refresh types mark
// the beginning and end of a condition refresh.
engine::EventFilter alarm_filter() {
    engine::EventFilter filter;
    for (std::uint8_t f = 0; f <= static_cast<std::uint8_t>(engine::EventField::HighLimit); ++f)
        filter.fields.push_back(static_cast<engine::EventField>(f));
    // AlarmConditionType, RefreshStartEventType, RefreshEndEventType
    filter.of_types = {NodeId{0, std::uint32_t{2915}}, NodeId{0, std::uint32_t{2787}}, NodeId{0, std::uint32_t{2788}}};
    return filter;
}

const shared::NodeInfo* cached(const shared::ConnRecord& record, const NodeId& node) {
    const auto found = record.node_info.nodes.find(node);
    return found == record.node_info.nodes.end() ? nullptr : &found->second;
}

// Leaves the state at Start until the session is connected, so the call is simply repeated. Each
// definition item gets a handle of its own, even where two subscriptions monitor the same node.
bool start(LiveEntry& entry, const engine::EngineHandle& engine, const shared::ConnRecord& record) {
    if (record.state != shared::ConnState::Connected) return false;
    for (const auto& definition : entry.definitions) {
        std::vector<engine::ItemRequest> items;
        for (const auto& item : definition.items)
            items.push_back({engine.next_item_handle(), item.node, item.name, item.sampling_ms, item.queue_size});
        const opc_engine::SubId sub = engine.create_subscription(entry.conn, std::move(items), definition.publishing_ms);
        entry.subscriptions.push_back({definition.name, -1, sub});
    }
    // The id is drawn before sending because the entry has to keep it.
    const opc_engine::SubId events = engine.next_sub_id();
    engine.send(engine::CreateEventSubscription{entry.conn, events, server_object, event_publishing_ms, alarm_filter()});
    entry.event_subscription = events;
    entry.setup = SetupState::LocateItems;
    return true;
}

// The next level of object nodes below those browsed so far, within the browse limit.
void descend(LiveEntry& entry, const engine::EngineHandle& engine, const shared::ConnRecord& record) {
    if (entry.browse_in_flight.empty()) return browse_once(entry, engine, address_space::objects_folder());
    // The set holds finished browses as well as outstanding ones, so it serves as the list of
    // visited nodes and its size counts against the limit.
    const std::size_t browsed = entry.browse_in_flight.size();
    if (browsed >= locate_browse_limit) return;
    std::vector<NodeId> candidates;
    for (const NodeId& parent : entry.browse_in_flight) {
        const shared::NodeInfo* info = cached(record, parent);
        // A parent whose children have not arrived yet is passed over and gets its turn on a later
        // call.
        if (!info || !info->children_loaded) continue;
        for (const NodeId& child : info->children) {
            const shared::NodeInfo* node = cached(record, child);
            // Only objects are descended into, and leaving out namespace 0 keeps the search from
            // spending its limit on the standard nodes, such as the Server object.
            if (!node || node->node_class != nodes::EngineClass::Object || child.namespace_index == 0) continue;
            if (entry.browse_in_flight.contains(child) || entry.skip_nodes.contains(child)) continue;
            candidates.push_back(child);
        }
    }
    // The early return above keeps this subtraction from wrapping. With 60 nodes browsed, only the
    // first 4 candidates are kept.
    if (candidates.size() > locate_browse_limit - browsed) candidates.resize(locate_browse_limit - browsed);
    for (const NodeId& node : candidates) browse_once(entry, engine, node);
}

bool locate_items(LiveEntry& entry, const engine::EngineHandle& engine, const shared::ConnRecord& record) {
    const auto items = live::definition_item_nodes(entry.definitions);
    // One missing item is enough to go a level deeper, as the descent is not aimed at a particular
    // item.
    for (const NodeId& item : items)
        if (!cached(record, item)) {
            descend(entry, engine, record);
            break;
        }
    // Nothing outstanding at this point means that all items are cached or that the descent found
    // nothing more to browse. Items still missing therefore do not hold up the setup; browse_items
    // passes over them.
    if (!entry.browse_requests.empty()) return false;
    entry.setup = SetupState::BrowseItems;
    // Cached item rows are compared against this version, so raising it has them rebuilt.
    ++entry.metadata_version;
    return true;
}

void browse_items(LiveEntry& entry, const engine::EngineHandle& engine, const shared::ConnRecord& record) {
    const auto items = live::definition_item_nodes(entry.definitions);
    for (const NodeId& item : items)
        if (cached(record, item) && !entry.skip_nodes.contains(item)) browse_once(entry, engine, item);
    if (!entry.browse_requests.empty()) return;

    std::vector<NodeId> found;
    std::vector<NodeId> properties;
    for (const NodeId& item : items) {
        const shared::NodeInfo* info = cached(record, item);
        if (!info) continue;
        found.push_back(item);
        for (const NodeId& child : info->children) {
            const shared::NodeInfo* node = cached(record, child);
            // The conditional yields a temporary optional, which the const reference keeps alive
            // to the end of the loop body.
            const auto& name = node ? node->browse_name.name : std::nullopt;
            if (!name || (*name != "EURange" && *name != "EngineeringUnits")) continue;
            const auto property = *name == "EURange" ? live::MetaProperty::EURange : live::MetaProperty::EngineeringUnits;
            // Remembers which item a property node belongs to, since the read below asks for the
            // property's node and not the item's. Assigning over an old entry suits a repeated
            // round.
            entry.property_owners.insert_or_assign(child, std::pair{item, property});
            properties.push_back(child);
        }
    }
    // With nothing to read, no request is sent and the id stays empty, which read_metadata treats
    // as already answered.
    if (!found.empty())
        entry.attribute_read = engine.read(entry.conn, std::move(found),
                                           {live::attribute_description, live::attribute_user_access_level});
    if (!properties.empty()) entry.property_read = engine.read(entry.conn, std::move(properties), {live::attribute_value});
    entry.setup = SetupState::ReadMetadata;
}

bool read_metadata(LiveEntry& entry, const shared::State& state, std::vector<opc_engine::RequestId>& answered) {
    // Both answers must be there before either id is cleared, and this also guarantees that the
    // lookup with at() below finds its entry.
    for (const auto& read : {entry.attribute_read, entry.property_read})
        if (read && !state.results.contains(*read)) return false;
    const auto reads = {std::exchange(entry.attribute_read, std::nullopt), std::exchange(entry.property_read, std::nullopt)};
    for (const auto& read : reads) {
        if (!read) continue;
        // The id is handed over even when the read failed; only its values are then left out.
        answered.push_back(*read);
        const auto* values = std::get_if<shared::Values>(&state.results.at(*read).outcome);
        if (!values) continue;
        for (const auto& value : values->values) live::apply_meta_value(entry, value);
    }
    // The redo flag is cleared as it is read, so one request for a redo leads to one more round.
    entry.setup = std::exchange(entry.setup_redo, false) ? SetupState::LocateItems : SetupState::Done;
    ++entry.metadata_version;
    return true;
}

}  // namespace

// In "Fast trend", MotorCurrent is sampled every 50 ms and published every 100 ms, about two
// samples per cycle, so its queue of 4 has room for a late publish.
std::vector<live::SubscriptionDefinition> bench_definitions() {
    return {
        {"Intake overview",
         {bench_item("Intake.P101.Speed", "Speed"), bench_item("Intake.P101.MotorCurrent", "MotorCurrent"),
          bench_item("Intake.P101.Running", "Running"), bench_item("Intake.P101.FaultCode", "FaultCode"),
          bench_item("Intake.P101.SpeedSetpoint", "SpeedSetpoint"),
          bench_item("Filtration.F201.DifferentialPressure", "DifferentialPressure"),
          bench_item("Filtration.F201.Turbidity", "Turbidity"), bench_item("Filtration.F202.Turbidity", "Turbidity"),
          bench_item("Dosing.ChlorineResidual", "ChlorineResidual"), bench_item("Dosing.DosingSetpoint", "DosingSetpoint"),
          bench_item("Storage.T301.Level", "Level"), bench_item("Devices.RTU7.OutletFlow", "OutletFlow")},
         500},
        {"Fast trend",
         {bench_item("Intake.P101.MotorCurrent", "MotorCurrent", 50, 4), bench_item("Intake.P101.Speed", "Speed"),
          bench_item("Storage.T301.Level", "Level")},
         100},
    };
}

// BrowseItems reports false because it only sends requests; the metadata it asks for changes the
// views once read_metadata has applied it.
bool setup_step(LiveEntry& entry, const engine::EngineHandle& engine, const shared::ConnRecord& record,
                const shared::State& state, std::vector<opc_engine::RequestId>& answered) {
    switch (entry.setup) {
    case SetupState::Start: return start(entry, engine, record);
    case SetupState::LocateItems: return locate_items(entry, engine, record);
    case SetupState::BrowseItems: browse_items(entry, engine, record); return false;
    case SetupState::ReadMetadata: return read_metadata(entry, state, answered);
    case SetupState::Done: return false;
    }
    return false;
}

}  // namespace opc_ui::subscriptions
