// The rows of the Sparkplug tab's grid: primary hosts, edge nodes and their devices, each as nine
// cell texts with their face and colour role, and the grid that paints them. The texts are a pure
// model so that what a row says can be checked without drawing it.
#pragma once

#include <mqtt_engine/sparkplug_tracker.hpp>
#include <mqtt_engine/topic_table.hpp>

#include <tessel_ui/ui.hpp>
#include <tessel_ui/widgets/grid_types.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mqtt_ui::sparkplug {

struct Row {
    enum class Kind : std::uint8_t { Host, Node, Device };
    Kind kind = Kind::Node;
    std::string_view name;  // what the selection names it by
    const mqtt_engine::HostState* host = nullptr;
    const mqtt_engine::EdgeNodeState* node = nullptr;  // a device's owning node too
    const mqtt_engine::DeviceState* device = nullptr;
};

// What an edge node or one of its devices is selected by: "group/node", "group/node/device".
// Sparkplug ids hold no "/", so a key names one node even where two groups have a node of one name.
std::string node_key(const mqtt_engine::EdgeNodeState& node);
std::string device_key(const mqtt_engine::EdgeNodeState& node, std::string_view device_id);

// The arrivals of the last minute on the topic `prefix` names and on the topics below it. A name that
// merely begins with the prefix is another topic: node "P1" does not count node "P10"'s NDATA.
std::uint64_t messages_per_minute(const mqtt_engine::TopicTable& topics, std::string_view prefix, std::int64_t now_ms);

enum class Role : std::uint8_t { Strong, Secondary, Muted, Success, Warning };
enum class Face : std::uint8_t { MonoMedium, Mono, Prop };

struct RowCell {
    std::string text;
    Face face = Face::Mono;
    Role role = Role::Strong;
    std::string_view glyph;        // the status column's, else empty
    Role glyph_role = Role::Muted;
    bool gap_mark = false;         // the seq column of a node with recorded gaps
    friend bool operator==(const RowCell&, const RowCell&) = default;
};

inline constexpr std::size_t grid_columns = 9;

// Status, name, role, bdSeq, seq, birth, last message, metrics, msg/min.
std::array<RowCell, grid_columns> row_cells(const Row& row, const mqtt_engine::TopicTable& topics, std::int64_t now_ms);

std::span<const tessel_ui::widgets::GridColumn> grid_column_set();

// The grid body over `rows`: only rows and cells in view are painted.
tessel_ui::widgets::GridOutput grid_rows(tessel_ui::Ui& ui, tessel_ui::Id grid_id, std::span<const Row> rows,
                                         const mqtt_engine::TopicTable& topics, std::int64_t now_ms,
                                         std::optional<std::size_t> selected, std::optional<std::size_t> reveal);

}  // namespace mqtt_ui::sparkplug
