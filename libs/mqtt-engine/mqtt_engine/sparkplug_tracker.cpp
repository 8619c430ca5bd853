#include <mqtt_engine/sparkplug_tracker.hpp>

#include <mqtt_core/sparkplug/pb_reader.hpp>

#include <hvx_core/json_strict.hpp>

#include <fmt/format.h>

namespace mqtt_engine {
namespace {

using sp::MessageType;
using sp::TypedValue;

std::optional<std::uint64_t> sample_time(std::optional<std::uint64_t> own, std::optional<std::uint64_t> payload) {
    const auto t = own ? own : payload;
    // Beyond 2^63 a timestamp no longer reads as a time (Sparkplug times are signed milliseconds).
    if (t && *t >= std::uint64_t{1} << 63) return std::nullopt;
    return t;
}

std::optional<double> numeric(const std::optional<TypedValue>& v) {
    if (!v) return std::nullopt;
    if (const auto* i = v->get_if<TypedValue::Int>()) return static_cast<double>(i->value);
    if (const auto* u = v->get_if<TypedValue::UInt>()) return static_cast<double>(u->value);
    if (const auto* d = v->get_if<TypedValue::DateTime>()) return static_cast<double>(d->value);
    if (const auto* f = v->get_if<TypedValue::Float>()) return f->value;
    if (const auto* d = v->get_if<TypedValue::Double>()) return d->value;
    if (const auto* b = v->get_if<TypedValue::Boolean>()) return b->value ? 1.0 : 0.0;
    return std::nullopt;
}

std::optional<sp::DataType> known_datatype(const sp::Metric& m) {
    if (m.datatype && *m.datatype <= sp::datatype::last_known) return m.datatype;
    return std::nullopt;
}

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

void note_problem(EdgeNodeState& node, const std::string& text) {
    if (!node.problem) node.problem = text;
}

// Once per node until its next NBIRTH, however many data messages arrive meanwhile.
bool ask_rebirth_once(EdgeNodeState& node) {
    if (node.rebirth_asked) return false;
    node.rebirth_asked = true;
    return true;
}

std::vector<MetricState> birth_metrics(const sp::Payload& p, Time time) {
    std::vector<MetricState> out;
    out.reserve(p.metrics.size());
    for (const auto& m : p.metrics)
        if (auto s = MetricState::from_birth(m, p.timestamp, time)) out.push_back(std::move(*s));
    return out;
}

// A STATE payload (Sparkplug 3.0 §7.1.1): {"online": <bool>, "timestamp": <u64>}; other members ignored.
std::expected<HostState, std::string> read_state(std::span<const std::uint8_t> payload, Time time) {
    auto doc = hvx_core::json::parse_strict(
        std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
    if (!doc) return std::unexpected("not JSON: " + doc.error());
    if (!doc->is_object()) return std::unexpected("no boolean \"online\"");
    const auto online = doc->find("online");
    if (online == doc->end() || !online->is_boolean()) return std::unexpected("no boolean \"online\"");
    // A negative or fractional number counts as missing, and so does an integer past 64 bits (it is
    // read as a float).
    const auto timestamp = doc->find("timestamp");
    if (timestamp == doc->end() || !timestamp->is_number_unsigned()) return std::unexpected("no number \"timestamp\"");
    return HostState{timestamp->get<std::uint64_t>(), time, online->get<bool>()};
}

SparkplugObservation observe_state(SparkplugTracker& t, const std::string& host, std::span<const std::uint8_t> payload,
                                   Time time) {
    SparkplugObservation o;
    if (payload.empty()) {  // an empty retained STATE clears the host
        t.hosts.erase(host);
        o.summary = fmt::format("STATE {} · cleared", host);
        return o;
    }
    auto state = read_state(payload, time);
    if (!state) {
        o.summary = fmt::format("STATE {} · {}", host, state.error());
        o.problem = true;
        return o;
    }
    o.summary = fmt::format("STATE {} · {}", host, state->online ? "online" : "offline");
    // A STATE older than the one held is a late copy, such as the will of a session the host has
    // since replaced: it says nothing about the host now, and Sparkplug 3.0 readers keep the newer one.
    if (const auto held = t.hosts.find(host); held != t.hosts.end() && state->timestamp < held->second.timestamp) {
        o.summary += fmt::format(" · older than the STATE held ({}), ignored", held->second.timestamp);
        return o;
    }
    o.problem = !state->online;
    t.hosts[host] = *state;
    return o;
}

}  // namespace

std::optional<MetricState> MetricState::from_birth(const sp::Metric& metric, std::optional<std::uint64_t> payload_timestamp,
                                                   Time time) {
    if (!metric.name) return std::nullopt;
    MetricState s;
    s.alias = metric.alias;
    s.name = *metric.name;
    s.datatype = known_datatype(metric);
    s.birth_sample = {sample_time(metric.timestamp, payload_timestamp), sp::metric_typed_value(metric, std::nullopt),
                      metric.value, time};
    s.current = s.birth_sample;
    s.had_value = metric.value || metric.is_null;
    if (auto n = numeric(s.birth_sample.value)) s.history.emplace_back(time, *n);
    return s;
}

std::optional<SeqGap> track_seq(EdgeNodeState& node, std::optional<std::uint64_t> seq, std::string text, Time time) {
    // Sparkplug 3.0 §6.4.20: seq runs 0 to 255 and wraps; anything larger is neither compared nor kept.
    if (!seq || *seq >= 256) return std::nullopt;
    const auto got = static_cast<std::uint8_t>(*seq);
    std::optional<SeqGap> gap;
    if (node.next_seq && *node.next_seq != got) {
        const std::uint8_t expected = *node.next_seq;
        gap = SeqGap{std::move(text), time, expected, got, static_cast<std::uint8_t>(got - expected)};
        push_bounded(node.seq_gaps, *gap, max_seq_gaps);
        note_problem(node, fmt::format("seq gap: expected {}, got {}", expected, got));
    }
    node.last_seq = got;
    node.next_seq = static_cast<std::uint8_t>(got + 1);
    return gap;
}

std::vector<std::string> apply_data_metrics(std::vector<MetricState>& metrics, const sp::Payload& payload, Time time) {
    std::vector<std::string> unknown;
    for (const auto& m : payload.metrics) {
        MetricState* state = nullptr;
        if (m.name) {
            // A name decides alone: the alias is not consulted when a name is present.
            for (auto& s : metrics)
                if (s.name == *m.name) {
                    state = &s;
                    break;
                }
            if (!state) unknown.push_back(fmt::format("metric {}", *m.name));
        } else if (m.alias) {
            for (auto& s : metrics)
                if (s.alias && *s.alias == *m.alias) {
                    state = &s;
                    break;
                }
            if (!state) unknown.push_back(fmt::format("alias {}", *m.alias));
        } else {
            unknown.emplace_back("a metric with neither name nor alias");
        }
        if (!state) continue;
        // Data messages usually leave the datatype out: the birth's applies.
        const sp::DataType dt = known_datatype(m).value_or(state->datatype.value_or(sp::datatype::Unknown));
        std::optional<TypedValue> value;
        if (!m.is_null && m.value) value = sp::typed_value(*m.value, dt);
        if (auto n = numeric(value)) push_bounded(state->history, {time, *n}, max_history);
        state->current = {sample_time(m.timestamp, payload.timestamp), std::move(value), m.value, time};
        if (m.value || m.is_null) state->had_value = true;
    }
    return unknown;
}

namespace {

// The observation's kind and summary line, and the payload decoded; none when nothing more is to be
// learnt from it (an empty retained command, or a payload that is not Sparkplug's protobuf).
std::optional<sp::Payload> read_payload(SparkplugTracker& t, const sp::SparkplugTopic::Message& msg,
                                        std::span<const std::uint8_t> payload, SparkplugObservation& o) {
    const MessageType type = msg.message_type;
    const std::string_view type_text = sp::message_type_text(type);
    const std::string& id = msg.device_id ? *msg.device_id : msg.edge_node_id;
    o.kind = type;
    // An empty retained command is how a command is cleared from the broker (Sparkplug 3.0 §7.3).
    if (payload.empty() && (type == MessageType::NCmd || type == MessageType::DCmd)) {
        o.summary = fmt::format("{} {} · empty: clears a retained command", type_text, id);
        return std::nullopt;
    }
    auto decoded = sp::pb::decode_payload(payload);
    if (!decoded) {
        ++t.bad_payloads;
        o.summary = fmt::format("{} {} · bad protobuf: {}", type_text, id, decoded.error().message);
        o.problem = true;
        return std::nullopt;
    }
    const sp::Payload& p = *decoded;
    o.seq = p.seq;
    if (type == MessageType::NDeath) {
        const auto bd = sp::find_bd_seq(p.metrics);
        o.summary = fmt::format("NDEATH {} · bdSeq {}", id, bd ? std::to_string(*bd) : std::string("?"));
    } else {
        const std::size_t n = p.metrics.size();
        o.summary = fmt::format("{} {} · {} metric{}{}", type_text, id, n, n == 1 ? "" : "s",
                                p.seq ? fmt::format(" · seq {}", *p.seq) : std::string());
    }
    return std::move(*decoded);
}

// The edge node the message is about, created on its first message, with this message counted.
EdgeNodeState& node_of(SparkplugTracker& t, const sp::SparkplugTopic::Message& msg, Time time) {
    auto [it, created] = t.nodes.try_emplace({msg.group_id, msg.edge_node_id});
    EdgeNodeState& node = it->second;
    if (created) {
        node.group_id = msg.group_id;
        node.edge_node_id = msg.edge_node_id;
    }
    ++node.messages;
    node.last_message = time;
    return node;
}

void observe_node_birth(EdgeNodeState& node, const sp::Payload& p, const std::string& text, Time time) {
    node.born = true;
    node.rebirth_asked = false;
    node.bd_seq = sp::find_bd_seq(p.metrics);
    node.birth = time;
    node.death.reset();
    node.problem.reset();
    node.metrics = birth_metrics(p, time);
    for (auto& [_, device] : node.devices) device.born = false;
    node.next_seq.reset();  // the birth's own seq starts the numbering
    track_seq(node, p.seq, text, time);
}

void observe_node_death(EdgeNodeState& node, const sp::Payload& p, Time time, SparkplugObservation& o) {
    // Sparkplug 3.0 §7.2: a death whose bdSeq is not the current birth's belongs to an older
    // session (a will delivered late) and must not end this one.
    const auto bd = sp::find_bd_seq(p.metrics);
    if (node.bd_seq && bd && *bd != *node.bd_seq) {
        o.summary = fmt::format("NDEATH bdSeq {} ignored: the current NBIRTH has bdSeq {}", *bd, *node.bd_seq);
        push_bounded(node.ignored_deaths, o.summary, max_ignored_deaths);
        return;
    }
    node.born = false;
    node.death = time;
    for (auto& [_, device] : node.devices)
        if (device.born) {
            device.born = false;
            device.death = time;
        }
    node.next_seq.reset();
    o.problem = true;
}

void observe_node_data(EdgeNodeState& node, const sp::SparkplugTopic::Message& msg, const sp::Payload& p,
                       const std::string& text, Time time, SparkplugObservation& o) {
    bool any_text = false;
    if (!node.born) {
        note_problem(node, fmt::format("NDATA before any NBIRTH of {}", msg.edge_node_id));
        any_text = true;
        o.wants_rebirth = ask_rebirth_once(node);
    }
    o.gap = track_seq(node, p.seq, text, time);
    const auto unknown = apply_data_metrics(node.metrics, p, time);
    if (!unknown.empty()) {
        note_problem(node, fmt::format("NDATA: {} not in the NBIRTH", join(unknown)));
        any_text = true;
    }
    o.problem = o.gap || any_text;
}

// A DBIRTH, DDEATH or DDATA of the device the topic names, within its node's session.
void observe_device(EdgeNodeState& node, const sp::SparkplugTopic::Message& msg, const sp::Payload& p,
                    const std::string& text, Time time, SparkplugObservation& o) {
    if (!msg.device_id) return;  // a device message without a device id changes nothing more
    const MessageType type = msg.message_type;
    std::optional<std::string> problem_text;
    if (!node.born) {
        problem_text = fmt::format("{} {} before any NBIRTH of {}", sp::message_type_text(type), *msg.device_id,
                                   msg.edge_node_id);
        note_problem(node, *problem_text);
    }
    o.gap = track_seq(node, p.seq, text, time);
    auto [dit, device_created] = node.devices.try_emplace(*msg.device_id);
    DeviceState& device = dit->second;
    if (device_created) device.device_id = *msg.device_id;

    if (type == MessageType::DBirth) {
        device.born = true;
        device.birth = device.last_message = time;
        device.death.reset();
        device.metrics = birth_metrics(p, time);
        o.problem = o.gap || problem_text;
    } else if (type == MessageType::DDeath) {
        device.born = false;
        device.death = time;
        o.problem = true;
    } else {
        if (!device.born) problem_text = fmt::format("DDATA {} before its DBIRTH", *msg.device_id);
        // A device's birth only comes with its node's: the node is asked, whatever of the two is missing.
        if (!node.born || !device.born) o.wants_rebirth = ask_rebirth_once(node);
        device.last_message = time;
        const auto unknown = apply_data_metrics(device.metrics, p, time);
        if (!problem_text && !unknown.empty())
            problem_text = fmt::format("DDATA {}: {} not in its DBIRTH", *msg.device_id, join(unknown));
        if (problem_text) note_problem(node, *problem_text);
        o.problem = o.gap || problem_text;
    }
}

}  // namespace

SparkplugObservation SparkplugTracker::observe(const sp::SparkplugTopic& topic, std::span<const std::uint8_t> payload,
                                               Time time) {
    if (const auto* state = topic.as_state()) return observe_state(*this, state->host_id, payload, time);
    const auto& msg = *topic.as_message();
    SparkplugObservation o;
    const std::optional<sp::Payload> p = read_payload(*this, msg, payload, o);
    if (!p) return o;
    EdgeNodeState& node = node_of(*this, msg, time);
    const std::string text = fmt::format("{} {}", sp::message_type_text(msg.message_type),
                                         msg.device_id ? *msg.device_id : msg.edge_node_id);
    switch (msg.message_type) {
        case MessageType::NBirth: observe_node_birth(node, *p, text, time); break;
        case MessageType::NDeath: observe_node_death(node, *p, time, o); break;
        case MessageType::NData: observe_node_data(node, msg, *p, text, time, o); break;
        case MessageType::NCmd:
        case MessageType::DCmd: break;
        case MessageType::DBirth:
        case MessageType::DDeath:
        case MessageType::DData: observe_device(node, msg, *p, text, time, o); break;
    }
    return o;
}

}  // namespace mqtt_engine
