// The upper half of an edge node's or device's detail as a pure model: the dead notice, the fact
// rows (state, birth, bdSeq and seq, or a device's lag), the metrics table that sets the birth
// certificate beside the latest value of each metric, and the sections of the Template and DataSet
// metrics. The drawing in node_detail only lays these texts out.
#pragma once

#include <mqtt_ui/views/value_texts.hpp>

#include <mqtt_engine/conn_state.hpp>
#include <mqtt_engine/sparkplug_tracker.hpp>

#include <mqtt_core/sparkplug/payload.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mqtt_ui::sparkplug {

// The selected sender: an edge node, or one of its devices.
struct Sender {
    const mqtt_engine::EdgeNodeState& node;
    const mqtt_engine::DeviceState* device = nullptr;
};

// Online while the node is born and, for a device, the device too.
bool sender_online(const Sender& s);
// The birth metrics of the selection: the device's, else the node's.
std::span<const mqtt_engine::MetricState> sender_metrics(const Sender& s);

// The Sparkplug B name of a datatype code 0 to 34, "?" for none or any other code.
std::string type_name(std::optional<mqtt_core::sparkplug::DataType> code);

// What follows the bold "DDEATH" of a dead device: " at {death}. The values below are what the edge
// node last published {age} ago; ..." None unless the selection is a device that is not alive.
std::optional<std::string> dead_notice(const Sender& s, std::int64_t now_ms);

// One caption/value row: the value in the strong colour, then `tail` muted. A row with `online`
// set is the State row and draws the state text instead.
struct FactRow {
    std::string caption;
    std::string value;
    std::string tail;
    std::optional<bool> online;
    friend bool operator==(const FactRow&, const FactRow&) = default;
};

// State, Birth, then bdSeq and seq for a node, or Lag for a device when its latest DATA tells it.
// `birth_packet` is the latest logged NBIRTH (DBIRTH for a device); `session` holds the DATA topic.
std::vector<FactRow> fact_rows(const Sender& s, const mqtt_engine::PacketRecord* birth_packet, const mqtt_engine::ConnState* session,
                               std::string_view data_topic);

// One row of the metrics table: what the birth declared and the latest value.
struct MetricTableRow {
    std::string metric;
    std::string alias;     // decimal, or "—"
    std::string datatype;  // "Float", "?"
    views::ValueText birth;
    views::ValueText latest;
    friend bool operator==(const MetricTableRow&, const MetricTableRow&) = default;
};

std::vector<MetricTableRow> metric_table_rows(std::span<const mqtt_engine::MetricState> metrics);

// The latest values are stale (drawn in the warning colour) while the node or the device is dead.
bool sender_stale(const Sender& s);

// A parameter or member of a Template: name (or "no name"), type name, value.
struct TemplateRow {
    std::string name;
    std::string type;
    views::ValueText value;
    friend bool operator==(const TemplateRow&, const TemplateRow&) = default;
};

struct TemplateSection {
    std::string title;  // the metric's name
    std::string kind;   // "Template definition v2 · 3 metrics"
    std::optional<std::string> version;
    std::optional<std::string> definition;  // the template it is an instance of
    std::vector<TemplateRow> parameters;
    std::vector<TemplateRow> members;
    friend bool operator==(const TemplateSection&, const TemplateSection&) = default;
};

inline constexpr std::size_t dataset_rows_shown = 50;
// Columns a DataSet only declares (no name, type or cell of its own) drawn past the ones it fills; the
// declared count comes from the peer and can be anything up to 2^64 - 1.
inline constexpr std::size_t dataset_declared_columns_shown = 8;

struct DataSetSection {
    std::string title;    // the metric's name
    std::string summary;  // "DataSet 3 columns × 1 row"
    std::vector<std::string> headers;  // one per column drawn; none when the DataSet has no columns
    std::vector<std::vector<views::ValueText>> rows;  // the first `dataset_rows_shown`, one cell per header
    std::optional<std::string> more;           // "1,184 more rows"
    std::optional<std::string> more_columns;   // "92 more columns": declared ones past those drawn
    friend bool operator==(const DataSetSection&, const DataSetSection&) = default;
};

using ValueSection = std::variant<TemplateSection, DataSetSection>;

// One section for each metric whose latest value is a Template or a DataSet, in birth order.
std::vector<ValueSection> value_sections(std::span<const mqtt_engine::MetricState> metrics);

TemplateSection template_section(std::string title, const mqtt_core::sparkplug::Template& t);
DataSetSection dataset_section(std::string title, const mqtt_core::sparkplug::DataSet& d);

}  // namespace mqtt_ui::sparkplug
