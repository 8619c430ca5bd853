#include <mqtt_ui/topic_maps/actions.hpp>

#include <hvx_core/file_write.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::topic_maps {
namespace {

constexpr std::string_view import_glyph = "\uE0C5";
constexpr std::string_view save_glyph = "\uE14D";
constexpr std::string_view failed_glyph = "\uE084";

}  // namespace

std::string import_tag(std::string_view device, std::string_view metric) {
    std::string d(device), m(metric);
    std::replace(d.begin(), d.end(), '-', '_');
    for (char& c : m)
        if (c == '/' || c == ' ') c = '_';
    return d + "." + m;
}

Toast import_births(topicmap::TopicMap& map, const mqtt_engine::ConnState& session) {
    const std::vector<topicmap::Entry>& before = map.doc.entries;
    std::vector<topicmap::Entry> made;
    for (const auto& [key, node] : session.sparkplug.nodes) {
        for (const auto& [name, device] : node.devices) {
            const std::string topic = fmt::format("spBv1.0/{}/DDATA/{}/{}", node.group_id, node.edge_node_id, name);
            for (const mqtt_engine::MetricState& metric : device.metrics) {
                const bool named = std::any_of(before.begin(), before.end(), [&](const topicmap::Entry& e) {
                    return e.topic == topic && e.metric == metric.name;
                });
                if (!named) made.push_back({topic, metric.name, std::nullopt, import_tag(name, metric.name), {}});
            }
        }
    }
    const std::string text = "every metric of the births the map did not name";
    if (made.empty()) return {"Nothing to import", text, std::string(import_glyph)};
    const std::size_t count = made.size();
    map.doc.entries.insert(map.doc.entries.end(), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    ++map.revision;
    map.dirty = true;
    return {fmt::format("{} entries imported", count), text, std::string(import_glyph)};
}

void revert_map(topicmap::TopicMap& map) {
    map.doc = map.saved;
    map.dirty = false;
    ++map.revision;
}

Toast save_map(topicmap::TopicMap& map, std::string_view label) {
    const std::string file = fmt::format("{}{}", map.id, topicmap::map_extension);
    if (map.load_error) return {"Not saved", fmt::format("{} could not be read: {}", file, *map.load_error), std::string(failed_glyph)};
    if (!map.path) {
        topicmap::mark_saved(map);
        return {fmt::format("{} kept", file), "The fixture's map lives in memory only", std::string(save_glyph)};
    }
    // A folder that went away (a project closed, a drive unplugged) is not made again behind the
    // user's back: the save fails and says so.
    if (auto written = hvx_core::write_file_atomic(*map.path, topicmap::write_map(map.doc, file, label), {.create_parents = false}); !written)
        return {"Not saved", written.error(), std::string(failed_glyph)};
    topicmap::mark_saved(map);
    return {fmt::format("{} saved", file), map.location, std::string(save_glyph)};
}

}  // namespace mqtt_ui::topic_maps
