// The detail of one Sparkplug sender (an edge node or a device) in the Sparkplug page's inspector:
// its DATA topic, the Rebirth pill, the dead notice, the facts, the metrics of its birth beside
// their latest values, its Template and DataSet metrics, then the notes, the node's sequence table
// and its gaps. Drawn top to bottom in one pass; its only outputs are the two requests.
#pragma once

#include <mqtt_ui/proto/gateway.hpp>
#include <mqtt_ui/sparkplug/node_facts.hpp>

#include <mqtt_engine/conn_state.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace mqtt_ui::sparkplug {

struct DetailInputs {
    std::string_view data_topic;  // the node's NDATA topic, or the device's DDATA topic
    bool read_only = false;       // no Rebirth pill
    Sender sender;
    std::int64_t now_ms = 0;
    const mqtt_engine::PacketRecord* birth_packet = nullptr;  // the latest logged NBIRTH or DBIRTH
    const mqtt_engine::ConnState* session = nullptr;
    std::span<const proto::GatewayFinding> findings;
};

// What the user asked for in this frame; the inspector turns them into actions.
struct DetailRequests {
    bool rebirth = false;
    std::optional<std::uint64_t> open_packet;  // a number in the packet log
};

void node_detail(tessel_ui::Ui& ui, const DetailInputs& in, DetailRequests& requests);

// The inspector's scroll content: the detail with no item spacing, 4 points above and 16 below.
void detail_body(tessel_ui::Ui& ui, const DetailInputs& in, DetailRequests& requests);

}  // namespace mqtt_ui::sparkplug
