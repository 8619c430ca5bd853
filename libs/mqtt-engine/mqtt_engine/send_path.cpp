/*
 * Sends a session's PUBLISH, SUBSCRIBE and UNSUBSCRIBE packets, all through send_packet, which
 * encodes, writes and logs them. A publish is first checked against the broker's limits; QoS 0
 * then goes straight out, while QoS 1 and 2 wait in s.queue until pump_queue finds room in the
 * receive window and a free identifier. What needs an acknowledgement is entered in the session's
 * maps before the write. The remaining functions resend or drop that state after a reconnect. A
 * returned Failure means the connection or the encoding failed; a refusal is recorded in the
 * session instead.
 */
#include <mqtt_engine/send_path.hpp>

#include <mqtt_engine/packet_log.hpp>

#include <mqtt_core/encode.hpp>
#include <mqtt_core/packet_summary.hpp>
#include <mqtt_core/sparkplug/topic.hpp>
#include <mqtt_core/topic.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace mqtt_engine::session {
namespace {

using mqtt_core::sparkplug::MessageType;
using mqtt_core::sparkplug::SparkplugTopic;

// Used while no negotiated values exist; it equals the number of valid packet identifiers, 1 to
// 65,535.
constexpr std::uint16_t window_without_connack = 65'535;
// One more than there are identifiers, so a search passes each of them at least once.
constexpr std::uint32_t identifier_tries = 65'536;

// None both for a topic that does not parse as Sparkplug and for one that parses but is no
// message.
std::optional<MessageType> sparkplug_type(std::string_view topic) {
    auto parsed = SparkplugTopic::parse(topic);
    if (!parsed) return std::nullopt;
    if (const auto* m = parsed->as_message()) return m->message_type;
    return std::nullopt;
}

// MQTT 5.0 §3.3.2.3.4: this client numbers its aliases 1, 2, 3 ... in the order topics are first
// sent in a network connection, up to the broker's Topic Alias Maximum; later topics go out in full.
std::optional<mqtt_core::Publish> with_outbound_alias(Session& s, const mqtt_core::Publish& p) {
    // A publish that already carries an alias of its own, or has no topic, is left as it is.
    if (!s.negotiated || s.negotiated->topic_alias_maximum == 0 || !s.settings.mqtt5() || !s.settings.send_topic_aliases ||
        p.topic.empty() || p.props.first<mqtt_core::TopicAlias>())
        return std::nullopt;
    mqtt_core::Publish copy = p;
    // The first PUBLISH to "plant/a" carries the topic and alias 1; the second carries alias 1 and
    // an empty topic.
    if (auto found = s.outbound_aliases.find(p.topic); found != s.outbound_aliases.end()) {
        copy.props.push_back(mqtt_core::TopicAlias{found->second});
        copy.topic.clear();
        return copy;
    }
    // With a maximum of 2, two topics hold aliases 1 and 2, and a third is sent in full each time.
    if (s.outbound_aliases.size() >= s.negotiated->topic_alias_maximum) return std::nullopt;
    const auto alias = static_cast<std::uint16_t>(s.outbound_aliases.size() + 1);
    copy.props.push_back(mqtt_core::TopicAlias{alias});
    // A new alias goes out beside the full topic: a PUBLISH that fits the broker's Maximum Packet
    // Size only without it goes out without one (the size check before sending measured it so).
    if (const auto limit = s.negotiated->maximum_packet_size) {
        const auto bytes = mqtt_core::encode_packet(copy, s.settings.version);
        if (!bytes || bytes->size() > *limit) return std::nullopt;
    }
    // Entered only after the size check, so a topic sent without its alias uses up no number.
    s.outbound_aliases.emplace(p.topic, alias);
    s.change_entry([&](ConnState& c) { c.aliases_in_use = alias; });
    return copy;
}

// Why a subscription is kept back instead of sent, if it is. A broker closes the connection on a
// filter it cannot parse, and on No Local for a shared subscription (MQTT 5.0 §3.8.3.1, a Protocol
// Error); such a SUBSCRIBE would go out again on every reconnect, so the connection would never
// stay up.
std::optional<std::string> held_back_reason(const Session& s, const SubRequest& sub) {
    // Parsing comes first because the shared group is known only from the parsed filter. No Local
    // exists only in MQTT 5, hence the version test.
    const auto parsed = mqtt_core::topic::parse_filter(sub.filter);
    if (!parsed) return parsed.error().fmt();
    if (s.settings.mqtt5() && sub.opts.no_local && parsed->share_group)
        return std::string("No Local is not allowed on a shared subscription");
    return std::nullopt;
}

// The negotiated value replaces the configured one as soon as there is one.
std::uint16_t keep_alive_in_effect(const Session& s) {
    return s.negotiated ? s.negotiated->keep_alive_s : s.settings.keep_alive_s;
}

}  // namespace

// Gives the packet's sequence number in the log, or 0 when the log returned none. `topic` is the
// full name for the log, needed because an alias can empty the packet's own topic.
asio::awaitable<std::expected<std::uint64_t, Failure>> send_packet(Session& s, Connection& link, mqtt_core::Packet packet,
                                                                   std::optional<std::string> topic,
                                                                   std::optional<std::uint64_t> answers, bool attention) {
    // The alias goes only into this local packet. The copy pump_queue keeps in s.inflight retains
    // the full topic, which matters because aliases end with the network connection and a resend
    // happens on a later one.
    if (auto* p = std::get_if<mqtt_core::Publish>(&packet))
        if (auto aliased = with_outbound_alias(s, *p)) packet = std::move(*aliased);
    auto bytes = mqtt_core::encode_packet(packet, s.settings.version);
    if (!bytes) co_return std::unexpected(failures::cannot_encode(mqtt_core::packet_type(packet), bytes.error().fmt()));
    const std::error_code error = co_await link.transport.write_all(*bytes);
    if (error) co_return std::unexpected(Failure::from_io_error(error));
    // Set only after a successful write, so a failed one does not count as traffic sent.
    s.last_sent_at = s.clock->now();

    std::optional<std::string_view> shown;
    if (topic) shown = *topic;
    std::string summary = mqtt_core::packet_summary(packet, shown, s.settings.version, keep_alive_in_effect(s));
    std::optional<MessageType> type;
    std::optional<std::string> row_topic;
    if (const auto* p = std::get_if<mqtt_core::Publish>(&packet)) {
        const std::string& name = topic ? *topic : p->topic;
        type = sparkplug_type(name);
        row_topic = name;
    }
    // The entry points at the local packet, which stays alive until log_packet has returned.
    LoggedPacket logged{&packet, 0, std::move(*bytes), std::move(summary), std::move(row_topic), answers, true};
    auto seq = log_packet(s, std::move(logged), [&](ConnState&, PacketRecord& row) {
        row.sparkplug_type = type;
        if (attention) row.attention = true;
    });
    co_return seq.value_or(0);
}

mqtt_core::Publish build_publish(const Session& s, const Outgoing& outgoing) {
    mqtt_core::Publish p;
    p.qos = outgoing.qos;
    p.retain = outgoing.retain;
    p.topic = outgoing.topic;
    // MQTT 3.1.1 has no properties, so any that were given are dropped. The packet identifier is
    // not set here; pump_queue assigns it.
    if (s.settings.mqtt5()) p.props = outgoing.props;
    p.payload = outgoing.payload;
    return p;
}

// No text means the publish may go out. The broker's limits are checked only once they are
// negotiated; the topic name is checked in any case.
std::optional<std::string> publish_refusal(const Session& s, const Outgoing& outgoing) {
    if (auto checked = mqtt_core::topic::check_topic_name(outgoing.topic); !checked)
        return fmt::format("topic \"{}\": {}", outgoing.topic, checked.error().fmt());
    const auto qos = static_cast<unsigned>(outgoing.qos);
    if (s.negotiated && qos > s.negotiated->maximum_qos)
        return fmt::format("QoS {} refused before sending: the broker allows at most QoS {} (CONNACK Maximum QoS)", qos,
                           s.negotiated->maximum_qos);
    if (s.negotiated && outgoing.retain && !s.negotiated->retain_available)
        return std::string("retain refused before sending: the broker has Retain Available 0");
    if (s.negotiated && s.negotiated->maximum_packet_size) {
        // Measured with a placeholder identifier: a QoS 1 or 2 PUBLISH has the two-byte field on the
        // wire, and 0 is not a valid identifier to encode.
        mqtt_core::Publish measured = build_publish(s, outgoing);
        if (measured.qos != mqtt_core::QoS::AtMostOnce) measured.pid = 1;
        auto bytes = mqtt_core::encode_packet(measured, s.settings.version);
        if (!bytes) return fmt::format("the PUBLISH cannot be encoded: {}", bytes.error().fmt());
        if (bytes->size() > *s.negotiated->maximum_packet_size)
            return fmt::format("{} bytes refused before sending: above the broker's Maximum Packet Size of {}",
                               bytes->size(), *s.negotiated->maximum_packet_size);
    }
    return std::nullopt;
}

asio::awaitable<std::optional<Failure>> publish(Session& s, Connection& link, Outgoing outgoing,
                                                std::optional<std::uint64_t> request) {
    // A refusal returns no Failure, since nothing was written and the connection is still usable.
    if (auto refusal = publish_refusal(s, outgoing)) {
        s.note_refused(request, outgoing, std::move(*refusal));
        co_return std::nullopt;
    }
    if (request) s.add_request(*request, outgoing, RequestStage::Pending);
    // Noted before anything is awaited, so the entry is there before the broker can send the
    // message back.
    if (!s.subs.empty()) s.recent_publishes.push_back(RecentPublish{outgoing.topic, outgoing.payload, request, s.clock->unix_ms()});
    mqtt_core::Publish p = build_publish(s, outgoing);
    if (p.qos == mqtt_core::QoS::AtMostOnce) {
        // A QoS 0 publish is kept nowhere for a later connection: a write that fails ends its request here.
        auto failed = co_await send_publish(s, link, std::move(p), request);
        if (failed && request) s.fail_unsent(*request, "the connection failed");
        co_return failed;
    }
    // Goes through the queue even when the window has room, so QoS 1 and 2 publishes keep their
    // order. A QoS 0 publish can overtake them.
    s.queue.push_back(QueuedPublish{request, std::move(p)});
    co_return co_await pump_queue(s, link);
}

asio::awaitable<std::optional<Failure>> pump_queue(Session& s, Connection& link) {
    const std::size_t window = s.negotiated ? s.negotiated->receive_maximum : window_without_connack;
    std::optional<Failure> failed;
    // With a receive maximum of 10, 8 in flight and 5 queued, two go out and three stay until
    // acknowledgements make room.
    while (!failed && s.inflight.size() < window && !s.queue.empty()) {
        // The identifier is found before the entry leaves the queue, so running out of them loses
        // no publish.
        const auto id = next_packet_id(s);
        if (!id) break;  // every identifier is in use: wait for an acknowledgement
        QueuedPublish next = std::move(s.queue.front());
        s.queue.pop_front();
        next.publish.pid = *id;
        const std::uint8_t stage = next.publish.qos == mqtt_core::QoS::AtLeastOnce ? InflightPublish::awaiting_puback
                                                                                     : InflightPublish::awaiting_pubrec;
        // Entered before the write, so an acknowledgement finds its entry, and a write that fails
        // leaves the publish here for resend_list. The rising counter records the send order.
        s.inflight.insert_or_assign(*id, InflightPublish{next.request, next.publish, s.clock->now(), stage, ++s.publishes_sent});
        failed = co_await send_publish(s, link, std::move(next.publish), next.request);
    }
    // Runs after a failure too, so the shown counts match the session either way.
    s.change_entry([&](ConnState& c) {
        c.in_flight = s.inflight.size();
        c.queued = s.queue.size();
    });
    co_return failed;
}

asio::awaitable<std::optional<Failure>> send_publish(Session& s, Connection& link, mqtt_core::Publish publish,
                                                     std::optional<std::uint64_t> request) {
    const auto type = sparkplug_type(publish.topic);
    // An empty retained payload clears a retained message rather than leaving a command at the
    // broker, so it is not marked.
    const bool command = publish.retain && !publish.payload.empty() &&
                         (type == MessageType::NCmd || type == MessageType::DCmd);
    const std::optional<std::uint16_t> pid =
        publish.qos == mqtt_core::QoS::AtMostOnce ? std::nullopt : std::optional<std::uint16_t>(publish.pid);
    // The identifier and the topic are copied first because the publish is moved away in the call
    // below.
    std::string topic = publish.topic;
    // The command's row is marked as it is logged: a reader between two changes never sees it plain.
    auto sent = co_await send_packet(s, link, std::move(publish), std::move(topic), std::nullopt, command);
    if (!sent) co_return std::move(sent.error());
    const std::uint64_t seq = *sent;
    const auto now = static_cast<std::uint64_t>(now_unix_ms());
    if (request)
        s.change_entry([&](ConnState& c) {
            // The request's record may be gone by now; then there is nothing to update.
            if (auto* record = c.find_request(*request)) {
                record->packet_id = pid;
                record->sent_at_ms = now;
                record->sent_seq = seq;
                record->status = RequestStage::Sent;
            }
        });
    co_return std::nullopt;
}

// Continues from the last identifier instead of the lowest free one, so a freed number is not
// reused at once. Zero is not valid, so 65,535 is followed by 1. PUBLISH, SUBSCRIBE and
// UNSUBSCRIBE share one number space, which is why all three maps are checked. After 65,534, with
// 65,535 still in flight, the result is 1 if that is free.
std::optional<std::uint16_t> next_packet_id(Session& s) {
    for (std::uint32_t i = 0; i < identifier_tries; ++i) {
        s.next_packet_id = s.next_packet_id == 65'535 ? 1 : static_cast<std::uint16_t>(s.next_packet_id + 1);
        const std::uint16_t id = s.next_packet_id;
        if (!s.inflight.contains(id) && !s.pending_subacks.contains(id) && !s.pending_unsubacks.contains(id)) return id;
    }
    return std::nullopt;
}

asio::awaitable<std::optional<Failure>> send_subscribe(Session& s, Connection& link, std::size_t index) {
    if (index >= s.subs.size()) co_return std::nullopt;
    // A copy, because s.subs may change while the send is awaited. The index must mean the same
    // subscription in s.subs and in the entry's list.
    const SubRequest sub = s.subs[index];
    if (auto reason = held_back_reason(s, sub)) {
        // Refused here, and no SUBACK code is made up for it: the item says why it was kept back.
        s.change_entry([&](ConnState& c) {
            if (index >= c.subscriptions.size()) return;
            auto& item = c.subscriptions[index];
            item.state = SubscriptionItem::refused;
            item.code.reset();
            item.unsent_reason = std::move(*reason);
        });
        co_return std::nullopt;
    }
    const auto id = next_packet_id(s);
    if (!id) co_return std::nullopt;  // tried again once an identifier is free (after the next connect)
    mqtt_core::Subscribe packet;
    packet.pid = *id;
    // Without negotiated values the broker is taken to support subscription identifiers. If none
    // is sent, the shown item loses its identifier below.
    const bool id_sent = s.settings.mqtt5() && sub.id && (!s.negotiated || s.negotiated->sub_ids_available);
    if (id_sent) packet.props.push_back(mqtt_core::SubscriptionIdentifier{*sub.id});
    packet.filters.push_back(mqtt_core::SubscribeFilter{sub.filter, sub.opts});
    // Entered before the write, so that the SUBACK can be matched to its subscription.
    s.pending_subacks[*id] = index;
    auto sent = co_await send_packet(s, link, std::move(packet));
    if (!sent) co_return std::move(sent.error());
    const auto now = static_cast<std::uint64_t>(now_unix_ms());
    s.change_entry([&](ConnState& c) {
        // Checked again because the list may have become shorter during the send.
        if (index >= c.subscriptions.size()) return;
        auto& item = c.subscriptions[index];
        item.state = SubscriptionItem::sent;
        item.sent_at_ms = now;
        item.subscribe_seq = *sent;
        item.unsent_reason.reset();  // kept back before with other options
        if (!id_sent) item.id.reset();
    });
    co_return std::nullopt;
}

// `filter` is a reference held across the send, so the caller's string must live until this has
// finished. Without a free identifier nothing is sent or noted.
asio::awaitable<std::optional<Failure>> send_unsubscribe(Session& s, Connection& link, const std::string& filter) {
    const auto pid = next_packet_id(s);
    if (!pid) co_return std::nullopt;
    // Both notes are made before the write, so they remain when it fails.
    s.pending_unsubacks[*pid] = filter;
    s.note_unconfirmed_unsubscribe(filter);
    mqtt_core::Unsubscribe packet;
    packet.pid = *pid;
    packet.filters.push_back(filter);
    auto sent = co_await send_packet(s, link, std::move(packet));
    co_return sent ? std::nullopt : std::optional<Failure>(std::move(sent.error()));
}

// Must be called before clear_inflight, which drops the entries. Publishes without a request give
// empty elements, which fail_session_lost skips.
std::vector<std::optional<std::uint64_t>> inflight_requests(const Session& s) {
    std::vector<std::optional<std::uint64_t>> out;
    for (const auto& [pid, entry] : s.inflight) out.push_back(entry.request);
    return out;
}

// The shown in-flight count is not touched here; fail_session_lost sets it to 0.
void clear_inflight(Session& s) { s.inflight.clear(); }

void fail_session_lost(Session& s, const std::vector<std::optional<std::uint64_t>>& requests) {
    s.change_entry([&](ConnState& c) {
        for (const auto& request : requests)
            if (request)
                if (auto* record = c.find_request(*request)) record->status = std::string("session lost: the broker kept no session");
        c.in_flight = 0;
        // A broker that kept no session has no subscriptions either, so each one counts as not
        // sent again.
        for (auto& item : c.subscriptions) item.state = SubscriptionItem::not_sent;
    });
}

asio::awaitable<std::optional<Failure>> resend_unsubscribes(Session& s, Connection& link) {
    // Iterates over a copy, because send_unsubscribe notes each filter again while the loop runs.
    // The first failure ends the loop.
    const std::vector<std::string> filters = s.unconfirmed_unsubscribes;
    for (const auto& filter : filters)
        if (auto failed = co_await send_unsubscribe(s, link, filter)) co_return failed;
    co_return std::nullopt;
}

void forget_unconfirmed_unsubscribes(Session& s) {
    for (const auto& filter : s.unconfirmed_unsubscribes) s.remove_subscription(filter);
    s.unconfirmed_unsubscribes.clear();
}

// Sorted by send order and not by identifier, because identifiers wrap: a publish sent as 65,535
// just before one sent as 1 has to be resent first. The stage goes along so the caller can tell
// which acknowledgement each entry was waiting for.
std::vector<Resend> resend_list(const Session& s) {
    std::vector<Resend> out;
    // Pointers into s.inflight avoid copying publishes while sorting; they hold because nothing
    // changes the map before the function returns.
    std::vector<const std::pair<const std::uint16_t, InflightPublish>*> sent;
    for (const auto& entry : s.inflight) sent.push_back(&entry);
    std::ranges::stable_sort(sent, {}, [](const auto* entry) { return entry->second.send_order; });
    for (const auto* entry : sent) out.push_back(Resend{entry->first, entry->second.stage, entry->second.publish});
    return out;
}

}  // namespace mqtt_engine::session
