/*
 * Walks the session's Sparkplug model twice: first its nodes, for deaths and sequence gaps, then
 * its topics, for retained commands. Banners come out in that order, not sorted by severity, and a
 * node can add several. The caller passes the time, so the same state and `now_ms` give the same
 * list.
 */
#include <mqtt_ui/sparkplug/banners.hpp>

#include <mqtt_ui/views/formatters.hpp>
#include <mqtt_ui/sparkplug/rows.hpp>

#include <mqtt_core/sparkplug/topic.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_ui::sparkplug {
namespace {

namespace sp = mqtt_core::sparkplug;

// An unknown time counts as now, and a time ahead of `now_ms` is held at zero: 5000 against 7000
// gives a duration of 0, not -2000.
std::string ago(std::int64_t now_ms, std::optional<std::uint64_t> at) {
    const std::int64_t since = at ? now_ms - std::int64_t(*at) : 0;
    return views::format_duration_ms(std::max<std::int64_t>(since, 0));
}

}  // namespace

std::vector<Banner> banners(const mqtt_engine::ConnState& session, std::int64_t now_ms) {
    std::vector<Banner> out;
    for (const auto& [key, node] : session.sparkplug.nodes) {
        // A node that is not born and has no birth on record is not called dead: there are no
        // metrics of its to go stale.
        if (!node.born && node.birth) {
            out.push_back({banner_warning, fmt::format("{} is dead.", node.edge_node_id),
                           fmt::format("The broker published its will, NDEATH bdSeq {}, {} ago. Every device metric below is stale "
                                       "until the next NBIRTH.",
                                       node.bd_seq ? std::to_string(*node.bd_seq) : std::string("?"), ago(now_ms, node.death)),
                           Banner::Action::None, {}});
        }
        // Devices of a dead node get no banners of their own, as the node's banner already covers
        // their metrics.
        if (node.born) {
            for (const auto& [name, device] : node.devices) {
                if (device.born) continue;
                out.push_back({banner_warning, fmt::format("{}: DDEATH {} ago.", name, ago(now_ms, device.death)),
                               "The edge node stopped reaching the device; its metrics keep their last published values and are "
                               "marked stale.",
                               Banner::Action::ShowDevice, device_key(node, name)});
            }
        }
        // The last entry stands for the node; earlier gaps are not shown. This also runs for a
        // dead node.
        if (!node.seq_gaps.empty()) {
            const mqtt_engine::SeqGap& gap = node.seq_gaps.back();
            const std::int64_t age = now_ms - std::int64_t(gap.time);
            // An age of 599,999 ms is still a warning, 600,000 a notice.
            out.push_back({age < gap_warning_ms ? banner_warning : banner_notice,
                           fmt::format("Sequence gap on {}: {} message{} lost", node.edge_node_id, gap.lost, gap.lost == 1 ? "" : "s"),
                           fmt::format("{} ago (seq {} expected, {} arrived). Sparkplug data is QoS 0: a gap is data loss, and a "
                                       "strict host asks for a Rebirth.",
                                       views::format_duration_ms(std::max<std::int64_t>(age, 0)), gap.expected, gap.got),
                           Banner::Action::None, {}});
        }
    }
    for (const auto& [name, entry] : session.topics) {
        if (!entry.retained_command) continue;
        const auto parsed = sp::SparkplugTopic::parse(name);
        const auto* m = parsed ? parsed->as_message() : nullptr;
        // Topics that do not parse as a Sparkplug message are passed over.
        if (!m) continue;
        // The title names "node/device", or the node alone, while the action carries the full
        // topic.
        const std::string target = m->device_id ? fmt::format("{}/{}", m->edge_node_id, *m->device_id) : m->edge_node_id;
        out.push_back({banner_error, fmt::format("Retained {} on {}.", sp::message_type_text(m->message_type), target),
                       fmt::format("Sparkplug forbids retained commands: every time {} reconnects, the broker replays it.", m->edge_node_id),
                       Banner::Action::ShowTopic, name});
    }
    return out;
}

}  // namespace mqtt_ui::sparkplug
