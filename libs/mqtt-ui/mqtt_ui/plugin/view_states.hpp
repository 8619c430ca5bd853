// What the MQTT plug-in's views draw from and keep between frames besides the engine's state: the
// workspace tabs' states, the Browse section's, the decoder page's, the payload notation, the client
// certificates read for the pages and dialogs, and the gateway check's findings on MQTT tags.
#pragma once

#include <mqtt_ui/decoder/page.hpp>
#include <mqtt_ui/explorer/browse.hpp>
#include <mqtt_ui/plugin/notation.hpp>
#include <mqtt_ui/plugin/tab_views.hpp>
#include <mqtt_ui/proto/certificates.hpp>
#include <mqtt_ui/proto/gateway.hpp>

#include <vector>

namespace mqtt_ui::plugin {

struct ViewStates {
    // The workspace tabs' kept states and handed focus, until the tab closes or the connection is
    // deleted.
    TabViews tabs;
    explorer::Browse browse;  // the Browse section's choices and its trees (explorer/browse.hpp)
    decoder::PageState decoder;  // the decoder page's breakdown and chosen field
    PayloadNotation notation = PayloadNotation::Decoded;  // how payloads show
    proto::CertCache certificates;  // client certificates by connection id, read once
    std::vector<proto::GatewayFinding> gateway_problems;  // the gateway check's findings on MQTT tags
};

}  // namespace mqtt_ui::plugin
