// The gateway check's findings on MQTT tags, and MQTT tag address texts. See gateway.hpp.
#include <mqtt_ui/proto/gateway.hpp>


#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::proto {
namespace {

using halvex::project::MqttAddress;

// Null for a tag whose address is of another kind. The pointer reaches into the tag, so it holds
// only while that tag lives and keeps its address.
const MqttAddress* mqtt_address(const halvex::project::ProjectTag& tag) { return std::get_if<MqttAddress>(&tag.address); }

// The point a side of the pair names: its metric, else its JSON path, else its topic.
const std::string& point_text(const MqttAddress& a) { return a.metric ? *a.metric : a.path ? *a.path : a.topic; }

}  // namespace

std::vector<GatewayFinding> gateway_findings(std::span<const halvex::GatewayPairRow> rows, const std::vector<store::Profile>& profiles) {
    std::vector<GatewayFinding> out;
    for (const auto& row : rows) {
        // Only a row whose comparison ended in Disagree goes on; get_if gives null for the other
        // outcomes.
        const auto* disagree = std::get_if<halvex::outcome::Disagree>(&row.comparison.outcome);
        if (!disagree) continue;
        const auto& source = row.source_tag.tag;
        const auto& published = row.published_tag.tag;
        if (const MqttAddress* a = mqtt_address(published)) {
            GatewayFinding f{published.connection, a->topic, {}, {}, a->metric};
            // With decoded_as set, the published side gets the word order text; the source side
            // below keeps the plain mismatch text either way. Each detail starts with a space, so
            // title and detail joined directly read as two sentences.
            if (disagree->decoded_as) {
                f.title = fmt::format("{} is published with the wrong word order.", point_text(*a));
                f.detail = fmt::format(" It is {} decoded as {}: fix the gateway's tag configuration, not the device ({}).",
                                       source.label, *disagree->decoded_as, row.label);
            } else {
                f.title = fmt::format("{} disagrees with {}.", point_text(*a), source.label);
                f.detail = fmt::format(" The gateway check of {} says mismatch.", row.label);
            }
            out.push_back(std::move(f));
        }
        // Not an else: a pair with MQTT on both sides gives two findings, the published one first.
        if (const MqttAddress* a = mqtt_address(source))
            out.push_back(GatewayFinding{source.connection, a->topic, fmt::format("{} disagrees with {}.", point_text(*a), published.label),
                                         fmt::format(" The gateway check of {} says mismatch.", row.label), a->metric});
    }
    // A finding stays only if some profile's id equals its conn, so an empty profile list gives an
    // empty result.
    std::erase_if(out, [&](const GatewayFinding& f) {
        return std::none_of(profiles.begin(), profiles.end(), [&](const store::Profile& p) { return p.id == f.conn; });
    });
    return out;
}

std::string tag_address_text(const halvex::project::ProjectTag& tag) {
    const MqttAddress* a = mqtt_address(tag);
    if (!a) return {};
    // Metric before path, as in point_text. Topic a/b with path $.temp reads "a/b · $.temp", which
    // parse_tag_address splits at the dot again.
    if (a->metric) return fmt::format("{} \u00b7 {}", a->topic, *a->metric);
    if (a->path) return fmt::format("{} \u00b7 {}", a->topic, *a->path);
    return a->topic;
}

}  // namespace mqtt_ui::proto
