#include <mqtt_engine/connect.hpp>

#include <mqtt_engine/packet_log.hpp>
#include <mqtt_engine/send_path.hpp>

#include <hvx_core/async_wait.hpp>

#include <mqtt_core/decode.hpp>
#include <mqtt_core/encode.hpp>
#include <mqtt_core/packet_summary.hpp>
#include <mqtt_core/sparkplug/topic.hpp>

#include <asio/experimental/awaitable_operators.hpp>
#include <asio/ssl/error.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <span>

namespace mqtt_engine {
namespace {

namespace async = hvx_core::async;

void reset_connection_tables(session::Session& s) {
    s.inbound_aliases.clear();
    s.outbound_aliases.clear();
    s.packet_links.clear();
    s.pending_subacks.clear();
    s.pending_unsubacks.clear();
    s.recent_publishes.clear();
    s.held_acks.clear();
    s.change_entry([](ConnState& c) { c.aliases_in_use = 0; });
}

void add_note(std::vector<std::string>& notices, const std::string& note) {
    if (std::ranges::find(notices, note) == notices.end()) notices.push_back(note);
}

template <class T>
std::uint8_t flag_value(const mqtt_core::Properties& props, std::uint8_t absent) {
    auto v = props.first<T>();
    return v ? *v : absent;
}

}  // namespace

std::string sparkplug_state_payload(bool online, std::int64_t time_ms) {
    return fmt::format("{{\"online\":{},\"timestamp\":{}}}", online ? "true" : "false", time_ms);
}

BuiltConnect build_connect(const SessionSettings& cfg, std::int64_t now_ms) {
    BuiltConnect out;
    mqtt_core::Connect& c = out.connect;
    c.version = cfg.version;
    c.client_id = cfg.client_id;
    c.clean_start = cfg.clean_start;
    c.keep_alive = cfg.keep_alive_s;
    c.username = cfg.user_name;
    if (cfg.password) c.password = mqtt_core::Bytes(cfg.password->reveal().begin(), cfg.password->reveal().end());

    mqtt_core::Properties wanted;
    if (cfg.session_expiry_s) wanted.push_back(mqtt_core::SessionExpiryInterval{*cfg.session_expiry_s});
    if (cfg.receive_maximum) wanted.push_back(mqtt_core::ReceiveMaximum{*cfg.receive_maximum});
    if (cfg.maximum_packet_size) wanted.push_back(mqtt_core::MaximumPacketSize{*cfg.maximum_packet_size});
    if (cfg.topic_alias_maximum) wanted.push_back(mqtt_core::TopicAliasMaximum{*cfg.topic_alias_maximum});
    if (cfg.request_problem_info)
        wanted.push_back(mqtt_core::RequestProblemInformation{static_cast<std::uint8_t>(*cfg.request_problem_info ? 1 : 0)});
    for (const auto& [name, value] : cfg.user_properties)
        wanted.push_back(mqtt_core::UserProperty{mqtt_core::StringPair{name, value}});
    if (cfg.mqtt5()) {
        c.props = std::move(wanted);
    } else if (!wanted.empty()) {
        std::string names;
        for (const auto& p : wanted) names += fmt::format("{}{}", names.empty() ? "" : ", ", p.name());
        out.notes.push_back(fmt::format("MQTT 3.1.1 has no properties: {} not sent", names));
    }

    if (cfg.sparkplug_host_id) {
        // The host's death certificate (Sparkplug 3.0 §5.5.2): retained, QoS 1, on its STATE topic.
        mqtt_core::Will will;
        will.topic = mqtt_core::sparkplug::SparkplugTopic::state(*cfg.sparkplug_host_id).fmt();
        const std::string payload = sparkplug_state_payload(false, now_ms);
        will.payload.assign(payload.begin(), payload.end());
        will.qos = mqtt_core::QoS::AtLeastOnce;
        will.retain = true;
        c.will = std::move(will);
    } else if (cfg.will) {
        mqtt_core::Will will;
        will.topic = cfg.will->topic;
        will.payload = cfg.will->payload;
        will.qos = static_cast<mqtt_core::QoS>(std::min<std::uint8_t>(cfg.will->qos, 2));
        will.retain = cfg.will->retain;
        if (cfg.mqtt5()) {
            if (cfg.will->delay_s) will.props.push_back(mqtt_core::WillDelayInterval{*cfg.will->delay_s});
            if (cfg.will->expiry_s) will.props.push_back(mqtt_core::MessageExpiryInterval{*cfg.will->expiry_s});
            if (cfg.will->payload_utf8) will.props.push_back(mqtt_core::PayloadFormatIndicator{1});
            if (cfg.will->content_type) will.props.push_back(mqtt_core::ContentType{*cfg.will->content_type});
        }
        c.will = std::move(will);
    }

    out.masked = c;
    if (out.masked.password) std::ranges::fill(*out.masked.password, static_cast<std::uint8_t>('*'));
    return out;
}

Negotiated negotiated_from(const mqtt_core::ConnAck& connack, const SessionSettings& cfg, std::string_view requested_client_id) {
    const auto& p = connack.props;
    Negotiated n;
    n.client_id = p.assigned_client_identifier().value_or(std::string(requested_client_id));
    n.keep_alive_s = p.first<mqtt_core::ServerKeepAlive>().value_or(cfg.keep_alive_s);
    n.session_expiry_s = p.first<mqtt_core::SessionExpiryInterval>().value_or(cfg.session_expiry_s.value_or(0));
    n.receive_maximum = std::max<std::uint16_t>(p.first<mqtt_core::ReceiveMaximum>().value_or(65'535), 1);
    n.maximum_qos = std::min<std::uint8_t>(p.first<mqtt_core::MaximumQos>().value_or(2), 2);
    n.retain_available = flag_value<mqtt_core::RetainAvailable>(p, 1) != 0;
    n.maximum_packet_size = p.first<mqtt_core::MaximumPacketSize>();
    n.topic_alias_maximum = p.first<mqtt_core::TopicAliasMaximum>().value_or(0);
    n.wildcard_available = flag_value<mqtt_core::WildcardSubscriptionAvailable>(p, 1) != 0;
    n.sub_ids_available = flag_value<mqtt_core::SubscriptionIdentifierAvailable>(p, 1) != 0;
    n.shared_available = flag_value<mqtt_core::SharedSubscriptionAvailable>(p, 1) != 0;
    return n;
}

namespace {

// Reads until one whole packet is in the buffer or the deadline passes.
asio::awaitable<std::expected<std::vector<std::uint8_t>, Failure>> read_connack_bytes(Connection& link,
                                                                                     async::Clock::time_point deadline,
                                                                                     std::uint64_t timeout_ms) {
    using namespace asio::experimental::awaitable_operators;
    asio::steady_timer timer(co_await asio::this_coro::executor, deadline);
    for (;;) {
        Framed framed = take_packet(link.buffer, link.read_limit);
        switch (framed.kind) {
        case Framed::Kind::Packet: co_return std::move(framed.packet);
        case Framed::Kind::TooLarge: co_return std::unexpected(failures::packet_too_large(framed.size, link.read_limit));
        case Framed::Kind::Malformed: co_return std::unexpected(failures::malformed_length());
        case Framed::Kind::NeedMore: break;
        }
        auto got = co_await (link.transport.read_into(link.buffer) || timer.async_wait(async::nothrow));
        if (got.index() == 1) co_return std::unexpected(failures::no_connack(timeout_ms));
        const std::error_code error = std::get<0>(got);
        if (is_end_of_stream(error)) co_return std::unexpected(failures::broker_closed());
        if (error) co_return std::unexpected(Failure::from_io_error(error));
    }
}

// A broker that speaks only MQTT 3.1.1 refuses an MQTT 5 CONNECT with a CONNACK of its own version
// (return code 0x01, MQTT 3.1.1 §3.1.2.2): four bytes without the Property Length of MQTT 5. The
// refusal read that way, if the bytes are one.
std::optional<mqtt_core::DecodedPacket> v311_refusal(const SessionSettings& cfg, std::span<const std::uint8_t> bytes) {
    constexpr std::size_t v311_connack_size = 4;
    if (!cfg.mqtt5() || bytes.size() != v311_connack_size) return std::nullopt;
    auto decoded = mqtt_core::decode_packet(bytes, mqtt_core::DecodeOptions{std::nullopt, mqtt_core::Version::V311, false});
    if (!decoded) return std::nullopt;
    const auto* connack = std::get_if<mqtt_core::ConnAck>(&decoded->packet);
    if (!connack || connack->code == 0) return std::nullopt;
    return std::move(*decoded);
}

}  // namespace

asio::awaitable<std::optional<Failure>> connect_session(session::Session& s, Connection& link, bool& was_up) {
    const SessionSettings& cfg = s.settings;
    reset_connection_tables(s);

    const std::int64_t state_timestamp = s.clock->unix_ms();
    BuiltConnect built = build_connect(cfg, state_timestamp);
    if (s.assigned_client_id) built.connect.client_id = built.masked.client_id = *s.assigned_client_id;
    s.state_timestamp_ms = state_timestamp;
    auto real = mqtt_core::encode_packet(mqtt_core::Packet{built.connect}, cfg.version);
    if (!real) co_return failures::connect_unencodable();
    auto masked_bytes = mqtt_core::encode_packet(mqtt_core::Packet{built.masked}, cfg.version);
    const std::error_code write_error = co_await link.transport.write_all(*real);
    // The real bytes hold the password: they are wiped as soon as they are written.
    std::ranges::fill(*real, std::uint8_t{0});
    if (built.connect.password) std::ranges::fill(*built.connect.password, std::uint8_t{0});
    if (write_error) co_return Failure::from_io_error(write_error);
    s.last_sent_at = s.clock->now();

    const mqtt_core::Packet masked_packet{built.masked};
    LoggedPacket logged{&masked_packet, 0, masked_bytes ? std::move(*masked_bytes) : mqtt_core::Bytes{},
                        mqtt_core::packet_summary(masked_packet, std::nullopt, cfg.version, cfg.keep_alive_s),
                        std::nullopt, std::nullopt, true};
    s.connect_seq = log_packet(s, std::move(logged), [&](ConnState& c, PacketRecord&) {
        for (const auto& note : built.notes) add_note(c.notices, note);
        c.last_connect = built.masked;
    });

    const std::uint64_t timeout_ms = std::max<std::uint64_t>(cfg.connect_timeout_ms, 1);
    const auto deadline = async::Clock::now() + std::chrono::milliseconds(timeout_ms);
    auto bytes = co_await read_connack_bytes(link, deadline, timeout_ms);
    if (!bytes) co_return std::move(bytes.error());

    // A CONNACK of the session's own version is also kept as the connection's CONNACK, in the same
    // change as its row.
    const auto log_connack = [&](const mqtt_core::Packet& packet, mqtt_core::Version version) {
        log_packet(s,
                   LoggedPacket{&packet, 0, std::move(*bytes),
                                mqtt_core::packet_summary(packet, std::nullopt, version, cfg.keep_alive_s), std::nullopt,
                                s.connect_seq, false, version},
                   [&](ConnState& c, PacketRecord&) {
                       if (version == cfg.version) c.last_connack = std::get<mqtt_core::ConnAck>(packet);
                   });
    };
    auto decoded = mqtt_core::decode_packet(*bytes, mqtt_core::DecodeOptions{std::nullopt, cfg.version, false});
    if (!decoded) {
        if (auto refusal = v311_refusal(cfg, *bytes)) {
            log_connack(refusal->packet, mqtt_core::Version::V311);
            co_return failures::connack_refused_by_v311_broker(std::get<mqtt_core::ConnAck>(refusal->packet).code);
        }
        co_return failures::connack_undecodable(decoded.error().fmt());
    }
    const auto* connack = std::get_if<mqtt_core::ConnAck>(&decoded->packet);
    if (!connack) co_return failures::before_connack(mqtt_core::packet_type(decoded->packet));
    log_connack(decoded->packet, cfg.version);
    if (connack->code != 0) co_return failures::connack_refused(connack->code, cfg.version, connack->props.reason_string());

    s.negotiated = negotiated_from(*connack, cfg, built.connect.client_id);
    if (auto assigned = connack->props.assigned_client_identifier(); assigned && cfg.client_id.empty())
        s.assigned_client_id = std::move(assigned);
    const bool again = was_up;
    was_up = true;
    s.mark_up(*s.negotiated, again);

    if (connack->session_present) {
        for (auto& entry : session::resend_list(s)) {
            mqtt_core::Packet packet = entry.publish;
            if (entry.stage == session::InflightPublish::awaiting_pubcomp) {
                packet = mqtt_core::PubRel{mqtt_core::Ack{entry.pid, 0, {}}};
            } else {
                std::get<mqtt_core::Publish>(packet).dup = true;
            }
            auto sent = co_await session::send_packet(s, link, std::move(packet));
            if (!sent) co_return std::move(sent.error());
        }
        if (auto failed = co_await session::resend_unsubscribes(s, link)) co_return failed;
    } else {
        s.qos2_received.clear();
        const auto lost = session::inflight_requests(s);
        session::clear_inflight(s);
        session::fail_session_lost(s, lost);
        session::forget_unconfirmed_unsubscribes(s);
    }

    // A filter being unsubscribed from stays listed until its UNSUBACK but is not subscribed again.
    const auto unsubscribing = [&](const SubscriptionItem& item) {
        return std::ranges::find(s.unconfirmed_unsubscribes, item.filter) != s.unconfirmed_unsubscribes.end();
    };
    std::vector<std::size_t> unsent;
    s.shared->read([&](const shared::State& state) {
        if (const ConnState* c = state.find(cfg.conn_id); c && c->generation == s.generation)
            for (std::size_t i = 0; i < c->subscriptions.size(); ++i)
                if (c->subscriptions[i].state == SubscriptionItem::not_sent && !unsubscribing(c->subscriptions[i]))
                    unsent.push_back(i);
        return 0;
    });
    for (std::size_t index : unsent)
        if (auto failed = co_await session::send_subscribe(s, link, index)) co_return failed;

    if (cfg.sparkplug_host_id) {
        Outgoing birth;
        birth.topic = mqtt_core::sparkplug::SparkplugTopic::state(*cfg.sparkplug_host_id).fmt();
        const std::string payload = sparkplug_state_payload(true, state_timestamp);
        birth.payload.assign(payload.begin(), payload.end());
        birth.qos = mqtt_core::QoS::AtLeastOnce;
        birth.retain = true;
        if (auto failed = co_await session::publish(s, link, std::move(birth), std::nullopt)) co_return failed;
    }
    if (auto failed = co_await session::pump_queue(s, link)) co_return failed;
    link.read_limit = read_limit_of(cfg);
    co_return std::nullopt;
}

}  // namespace mqtt_engine
