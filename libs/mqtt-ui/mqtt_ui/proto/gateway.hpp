// What the gateway check says about MQTT tags: one finding per MQTT side of a pair whose published
// value disagrees with its source, kept for the explorer's markers and the connection views; and
// the one-line text of an MQTT tag address.
#pragma once

#include <mqtt_ui/store/profile.hpp>

#include <halvex/gateway_pair.hpp>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mqtt_ui::proto {

struct GatewayFinding {
    std::string conn;
    std::string topic;
    std::string title;
    std::string detail;
    std::optional<std::string> metric;
    friend bool operator==(const GatewayFinding&, const GatewayFinding&) = default;
};

// The findings of this frame's pair results, only for saved MQTT connections.
std::vector<GatewayFinding> gateway_findings(std::span<const halvex::GatewayPairRow> rows, const std::vector<store::Profile>& profiles);

// "topic · metric", "topic · $.path", or the topic; empty for a tag that is not on MQTT.
std::string tag_address_text(const halvex::project::ProjectTag& tag);

}  // namespace mqtt_ui::proto
