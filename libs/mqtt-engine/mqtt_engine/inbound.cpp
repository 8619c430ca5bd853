#include <mqtt_engine/inbound.hpp>

#include <mqtt_engine/packet_log.hpp>
#include <mqtt_engine/reason_codes.hpp>
#include <mqtt_engine/received.hpp>
#include <mqtt_engine/send_path.hpp>
#include <mqtt_engine/session_loop.hpp>

#include <hvx_core/overloaded.hpp>

#include <mqtt_core/packet_summary.hpp>
#include <mqtt_core/reason_codes.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace mqtt_engine::session {

using namespace reason;

namespace {

using mqtt_core::Packet;

constexpr std::uint8_t disconnect_type = 14;
constexpr std::uint16_t unannounced_receive_maximum = 65'535;
constexpr std::size_t round_trips_kept = 40;

using Outcome = std::optional<Failure>;

// The limits this client announced in its CONNECT. MQTT 3.1.1 announces none, so a broker of that
// version is held to none.
std::uint16_t receive_maximum(const Session& s) {
    return s.settings.mqtt5() ? s.settings.receive_maximum.value_or(unannounced_receive_maximum)
                              : unannounced_receive_maximum;
}
std::uint16_t topic_alias_maximum(const Session& s) {
    return s.settings.mqtt5() ? s.settings.topic_alias_maximum.value_or(0) : 0;
}

std::uint16_t keep_alive(const Session& s) {
    return s.negotiated ? s.negotiated->keep_alive_s : s.settings.keep_alive_s;
}

std::string summary_of(const Session& s, const Packet& packet, std::optional<std::string_view> topic = std::nullopt) {
    return mqtt_core::packet_summary(packet, topic, s.settings.version, keep_alive(s));
}

std::optional<std::uint64_t> link_to(const Session& s, bool outbound, std::uint16_t pid) {
    auto found = s.packet_links.find({outbound, pid});
    if (found == s.packet_links.end()) return std::nullopt;
    return found->second;
}

// Milliseconds on the monotonic clock, saturating at the largest unsigned 32-bit value.
std::uint32_t elapsed_ms(MonoClock::time_point since, MonoClock::time_point now) {
    if (now <= since) return 0;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count();
    return static_cast<std::uint32_t>(std::min<std::int64_t>(ms, std::numeric_limits<std::uint32_t>::max()));
}

LoggedPacket inbound_row(const Packet& packet, std::span<const std::uint8_t> bytes, std::string summary,
                         std::optional<std::string> topic = std::nullopt, std::optional<std::uint64_t> answers = std::nullopt) {
    return LoggedPacket{&packet, 0, mqtt_core::Bytes(bytes.begin(), bytes.end()), std::move(summary), std::move(topic),
                        answers, false};
}

void settle_request(ConnState& c, const InflightPublish& sent, std::uint8_t code, std::uint32_t round_trip,
                    RequestStage success) {
    if (!sent.request) return;
    PublishRequest* record = c.find_request(*sent.request);
    if (!record) return;
    // A QoS 2 request keeps its PUBREC's code when the PUBCOMP arrives: both tell the user something.
    if (success == RequestStage::Acknowledged && record->qos == mqtt_core::QoS::ExactlyOnce) record->complete_code = code;
    else record->ack_code = code;
    record->round_trip_ms = round_trip;
    record->status = code < failure_threshold ? success : RequestStage::Refused;
}

// The packet of an acknowledgement owed to the broker: sent now, or held while `hold_acks` is on.
asio::awaitable<Outcome> acknowledge(Session& s, Connection& link, Packet ack, std::optional<std::string> topic,
                                     std::uint64_t answers) {
    if (s.hold_acks) {
        s.held_acks.push_back(HeldAck{std::move(ack), answers, std::move(topic)});
        publish_inbound_in_flight(s);
        co_return std::nullopt;
    }
    auto sent = co_await send_packet(s, link, std::move(ack), std::move(topic), answers);
    if (!sent) co_return std::move(sent.error());
    co_return std::nullopt;
}

asio::awaitable<Outcome> handle_publish(Session& s, Connection& link, const Packet& packet,
                                        std::span<const std::uint8_t> bytes) {
    const auto& p = std::get<mqtt_core::Publish>(packet);
    std::string topic = p.topic;
    if (const auto alias = p.props.first<mqtt_core::TopicAlias>()) {
        if (!p.topic.empty()) {
            const std::uint16_t maximum = topic_alias_maximum(s);
            if (*alias > maximum)
                co_return co_await close_for_violation(s, link, failures::alias_above_maximum(*alias, maximum),
                                                       topic_alias_invalid);
            s.inbound_aliases[*alias] = p.topic;
        } else if (auto known = s.inbound_aliases.find(*alias); known != s.inbound_aliases.end()) {
            topic = known->second;
        } else {
            co_return co_await close_for_violation(s, link, failures::alias_not_set(*alias), topic_alias_invalid);
        }
    }

    // MQTT 5.0 §4.3.3: until its PUBREL, a QoS 2 identifier names the same message; the DUP flag plays
    // no part. QoS 0 and 1 have no duplicates to detect.
    const bool duplicate = p.qos == mqtt_core::QoS::ExactlyOnce && s.qos2_received.contains(p.pid);
    if (p.qos != mqtt_core::QoS::AtMostOnce && !duplicate && inbound_in_flight(s) >= receive_maximum(s))
        co_return co_await close_for_violation(s, link, failures::receive_maximum_exceeded(receive_maximum(s)),
                                               receive_maximum_exceeded);

    const std::int64_t arrival = s.clock->unix_ms();
    std::string summary = duplicate ? fmt::format("duplicate of {} · not delivered again", p.pid)
                                    : summary_of(s, packet, std::string_view(topic));
    const bool acknowledged = p.qos != mqtt_core::QoS::AtMostOnce;
    std::optional<std::string> shown;
    if (acknowledged) shown = topic;
    Delivered delivered = deliver_publish(s, Delivery{&packet, std::move(topic), bytes, std::move(summary), arrival, duplicate});
    const std::uint64_t seq = delivered.seq;

    Outcome acked = std::nullopt;
    switch (p.qos) {
    case mqtt_core::QoS::AtMostOnce: break;
    case mqtt_core::QoS::AtLeastOnce:
        acked = co_await acknowledge(s, link, mqtt_core::PubAck{{p.pid, 0, {}}}, std::move(shown), seq);
        break;
    case mqtt_core::QoS::ExactlyOnce:
        s.qos2_received.insert(p.pid);
        publish_inbound_in_flight(s);
        acked = co_await acknowledge(s, link, mqtt_core::PubRec{{p.pid, 0, {}}}, std::move(shown), seq);
        break;
    }
    if (acked || !delivered.rebirth) co_return acked;
    const auto& [group, node] = *delivered.rebirth;
    co_return co_await publish(s, link, rebirth_request(group, node, s.clock->unix_ms()), std::nullopt);
}

// PUBACK, or PUBCOMP: an outbound publish completed.
asio::awaitable<Outcome> handle_completion(Session& s, Connection& link, const Packet& packet, const mqtt_core::Ack& ack,
                                           std::span<const std::uint8_t> bytes) {
    const auto answers = link_to(s, true, ack.pid);
    std::optional<InflightPublish> done;
    if (auto found = s.inflight.find(ack.pid); found != s.inflight.end()) {
        done = std::move(found->second);
        s.inflight.erase(found);
    }
    const auto now = s.clock->now();
    std::optional<std::string> topic;
    if (done) topic = done->publish.topic;
    log_packet(s, inbound_row(packet, bytes, summary_of(s, packet), std::move(topic), answers), [&](ConnState& c, PacketRecord&) {
        if (done) settle_request(c, *done, ack.reason, elapsed_ms(done->sent_at, now), RequestStage::Acknowledged);
    });
    co_return co_await pump_queue(s, link);
}

asio::awaitable<Outcome> handle_pubrec(Session& s, Connection& link, const Packet& packet, const mqtt_core::Ack& ack,
                                       std::span<const std::uint8_t> bytes) {
    const auto answers = link_to(s, true, ack.pid);
    auto found = s.inflight.find(ack.pid);
    const bool known = found != s.inflight.end();
    std::optional<std::string> topic;
    std::optional<InflightPublish> settled;
    if (known) {
        found->second.stage = InflightPublish::awaiting_pubcomp;
        topic = found->second.publish.topic;
        settled = found->second;
    }
    const auto now = s.clock->now();
    const auto row = log_packet(s, inbound_row(packet, bytes, summary_of(s, packet), topic, answers), [&](ConnState& c, PacketRecord&) {
        if (settled) settle_request(c, *settled, ack.reason, elapsed_ms(settled->sent_at, now), RequestStage::Received);
    });
    if (ack.reason >= failure_threshold) {
        if (known) s.inflight.erase(found);
        co_return co_await pump_queue(s, link);
    }
    const std::uint8_t code = known || !s.settings.mqtt5() ? 0 : packet_id_not_found;
    auto sent = co_await send_packet(s, link, mqtt_core::PubRel{{ack.pid, code, {}}}, std::move(topic), row);
    if (!sent) co_return std::move(sent.error());
    co_return std::nullopt;
}

asio::awaitable<Outcome> handle_pubrel(Session& s, Connection& link, const Packet& packet, const mqtt_core::Ack& ack,
                                       std::span<const std::uint8_t> bytes) {
    const auto row = log_packet(s, inbound_row(packet, bytes, summary_of(s, packet), std::nullopt, link_to(s, true, ack.pid)));
    const bool known = s.qos2_received.erase(ack.pid) > 0;
    publish_inbound_in_flight(s);
    const std::uint8_t code = known || !s.settings.mqtt5() ? 0 : packet_id_not_found;
    auto sent = co_await send_packet(s, link, mqtt_core::PubComp{{ack.pid, code, {}}}, std::nullopt, row);
    if (!sent) co_return std::move(sent.error());
    co_return std::nullopt;
}

void handle_suback(Session& s, const Packet& packet, const mqtt_core::SubAck& ack, std::span<const std::uint8_t> bytes) {
    const auto answers = link_to(s, true, ack.pid);
    std::optional<std::size_t> index;
    if (auto found = s.pending_subacks.find(ack.pid); found != s.pending_subacks.end()) {
        index = found->second;
        s.pending_subacks.erase(found);
    }
    std::optional<std::string> filter;
    std::optional<std::uint8_t> asked;
    if (index && *index < s.subs.size()) {
        filter = s.subs[*index].filter;
        asked = static_cast<std::uint8_t>(s.subs[*index].opts.qos);
    }
    std::string summary = summary_of(s, packet);
    if (asked && !ack.codes.empty() && ack.codes.front() < failure_threshold && ack.codes.front() < *asked)
        summary += fmt::format(" (asked {})", *asked);
    log_packet(s, inbound_row(packet, bytes, std::move(summary), std::move(filter), answers), [&](ConnState& c, PacketRecord&) {
        if (!index || *index >= c.subscriptions.size()) return;
        auto& item = c.subscriptions[*index];
        // A SUBACK without any code counts as refused with 0x80 Unspecified error.
        const std::uint8_t code = ack.codes.empty() ? failure_threshold : ack.codes.front();
        item.state = code <= 2 ? SubscriptionItem::granted : SubscriptionItem::refused;
        item.code = code;
    });
}

void handle_unsuback(Session& s, const Packet& packet, const mqtt_core::UnsubAck& ack, std::span<const std::uint8_t> bytes) {
    const auto answers = link_to(s, true, ack.pid);
    std::optional<std::string> filter;
    if (auto found = s.pending_unsubacks.find(ack.pid); found != s.pending_unsubacks.end()) {
        filter = std::move(found->second);
        s.pending_unsubacks.erase(found);
    }
    log_packet(s, inbound_row(packet, bytes, summary_of(s, packet), filter, answers));
    if (!filter) return;
    std::erase(s.unconfirmed_unsubscribes, *filter);
    // A refusal (MQTT 5.0 §3.11.3, 0x80 or more) leaves the subscription with the broker, which goes
    // on delivering on it: it stays listed, and its row in the packet log tells why. A 3.1.1
    // UNSUBACK carries no code.
    const bool refused = !ack.codes.empty() && ack.codes.front() >= failure_threshold;
    if (!refused) s.remove_subscription(*filter);
}

void handle_pingresp(Session& s, const Packet& packet, std::span<const std::uint8_t> bytes) {
    std::string summary = "unexpected";
    std::optional<std::uint64_t> answers;
    std::optional<std::pair<std::int64_t, std::uint64_t>> round_trip;
    if (s.ping_sent_at) {
        const std::uint32_t ms = elapsed_ms(*s.ping_sent_at, s.clock->now());
        summary = fmt::format("round trip {} ms", ms);
        answers = s.ping_seq;
        round_trip = std::pair{s.clock->unix_ms(), std::uint64_t{ms}};
    }
    s.ping_sent_at.reset();
    log_packet(s, inbound_row(packet, bytes, std::move(summary), std::nullopt, answers), [&](ConnState& c, PacketRecord&) {
        if (round_trip) push_bounded(c.round_trips, *round_trip, round_trips_kept);
    });
}

Failure handle_disconnect(Session& s, const Packet& packet, const mqtt_core::Disconnect& d, std::span<const std::uint8_t> bytes) {
    const auto reason = d.props.reason_string();
    const std::int64_t now = s.clock->unix_ms();
    log_packet(s, inbound_row(packet, bytes, summary_of(s, packet)), [&](ConnState& c, PacketRecord& row) {
        row.attention = true;
        c.last_disconnect = LastDisconnect{d.reason, std::string(mqtt_core::reason_code_name(d.reason, disconnect_type, s.settings.mqtt5())),
                                           reason, now};
    });
    return failures::broker_disconnect(d.reason, reason);
}

void log_unexpected(Session& s, const Packet& packet, std::span<const std::uint8_t> bytes) {
    log_packet(s, inbound_row(packet, bytes, fmt::format("{} from the broker (not expected by a client)", mqtt_core::packet_name(packet))));
}

}  // namespace

std::uint64_t inbound_in_flight(const Session& s) {
    const auto held_pubacks = std::ranges::count_if(
        s.held_acks, [](const HeldAck& a) { return std::holds_alternative<mqtt_core::PubAck>(a.packet); });
    return s.qos2_received.size() + static_cast<std::uint64_t>(held_pubacks);
}

void publish_inbound_in_flight(Session& s) {
    const std::uint64_t count = inbound_in_flight(s);
    s.change_entry([&](ConnState& c) { c.inbound_in_flight = count; });
}

asio::awaitable<Failure> close_for_violation(Session& s, Connection& link, Failure violation, std::uint8_t code) {
    if (s.settings.mqtt5()) (void)co_await send_packet(s, link, mqtt_core::Disconnect{code, {}});
    co_await link.transport.shutdown_send();
    co_return violation;
}

asio::awaitable<std::optional<Failure>> handle_inbound(Session& s, Connection& link, std::span<const std::uint8_t> bytes,
                                                       const mqtt_core::Decoded<mqtt_core::DecodedPacket>& decoded) {
    if (!decoded) {
        const std::string error = decoded.error().fmt();
        if (!bytes.empty() && (bytes[0] >> 4) != 0) {
            LoggedPacket row{nullptr, static_cast<std::uint8_t>(bytes[0] >> 4), mqtt_core::Bytes(bytes.begin(), bytes.end()),
                             fmt::format("does not decode: {}", error), std::nullopt, std::nullopt, false};
            log_packet(s, std::move(row), [](ConnState&, PacketRecord& r) {
                r.code = malformed_packet;
                r.attention = true;
            });
        }
        const bool protocol = decoded.error().kind == mqtt_core::DecodeErrorKind::ProtocolError;
        co_return co_await close_for_violation(s, link, failures::bad_packet(error), protocol ? protocol_error : malformed_packet);
    }
    const Packet& packet = decoded->packet;
    using namespace mqtt_core;
    if (std::holds_alternative<Publish>(packet)) co_return co_await handle_publish(s, link, packet, bytes);
    if (const auto* a = std::get_if<PubAck>(&packet)) co_return co_await handle_completion(s, link, packet, *a, bytes);
    if (const auto* a = std::get_if<PubComp>(&packet)) co_return co_await handle_completion(s, link, packet, *a, bytes);
    if (const auto* a = std::get_if<PubRec>(&packet)) co_return co_await handle_pubrec(s, link, packet, *a, bytes);
    if (const auto* a = std::get_if<PubRel>(&packet)) co_return co_await handle_pubrel(s, link, packet, *a, bytes);
    if (const auto* a = std::get_if<SubAck>(&packet)) {
        handle_suback(s, packet, *a, bytes);
        co_return std::nullopt;
    }
    if (const auto* a = std::get_if<UnsubAck>(&packet)) {
        handle_unsuback(s, packet, *a, bytes);
        co_return std::nullopt;
    }
    if (std::holds_alternative<PingResp>(packet)) {
        handle_pingresp(s, packet, bytes);
        co_return std::nullopt;
    }
    if (const auto* d = std::get_if<Disconnect>(&packet)) co_return handle_disconnect(s, packet, *d, bytes);
    if (std::holds_alternative<Auth>(packet)) {
        log_unexpected(s, packet, bytes);
        co_return co_await close_for_violation(s, link, failures::auth_from_broker(), protocol_error);
    }
    log_unexpected(s, packet, bytes);  // CONNECT, CONNACK, SUBSCRIBE, UNSUBSCRIBE, PINGREQ
    co_return std::nullopt;
}

}  // namespace mqtt_engine::session
