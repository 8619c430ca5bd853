// The project-tag sources a connection offers from what its session has already seen: every
// Sparkplug metric of the births of its edge nodes and devices, and every number or boolean member of
// a JSON object that arrived on a plain topic, each with a tag name ready to use.
#pragma once

#include <mqtt_engine/conn_state.hpp>

#include <halvex/project_records.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::proto {

struct AddressCandidate {
    std::string connection;
    std::string tag;
    std::string unit;  // always empty: MQTT carries no unit
    std::string label;
    std::string topic;
    std::optional<std::string> metric;  // Sparkplug values
    std::optional<std::string> path;    // JSON values: "$.<member>"
    friend bool operator==(const AddressCandidate&, const AddressCandidate&) = default;
};

std::vector<AddressCandidate> address_candidates(std::string_view connection, const mqtt_engine::ConnState& session);

// A candidate for a topic the candidates do not list: its last level as the tag, the whole payload.
AddressCandidate plain_candidate(std::string_view connection, std::string_view topic);

// The project tag a candidate proposes, as the application's new-tag form takes it: the tag name as
// its id and label, the topic, metric and path as its address.
halvex::project::ProjectTag project_tag(const AddressCandidate& candidate);

// ASCII letters lowered and digits kept; every run of other characters one "_", never leading or
// trailing ("Line 1 / Temp" gives "line_1_temp").
std::string tag_name(std::string_view text);

}  // namespace mqtt_ui::proto
