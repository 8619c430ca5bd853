// The inspector beside the Sparkplug page's grid for a selected edge node or device: it names the
// selection, finds what its detail needs in the session (the DATA topic, the latest birth in the
// packet log, the birth metrics), draws the detail in the inspector frame, and turns the detail's
// requests into actions: the rebirth dialog for the node, the packet log on a packet.
#pragma once

#include <mqtt_ui/proto/gateway.hpp>
#include <mqtt_ui/sparkplug/node_facts.hpp>
#include <mqtt_ui/views/page_context.hpp>

#include <tessel_ui/ui.hpp>

#include <span>
#include <string>

namespace mqtt_ui::sparkplug {

struct InspectorTexts {
    std::string title;         // the device id, else the edge node id
    std::string subtitle;      // "device of {node}", else "edge node"
    std::string data_topic;    // "spBv1.0/{group}/DDATA/{node}/{device}" or ".../NDATA/{node}"
    std::string metric_count;  // "{} metrics" of the selection's birth
    friend bool operator==(const InspectorTexts&, const InspectorTexts&) = default;
};

InspectorTexts inspector_texts(const Sender& s);

// Draws the frame into `pane` (the panel `panel_id` gave) and queues what the detail asked for.
void inspector(tessel_ui::Ui& pane, tessel_ui::Id panel_id, const views::PageContext& page, std::span<const proto::GatewayFinding> findings,
               const Sender& s);

}  // namespace mqtt_ui::sparkplug
