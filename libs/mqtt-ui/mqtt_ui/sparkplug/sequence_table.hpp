// The lower half of an edge node's or device's detail: the notes that explain its state in words
// (a data message's aliases only a birth names, the gateway check's findings on its DATA topic, a
// rebirth that is due), the table of its node's recent seq-carrying messages with the gaps and the
// wrap from 255 to 0 marked, and its newest recorded gaps. Each piece is a pure model first; the
// drawing only lays those texts out.
#pragma once

#include <mqtt_ui/proto/gateway.hpp>
#include <mqtt_ui/views/compact_table.hpp>

#include <mqtt_engine/conn_state.hpp>
#include <mqtt_engine/sparkplug_tracker.hpp>

#include <tessel_ui/ui.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::sparkplug {

inline constexpr std::size_t sequence_rows_max = 12;
inline constexpr std::size_t gap_lines_max = 4;

// The Sparkplug seq of a logged PUBLISH; none when the bytes do not decode, are not a PUBLISH, the
// payload is not Sparkplug B or carries no seq.
std::optional<std::uint64_t> packet_seq(const mqtt_engine::PacketRecord& record);

// Newest first, at most `limit`: the births, data and device deaths the edge node (group, node) and
// its devices sent. Deaths of the node and commands carry no seq of the node's counter.
std::vector<const mqtt_engine::PacketRecord*> recent_node_packets(const std::deque<mqtt_engine::PacketRecord>& log,
                                                                  std::string_view group, std::string_view edge_node,
                                                                  std::size_t limit);

// The newest NBIRTH of the node, or DBIRTH of `device` when one is given.
const mqtt_engine::PacketRecord* latest_birth_packet(const std::deque<mqtt_engine::PacketRecord>& log, std::string_view group,
                                                     std::string_view edge_node, std::optional<std::string_view> device);

struct SeqRow {
    enum class Mark : std::uint8_t { None, Gap, Wrap };
    std::string seq;      // decimal, or "—"
    std::string message;  // "NDATA"; empty for a type without a name
    std::string sender;   // the levels after the fourth (the device), else the edge node id
    std::string time;     // arrival, "%H:%M:%S.mmm"
    std::string mark_text;
    Mark mark = Mark::None;
    std::uint64_t packet = 0;  // the record's number in the packet log
    friend bool operator==(const SeqRow&, const SeqRow&) = default;
};

// One row per record, newest first as given.
std::vector<SeqRow> sequence_rows(std::span<const mqtt_engine::PacketRecord* const> newest_first, std::string_view edge_node);

struct GapLine {
    std::string time;      // "%H:%M:%S"
    std::string counts;    // "   seq 12 expected, 15 arrived · "
    std::string lost;      // "3 lost"
    std::string found_by;  // " · found by NDATA e1"
    friend bool operator==(const GapLine&, const GapLine&) = default;
};

// The newest `gap_lines_max` gaps, newest first.
std::vector<GapLine> gap_lines(const std::deque<mqtt_engine::SeqGap>& gaps);

// The first birth metric a data message would name by alias alone: aliased, of a numeric type, not
// the bdSeq nor the alarm code every node carries.
const mqtt_engine::MetricState* aliased_metric(std::span<const mqtt_engine::MetricState> birth);

struct NodeNotes {
    const mqtt_engine::EdgeNodeState& node;
    const mqtt_engine::DeviceState* device = nullptr;  // a device selection
    const mqtt_engine::PacketRecord* birth_packet = nullptr;
    std::string_view data_topic;
    std::span<const proto::GatewayFinding> findings;
    const mqtt_engine::ConnState* session = nullptr;
    std::int64_t now_ms = 0;
};

// Notes, the "Sequence" section and, when the node recorded any, the "Gaps" section. Returns the
// packet-log number of the message clicked in the table.
std::optional<std::uint64_t> notes_and_sequence(tessel_ui::Ui& ui, const NodeNotes& in);

}  // namespace mqtt_ui::sparkplug
