// The small types the engine's commands carry besides NodeIds and values: the bench simulator's
// control and faults, the event filter, the history cursor and the monitored-item requests.
#pragma once

#include <opc_engine/ids.hpp>

#include <opc_core/node_id.hpp>
#include <opc_core/value.hpp>

#include <hvx_core/channel.hpp>
#include <hvx_core/watch.hpp>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace opc_engine::engine {

// One fault of the bench simulator; the value is its bit in the fault set.
enum class Fault : std::uint8_t {
    SensorFailure = 0,
    FrozenTimestamps = 1,
    ReviseSampling = 2,
    LosePublishResponse = 3,
    ShortTokenLifetime = 4,
    ExpiredCertificate = 5,
    RejectClientCertificates = 6,
};
inline constexpr std::uint16_t fault_bits_mask = 0x7F;

// The name a debug text shows ("ExpiredCertificate") and the identifier messages use
// ("expired-certificate").
std::string_view fault_name(Fault fault);
std::string_view fault_identifier(Fault fault);

// The faults switched on, bit i for the fault with value i; shared with the simulator, which reads
// the same live word.
struct FaultSet {
    std::atomic<std::uint16_t> bits{0};
    std::uint16_t load() const { return bits.load(); }
};

// What the simulator reports of itself through its status watch.
struct SimStatusValue {
    std::optional<std::string> error;  // set when a start or restart failed
    std::uint64_t changes = 0;         // raised on every update, by the engine too when it switches a fault
    std::uint64_t reached = 0;         // the highest request the simulator has handled
    std::uint32_t restarts = 0;
    bool started = false;              // the server has started for its first client
};

// The bench simulator's control, shared (std::shared_ptr) between the simulator and the engine.
struct SimControl {
    std::string url;
    FaultSet faults;
    std::atomic<std::int64_t> freeze_ms{0};  // when source timestamps freeze, ms since the Unix epoch
    std::atomic<std::uint64_t> requests{0};  // one per effective fault switch
    hvx_core::Sender<std::uint64_t> request_tx;  // the new request number after a switch
    hvx_core::WatchReceiver<SimStatusValue> status;
};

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
