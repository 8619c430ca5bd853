/*
 * Turns what a connection has already received into one reading for a project tag, sending nothing
 * itself. The address picks the path: with a metric name the value comes from the Sparkplug node
 * and device states, otherwise from the last JSON message of the topic. Both paths fill the same
 * reading, with value, raw text, times and detail, and then derive its quality from the staleness
 * and from whether a value exists. A metric lookup that fails ends early in a reading whose detail
 * is the sentence to show. The session is read and never changed, and the caller supplies the
 * clock.
 */
#include <mqtt_ui/proto/tag_read.hpp>

#include <mqtt_ui/topic_maps/reading.hpp>
#include <mqtt_ui/views/text.hpp>

#include <mqtt_core/sparkplug/topic.hpp>
#include <mqtt_core/sparkplug/value_text.hpp>

#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <limits>

namespace mqtt_ui::proto {
namespace {

namespace sp = mqtt_core::sparkplug;
using halvex::Quality;
using halvex::Reading;
using halvex::TagValue;

// A missing value outranks staleness, so a stale reading without a value is Idle and not
// Uncertain. The stale flag is read from the reading, so it must be set before this is called.
Quality quality_of(const Reading& r, bool has_value) {
    if (!has_value) return Quality::Idle;
    return r.stale ? Quality::Uncertain : Quality::Good;
}

Reading json_read(const mqtt_engine::ConnState& session, const halvex::project::MqttAddress& a, std::int64_t now_ms) {
    // An address without a path reads "$", the root of the JSON document.
    const auto reading = topic_maps::diagnose_entry(session.topics, a.topic, a.path.value_or("$"), now_ms, tag_stale_after_ms);
    Reading out;
    out.read_at = now_ms;
    // With no receive time on record the reading is dated now, so this field alone does not prove
    // that a message arrived.
    out.updated = reading.received_ms.value_or(now_ms);
    out.raw = reading.json_text;
    out.detail = reading.problem;
    out.stale = reading.stale;
    // The empty string is only a placeholder when there is no value; the Idle quality set below
    // tells it from a received empty text.
    out.value = reading.value.value_or(TagValue(std::string()));
    out.quality = quality_of(out, reading.value.has_value());
    return out;
}

// Converts by the type the metric holds. Types without a branch of their own fall to the last one
// and become display text.
TagValue tag_value(const sp::TypedValue& v) {
    using TV = sp::TypedValue;
    // Tag values hold signed 64-bit integers, so a larger unsigned number becomes a double and may
    // be rounded: 9223372036854775807 stays an integer, while 18446744073709551615 becomes
    // 18446744073709551616.0.
    const auto wide = [](std::uint64_t n) {
        return n <= std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? TagValue(std::int64_t(n)) : TagValue(double(n));
    };
    return std::visit(hvx_core::overloaded{
                          [](const TV::Int& x) { return TagValue(x.value); },
                          [&](const TV::UInt& x) { return wide(x.value); },
                          [&](const TV::DateTime& x) { return wide(x.value); },
                          [](const TV::Float& x) { return TagValue(double(x.value)); },
                          [](const TV::Double& x) { return TagValue(x.value); },
                          [](const TV::Boolean& x) { return TagValue(x.value); },
                          [](const TV::Text& x) { return TagValue(x.value); },
                          [](const TV::Bytes& x) { return TagValue(std::vector<std::uint8_t>(x.value.begin(), x.value.end())); },
                          [&](const auto&) { return TagValue(sp::value_text(v)); },
                      },
                      v.value);
}

// The bytes of a float as it travels, least significant first, as lower-case hex pairs.
template <class Float, class Bits>
std::string wire_bytes(Float value) {
    const auto bits = std::bit_cast<Bits>(value);
    std::string out;
    // Shifting from the low byte up gives the same order on any host: 1.5f has the bits 0x3fc00000
    // and prints as "00 00 c0 3f".
    for (std::size_t i = 0; i < sizeof(Bits); ++i) out += fmt::format("{}{:02x}", i ? " " : "", (bits >> (8 * i)) & 0xff);
    return out;
}

// The metric's value as it travelled, named by the protobuf field that held it.
std::string raw_text(const sp::MetricValue& raw) {
    // Alternatives not named here go to the last branch, which gives a byte count in place of the
    // content and so needs a value with a size().
    return std::visit(hvx_core::overloaded{
                          [](const sp::IntValue& x) { return fmt::format("int_value {}", x.value); },
                          [](const sp::LongValue& x) { return fmt::format("long_value {}", x.value); },
                          [](const sp::FloatValue& x) { return "float_value " + wire_bytes<float, std::uint32_t>(x.value); },
                          [](const sp::DoubleValue& x) { return "double_value " + wire_bytes<double, std::uint64_t>(x.value); },
                          [](const sp::BooleanValue& x) { return fmt::format("boolean_value {}", x.value); },
                          [](const sp::StringValue& x) { return fmt::format("string_value \"{}\"", x.value); },
                          [](const auto& bytes) { return fmt::format("{} bytes", bytes.value.size()); },
                      },
                      raw);
}

// The sentence goes into detail, and the value stays an empty string with Idle quality, the same
// shape the JSON path gives when it finds no value.
Reading problem(std::string text, std::int64_t now_ms) {
    Reading out;
    out.read_at = now_ms;
    out.updated = now_ms;
    out.detail = std::move(text);
    out.value = std::string();
    out.quality = Quality::Idle;
    return out;
}

// Needs an address with a metric name, since a.metric is dereferenced without a check. The checks
// run from topic to node to metric to value, so the detail names the first thing that is absent.
Reading metric_read(const mqtt_engine::ConnState& session, const halvex::project::MqttAddress& a, std::int64_t now_ms) {
    const auto topic = sp::SparkplugTopic::parse(a.topic);
    const auto* m = topic ? topic->as_message() : nullptr;
    if (!m) return problem(fmt::format("{} is not a Sparkplug topic", a.topic), now_ms);
    const auto node = session.sparkplug.nodes.find({m->group_id, m->edge_node_id});
    if (node == session.sparkplug.nodes.end()) return problem(fmt::format("no NBIRTH of {} seen on this connection", m->edge_node_id), now_ms);
    const mqtt_engine::DeviceState* device = nullptr;
    const std::vector<mqtt_engine::MetricState>* metrics = &node->second.metrics;
    // A device topic searches the device's own metrics and never falls back to the node's. An
    // unknown device leaves the list null, which ends in the DBIRTH message below.
    if (m->device_id) {
        const auto d = node->second.devices.find(*m->device_id);
        device = d == node->second.devices.end() ? nullptr : &d->second;
        metrics = device ? &device->metrics : nullptr;
    }
    const std::string& source = m->device_id ? *m->device_id : m->edge_node_id;
    const mqtt_engine::MetricState* metric = nullptr;
    if (metrics) {
        const auto found = std::find_if(metrics->begin(), metrics->end(), [&](const auto& x) { return x.name == *a.metric; });
        if (found != metrics->end()) metric = &*found;
    }
    if (!metric) return problem(fmt::format("{} is not in the {} of {}", *a.metric, m->device_id ? "DBIRTH" : "NBIRTH", source), now_ms);
    if (!metric->had_value) return problem(fmt::format("{} has no value yet", *a.metric), now_ms);

    Reading out;
    out.read_at = now_ms;
    const bool node_alive = node->second.born;
    // A device counts as alive only while its node is alive too. The device pointer is not null
    // here for a device topic, because the metric was found in that device's list.
    const bool alive = m->device_id ? node_alive && device->born : node_alive;
    if (!alive) {
        out.stale = true;
        const auto death = device && device->death ? device->death : node->second.death;
        if (death) {
            // A death stamped later than now_ms gives an age of zero, not a negative one.
            const std::int64_t age = std::max<std::int64_t>(now_ms - std::int64_t(*death), 0);
            out.detail = fmt::format("{} {} ago: {} is dead, its last value is stale", node_alive ? "DDEATH" : "NDEATH",
                                     topic_maps::age_text(age), source);
        } else {
            out.detail = fmt::format("{} is offline: waiting for its birth", source);
        }
    }
    if (metric->current.value) {
        out.value = tag_value(*metric->current.value);
        if (const auto* f = std::get_if<double>(&out.value)) {
            // True when the number survives a round trip through float, as a widened Float metric
            // does. 0.1f widened to double passes, while the double 0.1 does not, so the formatter
            // learns which precision the digits deserve.
            const bool single = double(float(*f)) == *f;
            out.value_text = views::format_float(*f, single);
        }
    } else {
        out.value = std::string();
        // An offline or death message set above is kept; the null note appears only when there is
        // no other detail.
        if (!out.detail) out.detail = "null (is_null)";
    }
    if (metric->current.raw) out.raw = raw_text(*metric->current.raw);
    out.updated = std::int64_t(metric->current.received_at);
    // Must follow the liveness block, which sets stale. A metric whose current value is null ends
    // as Idle even when its source is dead.
    out.quality = quality_of(out, metric->current.value.has_value());
    return out;
}

}  // namespace

halvex::Reading read_mqtt_tag(const mqtt_engine::ConnState& session, const halvex::project::MqttAddress& address,
                                   std::int64_t now_ms) {
    // The presence of a metric name decides alone, and it is also what makes the dereference in
    // metric_read valid.
    return address.metric ? metric_read(session, address, now_ms) : json_read(session, address, now_ms);
}

}  // namespace mqtt_ui::proto
