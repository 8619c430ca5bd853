#include <mqtt_engine/received.hpp>

#include <mqtt_engine/packet_log.hpp>

#include <mqtt_core/sparkplug/topic.hpp>
#include <mqtt_core/wire_field.hpp>

#include <algorithm>

namespace mqtt_engine {
namespace {

using mqtt_core::sparkplug::MessageType;
using mqtt_core::sparkplug::SparkplugTopic;

std::vector<std::uint32_t> subscription_ids(const mqtt_core::Properties& props) {
    std::vector<std::uint32_t> out;
    for (const auto& p : props)
        if (const auto* id = p.get_if<mqtt_core::SubscriptionIdentifier>()) out.push_back(id->value);
    return out;
}

bool is_retained_command(const std::optional<SparkplugTopic>& topic, const mqtt_core::Publish& p) {
    if (!topic || !p.retain || p.payload.empty()) return false;
    const auto* m = topic->as_message();
    return m && (m->message_type == MessageType::NCmd || m->message_type == MessageType::DCmd);
}

// Takes out this client's publishes that the message echoes and drops the ones too old to be echoed
// any more. A broker returns one topic's messages in the order they were sent, so the echo is the
// oldest waiting publish on the topic with the same payload; two quick publishes on one topic are
// each matched by their own copy. Without such a publish every one waiting on the topic counts as
// echoed (a broker that changed the payload), so that a later copy cannot claim a wrong one.
std::vector<session::RecentPublish> take_echoed(session::Session& s, std::string_view topic,
                                                std::span<const std::uint8_t> payload, std::int64_t arrival_ms) {
    std::vector<session::RecentPublish> echoed;
    if (s.recent_publishes.empty()) return echoed;
    const std::int64_t oldest = arrival_ms - echo_window_ms;
    std::erase_if(s.recent_publishes, [&](const session::RecentPublish& r) { return r.time_ms < oldest; });
    auto same = [&](const session::RecentPublish& r) {
        return r.topic == topic && std::ranges::equal(r.payload, payload);
    };
    if (auto first = std::ranges::find_if(s.recent_publishes, same); first != s.recent_publishes.end()) {
        echoed.push_back(std::move(*first));
        s.recent_publishes.erase(first);
        return echoed;
    }
    std::erase_if(s.recent_publishes, [&](session::RecentPublish& r) {
        if (r.topic != topic) return false;
        echoed.push_back(std::move(r));
        return true;
    });
    return echoed;
}

// What a topic's row and the counts over topics tell its kind by, apart from its name.
struct TopicKindMarks {
    bool retained = false;
    bool json = false;
    friend bool operator==(const TopicKindMarks&, const TopicKindMarks&) = default;
};

TopicKindMarks kind_marks(const TopicEntry& e) {
    return {e.retained, e.last && mqtt_core::looks_like_json(e.last->payload)};
}

std::optional<TopicKindMarks> kind_marks(const TopicTable& topics, std::string_view topic) {
    const auto found = topics.find(topic);
    if (found == topics.end()) return std::nullopt;
    return kind_marks(found->second);
}

}  // namespace

Delivered deliver_publish(session::Session& s, Delivery d) {
    const auto& p = std::get<mqtt_core::Publish>(*d.packet);
    const auto sparkplug = SparkplugTopic::parse(d.topic);
    std::vector<std::uint32_t> sub_ids = subscription_ids(p.props);
    std::vector<session::RecentPublish> echoed = take_echoed(s, d.topic, p.payload, d.arrival_ms);
    const bool retained_command = is_retained_command(sparkplug, p);
    const std::size_t max_topics = s.limits->max_topics;
    const std::size_t samples = s.limits->samples_per_topic;
    const auto arrival = static_cast<std::uint64_t>(std::max<std::int64_t>(d.arrival_ms, 0));

    // Whether the message changed the topic's kind is worked out only for a connection whose views
    // show only some topics: for them it decides whether the window wakes.
    const bool judge_kind = !d.duplicate && s.shared->shows_only_topics(s.settings.conn_id);
    shared::TopicChange change;
    Delivered delivered;
    LoggedPacket logged{d.packet, 0, mqtt_core::Bytes(d.bytes.begin(), d.bytes.end()), std::move(d.summary), d.topic,
                        std::nullopt, false};
    const auto seq = log_packet(s, std::move(logged), [&](ConnState& c, PacketRecord& row) {
        row.time_ms = arrival;  // one arrival time for every record of the message
        if (d.duplicate) return;
        if (sparkplug) {
            const std::size_t nodes_known = c.sparkplug.nodes.size();  // the tracker never forgets a node
            SparkplugObservation seen = c.sparkplug.observe(*sparkplug, p.payload, arrival);
            change.sparkplug = &*sparkplug;
            change.first_of_node = c.sparkplug.nodes.size() > nodes_known;
            if (!seen.summary.empty()) row.summary = std::move(seen.summary);
            if (seen.gap) row.seq_gap = SeqGapInfo{seen.gap->expected, seen.gap->got, seen.gap->lost};
            row.sparkplug_type = seen.kind;
            if (seen.problem) row.attention = true;
            if (seen.wants_rebirth && s.settings.ask_rebirth)
                if (const auto* m = sparkplug->as_message()) delivered.rebirth.emplace(m->group_id, m->edge_node_id);
        }
        if (retained_command) row.attention = true;
        const std::optional<TopicKindMarks> before = judge_kind ? kind_marks(c.topics, d.topic) : std::nullopt;
        const TakenMessage taken =
            take_message(c, max_topics, samples, Arrival{d.topic, &p, sub_ids, d.arrival_ms, row.seq, retained_command});
        if (taken.entry) {
            change.topic = d.topic;
            change.wide = taken.fresh || (before && *before != kind_marks(*taken.entry));
        }
        for (auto r = echoed.rbegin(); r != echoed.rend(); ++r) {
            if (!r->request) continue;
            if (PublishRequest* request = c.find_request(*r->request)) {
                request->echo = RequestEcho{sub_ids, arrival, row.seq, p.retain, r->payload == p.payload};
                change.wide = true;
            }
        }
    }, &change);
    delivered.seq = seq.value_or(0);
    return delivered;
}

}  // namespace mqtt_engine
