#include <mqtt_ui/publish/state.hpp>

#include <mqtt_ui/views/text.hpp>

#include <mqtt_core/encode.hpp>
#include <mqtt_core/reason_codes.hpp>
#include <mqtt_core/sparkplug/pb_writer.hpp>
#include <mqtt_core/sparkplug/topic.hpp>
#include <mqtt_core/text.hpp>
#include <mqtt_core/topic.hpp>

#include <hvx_core/ascii.hpp>
#include <hvx_core/json_strict.hpp>
#include <hvx_core/unicode_text.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace mqtt_ui::publish {
namespace {

namespace sp = mqtt_core::sparkplug;
namespace icons = tessel_ui::icons;
using mqtt_engine::RequestStage;

constexpr std::uint8_t puback_type = 4;
constexpr std::uint8_t pubrec_type = 5;
constexpr std::uint8_t pubcomp_type = 7;
constexpr std::int64_t read_back_wait_ms = 1'501;

// An optional sign, then decimal digits only.
std::optional<std::int64_t> parse_integer(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    const std::string_view digits = text.front() == '-' ? text.substr(1) : text;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Ordinary decimal and exponent notation; no "inf" or "nan", no hexadecimal floats.
template <class F>
std::optional<F> parse_floating(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string_view::npos) return std::nullopt;
    F value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<sp::TypedValue> metric_value(const MetricDraft& metric, std::string& problem) {
    const std::string_view text = hvx_core::unicode::trim(metric.value);
    problem = "Not a number of that datatype";
    switch (metric.datatype) {
    case sp::datatype::Float:
        if (auto v = parse_floating<float>(text)) return sp::TypedValue{sp::TypedValue::Float{*v}};
        return std::nullopt;
    case sp::datatype::Double:
        if (auto v = parse_floating<double>(text)) return sp::TypedValue{sp::TypedValue::Double{*v}};
        return std::nullopt;
    case sp::datatype::Boolean: {
        const std::string lower = hvx_core::ascii::lower(text);
        if (lower == "1" || lower == "true") return sp::TypedValue{sp::TypedValue::Boolean{true}};
        if (lower == "0" || lower == "false") return sp::TypedValue{sp::TypedValue::Boolean{false}};
        problem = "Boolean takes true or false";
        return std::nullopt;
    }
    case sp::datatype::String:
    case sp::datatype::Text:
        return sp::TypedValue{sp::TypedValue::Text{std::string(text)}};
    default:
        if (auto v = parse_integer(text)) return sp::TypedValue{sp::TypedValue::Int{*v}};
        return std::nullopt;
    }
}

bool parses_as_json(std::span<const std::uint8_t> bytes) {
    if (!mqtt_core::looks_like_json(bytes)) return false;
    return hvx_core::json::parse_strict(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())).has_value();
}

mqtt_core::Properties build_properties(const PublishDialog& d, const PublishPreview& p) {
    mqtt_core::Properties props;
    if (!d.metric && !p.payload.empty() && mqtt_core::text::valid_utf8(p.payload)) props.items.emplace_back(mqtt_core::PayloadFormatIndicator{1});
    if (auto expiry = parse_expiry(d.expiry)) props.items.emplace_back(mqtt_core::MessageExpiryInterval{*expiry});
    const std::string_view content_type = hvx_core::unicode::trim(d.content_type);
    if (!content_type.empty()) props.items.emplace_back(mqtt_core::ContentType{std::string(content_type)});
    else if (p.payload_is_json) props.items.emplace_back(mqtt_core::ContentType{"application/json"});
    const std::string_view response_topic = hvx_core::unicode::trim(d.response_topic);
    if (!response_topic.empty()) props.items.emplace_back(mqtt_core::ResponseTopic{std::string(response_topic)});
    for (auto& pair : parse_user_properties(d.user_properties)) props.items.emplace_back(mqtt_core::UserProperty{std::move(pair)});
    return props;
}

std::uint8_t sent_qos(std::uint8_t qos) { return qos > 2 ? 0 : qos; }

bool is_connected(const mqtt_engine::ConnState* session) {
    return session && std::holds_alternative<mqtt_engine::SessionStatus::Up>(session->status.value);
}

// The first line of a request's record and whether the record's outcome is final.
std::pair<OutcomeLine, bool> outcome_line(const mqtt_engine::PublishRequest& r, bool v5) {
    const std::string pid = r.packet_id ? fmt::format(" · packet id {}", *r.packet_id) : std::string();
    const std::string rtt = r.round_trip_ms ? fmt::format(" · {} ms", *r.round_trip_ms) : std::string();
    if (const auto* text = std::get_if<std::string>(&r.status))
        return {{fmt::format("Not sent: {}", *text), icons::x_circle, OutcomeLine::failed}, true};
    const auto stage = std::get<RequestStage>(r.status);
    const std::uint8_t code = r.ack_code.value_or(0);
    const bool qos2 = r.qos == mqtt_core::QoS::ExactlyOnce;
    switch (stage) {
    case RequestStage::Pending:
        return {{"Queued: the broker's Receive Maximum is full", icons::clock, OutcomeLine::pending}, false};
    case RequestStage::Sent:
    case RequestStage::Received:
        if (r.qos == mqtt_core::QoS::AtMostOnce)
            return {{"QoS 0: the broker sends no acknowledgement; only a read-back proves it arrived", icons::info,
                     OutcomeLine::pending},
                    true};
        return {{fmt::format("PUBLISH sent{}, waiting for the acknowledgement…", pid), icons::refresh_cw, OutcomeLine::pending},
                false};
    case RequestStage::Refused: {
        // A QoS 2 exchange can fail at either step: the code shown is the packet's that refused.
        const bool at_pubcomp = qos2 && r.complete_code;
        const std::uint8_t refused = at_pubcomp ? *r.complete_code : code;
        const std::uint8_t type = at_pubcomp ? pubcomp_type : qos2 ? pubrec_type : puback_type;
        return {{fmt::format("The broker refused it: 0x{:02X} {}", refused, mqtt_core::reason_code_name(refused, type, v5)),
                 icons::x_circle, OutcomeLine::failed},
                true};
    }
    case RequestStage::Acknowledged:
        break;
    }
    if (qos2) {
        const std::uint8_t complete = r.complete_code.value_or(0);
        return {{fmt::format("PUBREC 0x{:02X} → PUBREL → PUBCOMP 0x{:02X} {}{}{}", code, complete,
                             mqtt_core::reason_code_name(complete, pubcomp_type, v5), pid, rtt),
                 icons::check_circle_2, OutcomeLine::done},
                true};
    }
    const std::string_view name = mqtt_core::reason_code_name(code, puback_type, v5);
    if (code == 0x10)
        return {{fmt::format("PUBACK 0x10 {}{}{}: accepted, but nobody subscribes to it", name, pid, rtt), icons::check_circle_2,
                 OutcomeLine::done},
                true};
    return {{fmt::format("PUBACK 0x{:02X} {}{}{}", code, name, pid, rtt), icons::check_circle_2, OutcomeLine::done}, true};
}

std::string subscription_label(const mqtt_engine::SubscriptionItem& s) {
    return fmt::format("{} {}", s.id ? std::to_string(*s.id) : std::string(), s.filter);
}

}  // namespace

bool is_sparkplug_command(std::string_view topic) {
    const auto parsed = sp::SparkplugTopic::parse(topic);
    if (!parsed || !parsed->as_message()) return false;
    const auto type = parsed->as_message()->message_type;
    return type == sp::MessageType::NCmd || type == sp::MessageType::DCmd;
}

std::string_view confirmation_word(std::string_view topic) {
    const auto end = topic.find_last_not_of('/');
    if (end == std::string_view::npos) return topic;
    return mqtt_core::topic::last_level(topic.substr(0, end + 1));
}

PublishDialog open_publish(const PublishOpening& opening, const std::vector<std::uint8_t>* stored_payload) {
    PublishDialog d;
    d.conn = opening.conn;
    d.topic = opening.topic.value_or(std::string());
    const bool command = is_sparkplug_command(d.topic);
    if (opening.payload) d.payload = *opening.payload;
    else if (!command && stored_payload && mqtt_core::text::valid_utf8(*stored_payload))
        d.payload = std::string(stored_payload->begin(), stored_payload->end());
    if (command) {
        if (d.topic.find("/NCMD/") != std::string::npos)
            d.metric = MetricDraft{"Node Control/Rebirth", "true", static_cast<std::uint8_t>(sp::datatype::Boolean)};
        else
            d.metric = MetricDraft{"setpoint", "-18.0", static_cast<std::uint8_t>(sp::datatype::Float)};
    }
    d.qos = opening.qos.value_or(command ? 0 : 1);
    d.retain = opening.retain;
    d.clear = opening.clear;
    return d;
}

MetricPayload metric_payload(const MetricDraft& metric, std::uint64_t now_ms) {
    std::string problem;
    auto value = metric_value(metric, problem);
    if (!value) return {{}, std::move(problem)};
    sp::Metric m = sp::Metric::make(metric.name, metric.datatype, std::move(*value));
    if (!m.value) return {{}, std::string("Not a number of that datatype")};  // out of the datatype's range
    m.timestamp = now_ms;
    sp::Payload payload;
    payload.timestamp = now_ms;
    payload.metrics.push_back(std::move(m));
    return {sp::pb::encode_payload(payload), std::nullopt};
}

std::optional<std::uint32_t> parse_expiry(std::string_view text) {
    text = hvx_core::unicode::trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
    return value;
}

std::vector<mqtt_core::StringPair> parse_user_properties(std::string_view text) {
    std::vector<mqtt_core::StringPair> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t cut = text.find_first_of(",;\n", start);
        const std::string_view piece = hvx_core::unicode::trim(text.substr(start, cut == std::string_view::npos ? text.npos : cut - start));
        if (!piece.empty()) {
            const auto eq = piece.find('=');
            if (eq == std::string_view::npos) out.push_back({std::string(piece), {}});
            else out.push_back({std::string(hvx_core::unicode::trim(piece.substr(0, eq))), std::string(hvx_core::unicode::trim(piece.substr(eq + 1)))});
        }
        if (cut == std::string_view::npos) break;
        start = cut + 1;
    }
    return out;
}

std::optional<std::string> topic_problem(std::string_view topic) {
    if (hvx_core::unicode::trim(topic).empty()) return "The topic is empty";
    if (topic.find_first_of("+#") != std::string_view::npos) return "Wildcards + and # are for subscriptions, not for a topic name";
    if (topic.front() == '$') return "Topics starting with $ belong to the broker";
    if (auto checked = mqtt_core::topic::check_topic_name(topic); !checked) return checked.error().fmt();
    return std::nullopt;
}

PublishPreview preview_publish(const PublishDialog& d, const store::Profile& profile, const mqtt_engine::ConnState* session,
                               std::uint64_t now_ms) {
    PublishPreview p;
    p.v5 = profile.version != 4;
    if (d.clear) {
        // Nothing but the empty retained message.
    } else if (d.metric) {
        MetricPayload made = metric_payload(*d.metric, now_ms);
        p.payload = std::move(made.bytes);
        p.payload_problem = std::move(made.problem);
    } else {
        p.payload.assign(d.payload.begin(), d.payload.end());
        p.payload_is_json = parses_as_json(p.payload);
    }
    if (!d.clear && p.v5) p.props = build_properties(d, p);
    p.topic_problem = topic_problem(d.topic);

    mqtt_core::Publish publish;
    publish.qos = static_cast<mqtt_core::QoS>(sent_qos(d.qos));
    publish.retain = d.retain;
    publish.topic = d.topic;
    // The session numbers the real packet; 1 stands in for it and has the same length.
    if (publish.qos != mqtt_core::QoS::AtMostOnce) publish.pid = 1;
    publish.props = p.props;
    publish.payload = p.payload;
    auto encoded = mqtt_core::encode_packet_annotated(mqtt_core::Packet{std::move(publish)},
                                                      p.v5 ? mqtt_core::Version::V5 : mqtt_core::Version::V311, true);
    if (encoded) {
        p.packet = std::move(encoded->bytes);
        p.fields = std::move(encoded->fields);
        if (session && session->negotiated && session->negotiated->maximum_packet_size &&
            *session->negotiated->maximum_packet_size < p.packet.size())
            p.over_limit = *session->negotiated->maximum_packet_size;
    }
    return p;
}

KeptPreview::Key KeptPreview::key_of(const PublishDialog& d, const store::Profile& profile, const mqtt_engine::ConnState* session) {
    Key key{d.topic, d.expiry, d.content_type, d.response_topic, d.user_properties, d.retain, d.clear, d.qos, profile.version, std::nullopt};
    if (session && session->negotiated) key.maximum_packet_size = session->negotiated->maximum_packet_size;
    return key;
}

const PublishPreview& KeptPreview::get(const PublishDialog& d, const store::Profile& profile, const mqtt_engine::ConnState* session,
                                       std::uint64_t now_ms) {
    Key key = key_of(d, profile, session);
    const bool same_payload = d.clear || d.payload.revision() == payload_revision_;
    if (d.metric || !same_payload || key_ != key) {
        preview_ = preview_publish(d, profile, session, now_ms);
        key_ = std::move(key);
        payload_revision_ = d.payload.revision();
    }
    return preview_;
}

bool can_publish(const PublishDialog& d, const PublishPreview& p, const store::Profile& profile, const mqtt_engine::ConnState* session) {
    if (d.sent || p.has_problem() || !is_connected(session) || profile.safety == store::Safety::ReadOnly) return false;
    if (profile.safety == store::Safety::Live) return d.confirm == confirmation_word(d.topic);
    return true;
}

mqtt_engine::EngineCommand publish_command(const PublishDialog& d, const PublishPreview& p, std::uint64_t request) {
    mqtt_engine::Outgoing out;
    out.topic = d.topic;
    out.qos = static_cast<mqtt_core::QoS>(sent_qos(d.qos));
    out.retain = d.retain;
    out.payload = p.payload;
    out.props = p.props;
    return mqtt_engine::EngineCommand{mqtt_engine::EngineCommand::Publish{d.conn, std::move(out), request}};
}

std::pair<std::string, std::string> publish_notice(const PublishDialog& d, const store::Profile& profile) {
    std::string title = d.clear ? std::string("Retained message cleared") : fmt::format("Published to {}", mqtt_core::topic::last_level(d.topic));
    return {std::move(title), fmt::format("{} · QoS {}{}", profile.name, d.qos, d.retain ? " · retained" : "")};
}

void track_publish(PublishDialog& d, const mqtt_engine::ConnState& session, std::int64_t now_ms) {
    const mqtt_engine::PublishRequest* r = session.find_request(d.request);
    if (!r) {
        d.lines = {{fmt::format("PUBLISH {}…", d.topic), icons::refresh_cw, OutcomeLine::pending}};
        return;
    }
    auto [first, final] = outcome_line(*r, session.mqtt5);
    std::vector<OutcomeLine> lines{std::move(first)};
    const bool waited = now_ms - d.sent_at >= read_back_wait_ms;
    if (final) {
        const auto matches = mqtt_engine::matching_subscriptions(session.subscriptions, d.topic);
        if (r->echo) {
            const mqtt_engine::SubscriptionItem* via = nullptr;
            for (const auto* s : matches)
                if (s->id && std::find(r->echo->sub_ids.begin(), r->echo->sub_ids.end(), *s->id) != r->echo->sub_ids.end()) {
                    via = s;
                    break;
                }
            if (!via && !matches.empty()) via = matches.front();
            const std::string size = r->payload_len == 0       ? std::string("zero length")
                                     : r->echo->same_payload ? fmt::format("{} bytes, identical", r->payload_len)
                                                             : std::string("the payload differs");
            lines.push_back({fmt::format("Seen again on subscription {} at {} · {} ms · {}{}", via ? subscription_label(*via) : "",
                                         views::format_time_ms(static_cast<std::int64_t>(r->echo->time_ms)),
                                         static_cast<std::int64_t>(r->echo->time_ms) - d.sent_at, size,
                                         r->echo->retain ? " · RETAIN 1 (retain as published)" : ""),
                             icons::check_circle_2, OutcomeLine::done});
        } else if (waited) {
            std::string text;
            if (matches.empty()) text = "No subscription of this session matches: subscribe to the topic to read it back";
            else if (std::any_of(matches.begin(), matches.end(), [](const auto* s) { return !s->opts.no_local; }))
                text = "Not seen again yet on a matching subscription";
            else
                text = fmt::format("Subscription {} has No Local: the broker does not send this client its own message back",
                                   matches.front()->id ? std::to_string(*matches.front()->id) : std::string());
            lines.push_back({std::move(text), icons::info, OutcomeLine::pending});
        }
        if (d.retain && r->payload_len > 0)
            lines.push_back({"The broker now keeps this message: every new subscriber gets it until you clear it", icons::pin,
                             OutcomeLine::failed});
    }
    d.lines = std::move(lines);
    if (final && (r->echo || waited)) d.finished = true;
}

}  // namespace mqtt_ui::publish
