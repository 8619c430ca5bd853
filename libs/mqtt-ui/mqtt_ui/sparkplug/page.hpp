// The Sparkplug tab of an MQTT connection: the primary hosts, edge nodes and devices the session
// has seen, what needs attention among them, and the inspector of the selected row.
#pragma once

#include <mqtt_ui/proto/gateway.hpp>
#include <mqtt_ui/views/page_context.hpp>
#include <mqtt_ui/sparkplug/rows.hpp>

#include <mqtt_engine/sparkplug_tracker.hpp>

#include <tessel_ui/ui.hpp>

#include <span>
#include <string_view>
#include <vector>

namespace mqtt_ui::sparkplug {

// Hosts, then each edge node followed by its devices: online ones first, each group by name.
std::vector<Row> rows(const mqtt_engine::SparkplugTracker& tracker);

// What a click selects a row by: a host by its name, a node as "group/node", a device as
// "group/node/device". Sparkplug ids hold no "/", so the key names one row even where two groups
// have a node of one name, or two nodes a device of one name.
std::string row_key(const Row& row);

// The row whose key is `selected`, else the first row of that name (what commands and banners
// name), else the first edge node, else the first row; `selected` is set to the row's name unless
// it matched a key. None without rows.
std::optional<std::size_t> settle_selection(const std::vector<Row>& rows, std::optional<std::string>& selected);

// "   2 edge nodes · 3 devices · primary host scada"
std::string header_counts(const mqtt_engine::SparkplugTracker& tracker);

// `findings` are the gateway check's, for the selected sender's notes.
void show(tessel_ui::Ui& ui, const views::PageContext& page, views::SparkplugViewState& state,
          std::span<const proto::GatewayFinding> findings = {});

}  // namespace mqtt_ui::sparkplug
