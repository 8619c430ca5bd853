// The small types the engine's commands carry besides NodeIds and values: the bench simulator's
// control and faults (the simulator's own), the event filter, the history cursor and the monitored-item requests.
#pragma once

#include <opc_engine/ids.hpp>
#include <opc_engine/sim/control.hpp>

#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace opc_engine::engine {

// The bench simulator's faults and control are the simulator's own records.
using sim::Fault;
using sim::fault_bits_mask;
using sim::fault_identifier;
using sim::fault_name;
using sim::ServerStatus;
using sim::SimControl;

enum class EventField : std::uint8_t {
    EventId,
    EventType,
    SourceNode,
    SourceName,
    Time,
    ReceiveTime,
    Message,
    Severity,
    ConditionId,
    ConditionName,
    Retain,
    EnabledState,
    ActiveState,
    AckedState,
    ConfirmedState,
    Comment,
    ClientUserId,
    InputNode,
    HighLimit,
};
std::string_view event_field_name(EventField field);

struct EventFilter {
    std::vector<EventField> fields;
    std::vector<opc_core::NodeId> of_types;
};

enum class Aggregate : std::uint8_t { Average, Minimum, Maximum, Interpolative, Count, TimeAverage };
std::string_view aggregate_name(Aggregate aggregate);

struct RawDetails {
    opc_core::DateTime start;
    opc_core::DateTime end;
    std::uint32_t max_values = 0;
    bool return_bounds = false;
};
struct ProcessedDetails {
    opc_core::DateTime start;
    opc_core::DateTime end;
    double interval_ms = 0;
    Aggregate aggregate = Aggregate::Average;
};
// The raw or processed request a history read continues.
using HistoryDetails = std::variant<RawDetails, ProcessedDetails>;

struct HistoryCursor {
    opc_core::NodeId node;
    HistoryDetails details;
    opc_core::ByteString continuation_point;
};

struct ItemRequest {
    ItemHandle handle;
    opc_core::NodeId node;
    std::optional<std::string> display_name;
    double sampling_ms = 0;
    std::uint32_t queue_size = 0;
};

// A change of one monitored item; an absent part stays as it is.
struct ItemChange {
    ItemHandle handle;
    std::optional<double> sampling_ms;
    std::optional<std::uint32_t> queue_size;
};

}  // namespace opc_engine::engine
