/*
 * Changes a loaded topic map in memory or on disk and words the outcome as a toast. Importing and
 * reverting both replace entries in `doc` and raise `revision`, but importing marks the map dirty
 * while reverting clears the mark. Saving goes through mark_saved only once the map is written or
 * has no file to write, so a failed save leaves the edits pending.
 */
#include <mqtt_ui/topic_maps/actions.hpp>

#include <hvx_core/file_write.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::topic_maps {
namespace {

constexpr std::string_view import_glyph = "\uE0C5";
constexpr std::string_view save_glyph = "\uE14D";
constexpr std::string_view failed_glyph = "\uE084";

// The page's toasts take the glyph's own colour.
halvex::request::ShowToast toast(std::string title, std::string body, std::string_view glyph) {
    return {std::move(title), std::move(body), std::string(glyph), halvex::Tone::None};
}

}  // namespace

// Only the device's hyphens and the metric's slashes and spaces are replaced; a hyphen in the
// metric stays, so "pump-1" with "flow-rate" gives "pump_1.flow-rate".
std::string import_tag(std::string_view device, std::string_view metric) {
    std::string d(device), m(metric);
    std::replace(d.begin(), d.end(), '-', '_');
    for (char& c : m)
        if (c == '/' || c == ' ') c = '_';
    return d + "." + m;
}

halvex::request::ShowToast import_births(topic_maps::TopicMap& map, const mqtt_engine::ConnState& session) {
    // A reference into the map, so new entries are gathered in `made` and appended only after the
    // loops have finished reading it.
    const std::vector<topic_maps::Entry>& before = map.doc.entries;
    std::vector<topic_maps::Entry> made;
    for (const auto& [key, node] : session.sparkplug.nodes) {
        for (const auto& [name, device] : node.devices) {
            const std::string topic = fmt::format("spBv1.0/{}/DDATA/{}/{}", node.group_id, node.edge_node_id, name);
            for (const mqtt_engine::MetricState& metric : device.metrics) {
                // Topic and metric must both match. An entry without a metric, one read by JSON
                // path, never counts as naming one.
                const bool named = std::any_of(before.begin(), before.end(), [&](const topic_maps::Entry& e) {
                    return e.topic == topic && e.metric == metric.name;
                });
                if (!named) made.push_back({topic, metric.name, std::nullopt, import_tag(name, metric.name), {}});
            }
        }
    }
    const std::string text = "every metric of the births the map did not name";
    if (made.empty()) return toast("Nothing to import", text, import_glyph);
    const std::size_t count = made.size();
    map.doc.entries.insert(map.doc.entries.end(), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    ++map.revision;
    map.dirty = true;
    return toast(fmt::format("{} entries imported", count), text, import_glyph);
}

// `saved` is copied, not moved, so it can serve the next revert. The revision goes up here too,
// because the entries change again.
void revert_map(topic_maps::TopicMap& map) {
    map.doc = map.saved;
    map.dirty = false;
    ++map.revision;
}

halvex::request::ShowToast save_map(topic_maps::TopicMap& map, std::string_view label) {
    const std::string file = fmt::format("{}{}", map.id, topic_maps::map_extension);
    // Tested before anything is written: a file that could not be read must not be overwritten
    // with whatever `doc` holds instead.
    if (map.load_error) return toast("Not saved", fmt::format("{} could not be read: {}", file, *map.load_error), failed_glyph);
    if (!map.path) {
        topic_maps::mark_saved(map);
        return toast(fmt::format("{} kept", file), "The fixture's map lives in memory only", save_glyph);
    }
    // A folder that went away (a project closed, a drive unplugged) is not made again behind the
    // user's back: the save fails and says so.
    if (auto written = hvx_core::write_file_atomic(*map.path, topic_maps::write_map(map.doc, file, label), {.create_parents = false}); !written)
        return toast("Not saved", written.error(), failed_glyph);
    topic_maps::mark_saved(map);
    return toast(fmt::format("{} saved", file), map.location, save_glyph);
}

}  // namespace mqtt_ui::topic_maps
