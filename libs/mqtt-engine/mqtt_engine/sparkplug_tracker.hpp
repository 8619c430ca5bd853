// The Sparkplug B picture of one connection: edge nodes with their devices and birth metrics, primary
// host applications, sequence gaps and deaths (Sparkplug 3.0 §6.4, §7). Sparkplug messages only make
// sense against what came before them: a data message names metrics by aliases that only a birth
// explains, a death ends only the birth whose bdSeq it carries, and every node numbers its messages
// 0 to 255. `observe` feeds one received message at a time and says what it meant.
//
// The tracker has no lock of its own: a session calls `observe` under the engine's shared-state lock,
// under which the views read it too; a recording's tracker belongs to that recording alone.
#pragma once

#include <mqtt_core/sparkplug/payload.hpp>
#include <mqtt_core/sparkplug/topic.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace mqtt_engine {

// Wall-clock milliseconds since 1970-01-01 UTC, as the session's packet log stamps received packets.
using Time = std::uint64_t;

namespace sp = mqtt_core::sparkplug;

// Appends, dropping the oldest item first when the list already holds `max`.
template <class T>
void push_bounded(std::deque<T>& list, T item, std::size_t max) {
    if (max == 0) return;
    while (list.size() >= max) list.pop_front();
    list.push_back(std::move(item));
}

inline constexpr std::size_t max_seq_gaps = 64;
inline constexpr std::size_t max_ignored_deaths = 32;
inline constexpr std::size_t max_history = 180;

struct MetricSample {
    std::optional<std::uint64_t> timestamp;  // the metric's own, else the payload's; absent from 2^63 on
    std::optional<sp::TypedValue> value;
    std::optional<sp::MetricValue> raw;  // the value as it travelled
    Time received_at = 0;
    friend bool operator==(const MetricSample&, const MetricSample&) = default;
};

// One metric known from a birth.
struct MetricState {
    std::optional<std::uint64_t> alias;
    MetricSample birth_sample;
    MetricSample current;  // the last received; the birth's until a data message updates it
    std::string name;
    std::deque<std::pair<Time, double>> history;  // numeric values, at most `max_history`
    std::optional<sp::DataType> datatype;         // from the birth, 0 to 34
    bool had_value = false;  // a value or the null flag arrived for it, in its birth or since

    // None for a metric without a name.
    static std::optional<MetricState> from_birth(const sp::Metric& metric, std::optional<std::uint64_t> payload_timestamp,
                                                 Time time);
};

struct DeviceState {
    std::optional<Time> birth;
    std::optional<Time> death;         // its DDEATH or its node's death
    std::optional<Time> last_message;  // the last DBIRTH or DDATA
    std::string device_id;
    std::vector<MetricState> metrics;  // from the DBIRTH, in birth order
    bool born = false;
};

struct SeqGap {
    std::string text;  // the message's type and id: "NDATA e1"
    Time time = 0;
    std::uint8_t expected = 0;
    std::uint8_t got = 0;
    std::uint8_t lost = 0;  // got minus expected, modulo 256
    friend bool operator==(const SeqGap&, const SeqGap&) = default;
};

struct EdgeNodeState {
    std::optional<std::uint64_t> bd_seq;  // of the current birth
    std::optional<Time> birth;
    std::optional<Time> death;         // of the last accepted NDEATH
    std::optional<Time> last_message;  // any message under the node's topics whose payload decoded
    std::string group_id;
    std::string edge_node_id;
    std::deque<SeqGap> seq_gaps;  // the last `max_seq_gaps`
    std::vector<MetricState> metrics;
    std::deque<std::string> ignored_deaths;  // the last `max_ignored_deaths`
    std::optional<std::string> problem;      // the first since the last NBIRTH
    std::map<std::string, DeviceState> devices;
    std::uint64_t messages = 0;
    std::optional<std::uint8_t> last_seq;
    std::optional<std::uint8_t> next_seq;  // absent after a birth resets it and after a death
    bool born = false;                     // between an NBIRTH and an accepted NDEATH
    bool rebirth_asked = false;            // data came without a birth; cleared by the next NBIRTH
};

struct HostState {
    std::uint64_t timestamp = 0;  // from the STATE payload
    Time seen_at = 0;
    bool online = false;
};

struct SparkplugObservation {
    std::optional<std::uint64_t> seq;  // the payload's; absent for STATE and payloads that did not decode
    std::string summary;
    std::optional<SeqGap> gap;
    bool problem = false;  // the message deserves attention
    // Data came from a node or device this tracker has no birth for, and its node has not been asked
    // to rebirth since its last NBIRTH: a host application asks it now (Sparkplug 3.0 §7.4).
    bool wants_rebirth = false;
    std::optional<mqtt_core::sparkplug::MessageType> kind;  // none for a host's STATE
};

struct SparkplugTracker {
    std::map<std::pair<std::string, std::string>, EdgeNodeState> nodes;  // by (group id, edge node id)
    std::map<std::string, HostState> hosts;                               // by host id
    std::uint64_t bad_payloads = 0;

    // Never fails: every problem is reported in the observation and kept in the tracker.
    SparkplugObservation observe(const sp::SparkplugTopic& topic, std::span<const std::uint8_t> payload, Time time);
};

// Checks a message's seq against the one the node expects next (device messages share their node's
// numbering) and records it; the gap when one was lost.
std::optional<SeqGap> track_seq(EdgeNodeState& node, std::optional<std::uint64_t> seq, std::string text, Time time);

// Updates the birth metrics a data message names; returns the texts naming those it does not know.
std::vector<std::string> apply_data_metrics(std::vector<MetricState>& metrics, const sp::Payload& payload, Time time);

}  // namespace mqtt_engine
