/*
 * Builds tag proposals from the state one session holds, reading that state and changing nothing.
 * Sparkplug metrics come first, node by node, with a node's own metrics ahead of those of its
 * devices; members of JSON payloads follow. A Sparkplug candidate carries a metric name and a JSON
 * candidate a path, so at most one of the two is set, and a plain candidate has neither. Every tag
 * goes through tag_name, and project_tag later copies the chosen candidate into a project record.
 */
#include <mqtt_ui/proto/address_candidates.hpp>

#include <mqtt_core/sparkplug/topic.hpp>
#include <mqtt_core/topic.hpp>

#include <hvx_core/json_strict.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::proto {
namespace {

namespace sp = mqtt_core::sparkplug;

// The path that reads `member` of the payload's top object: "$.name", or "$['PLC1.Temp']" for a name
// the dotted form would split; none for a name the bracket form cannot hold either.
std::optional<std::string> member_path(const std::string& member) {
    // An opening bracket alone still fits the quoted form: "a[b" fails this test, passes the next
    // and gives "$['a[b']".
    if (member.find_first_of(".[]'\"") == std::string::npos) return fmt::format("$.{}", member);
    if (member.find_first_of("]'\"") != std::string::npos) return std::nullopt;
    return fmt::format("$['{}']", member);
}

void json_candidates(std::string_view connection, const mqtt_engine::TopicEntry& entry, std::vector<AddressCandidate>& out) {
    // Sparkplug topics are left to the metric loops in address_candidates.
    if (!entry.last || sp::SparkplugTopic::parse(entry.topic)) return;
    const auto& bytes = entry.last->payload;
    auto parsed = hvx_core::json::parse_strict(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!parsed || !parsed->is_object()) return;
    std::vector<std::string> members;
    for (auto it = parsed->begin(); it != parsed->end(); ++it)
        if (it->is_boolean() || it->is_number()) members.push_back(it.key());
    // The order is by byte value, so capitals come before small letters.
    std::sort(members.begin(), members.end());
    const std::string stem = proto::tag_name(mqtt_core::topic::last_level(entry.topic));
    // A member that member_path cannot address is dropped, since no candidate could read it.
    for (const std::string& member : members)
        if (auto path = member_path(member))
            out.push_back({std::string(connection), fmt::format("{}.{}", stem, proto::tag_name(member)), {},
                           fmt::format("JSON · {}", entry.topic), entry.topic, std::nullopt, std::move(*path)});
}

}  // namespace

std::string tag_name(std::string_view text) {
    std::string out;
    for (const char ch : text) {
        // Plain char may be signed, which would make bytes from 0x80 up negative and defeat the
        // range tests below.
        const auto u = static_cast<unsigned char>(ch);
        if (u >= 'A' && u <= 'Z') out.push_back(static_cast<char>(u - 'A' + 'a'));
        else if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) out.push_back(ch);
        else if (u >= 0x80 && (u & 0xC0) == 0x80) continue;  // the rest of a character already counted
        else if (!out.empty() && out.back() != '_') out.push_back('_');
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    // Text without an ASCII letter or digit gives an empty name, and "Größe" gives "gr_e". Names
    // that differ only in case or punctuation come out the same.
    return out;
}

std::vector<AddressCandidate> address_candidates(std::string_view connection, const mqtt_engine::ConnState& session) {
    std::vector<AddressCandidate> out;
    for (const auto& [key, node] : session.sparkplug.nodes) {
        const auto& [group, node_id] = key;
        // The metrics are known from births, but the address names the data topic, with the metric
        // name picking the value.
        const std::string topic = sp::SparkplugTopic::node(group, sp::MessageType::NData, node_id).fmt();
        for (const auto& metric : node.metrics)
            out.push_back({std::string(connection), fmt::format("{}.{}", proto::tag_name(node_id), proto::tag_name(metric.name)), {},
                           fmt::format("Sparkplug metric of {}", node_id), topic, metric.name, std::nullopt});
        for (const auto& [device_id, device] : node.devices) {
            const std::string device_topic = sp::SparkplugTopic::device(group, sp::MessageType::DData, node_id, device_id).fmt();
            for (const auto& metric : device.metrics)
                out.push_back({std::string(connection), fmt::format("{}.{}", proto::tag_name(device_id), proto::tag_name(metric.name)),
                               {}, fmt::format("Sparkplug metric of {}/{}", node_id, device_id), device_topic, metric.name,
                               std::nullopt});
        }
    }
    for (const auto& [topic, entry] : session.topics) json_candidates(connection, entry, out);
    return out;
}

AddressCandidate plain_candidate(std::string_view connection, std::string_view topic) {
    return {std::string(connection), proto::tag_name(mqtt_core::topic::last_level(topic)), {}, "payload", std::string(topic), std::nullopt, std::nullopt};
}

halvex::project::ProjectTag project_tag(const AddressCandidate& candidate) {
    return {.id = candidate.tag,
            .label = candidate.tag,
            .connection = candidate.connection,
            .eu = candidate.unit,
            .address = halvex::project::MqttAddress{candidate.topic, candidate.metric, candidate.path}};
}

}  // namespace mqtt_ui::proto
