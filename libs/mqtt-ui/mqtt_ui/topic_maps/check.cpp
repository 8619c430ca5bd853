/*
 * Judges each entry of a topic map against what a live session has received, and gives a state, a
 * value text and a detail for it. An entry that names a metric is looked up in the session's
 * Sparkplug births, one without is read from the topic's last payload by its path. entry_checks
 * runs this over the whole map and then lets the gateway's findings overrule the results.
 * map_notes condenses entries and checks into notes and pairs them by index, so both lists must
 * keep the same order.
 */
#include <mqtt_ui/topic_maps/check.hpp>

#include <mqtt_ui/views/text.hpp>
#include <mqtt_ui/views/formatters.hpp>

#include <mqtt_core/sparkplug/topic.hpp>
#include <mqtt_core/sparkplug/value_text.hpp>

#include <hvx_core/overloaded.hpp>
#include <hvx_core/shortest_decimal.hpp>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

namespace mqtt_ui::topic_maps {
namespace {

namespace sp = mqtt_core::sparkplug;

// An entry without a path reads the document's root, "$". When a value is read, `state` keeps the
// default of EntryCheck; the failing branch sets Problem itself.
EntryCheck json_check(const mqtt_engine::ConnState& session, const topic_maps::Entry& entry, std::int64_t now_ms) {
    const std::string path = entry.path.value_or("$");
    const auto reading = topic_maps::diagnose_entry(session.topics, entry.topic, path, now_ms, topic_maps::never_stale_ms);
    EntryCheck out;
    if (reading.value) {
        // `text.text` is moved out first and `text.cls` read afterwards, which is fine because the
        // move leaves the class untouched. `kind` views a string literal and so outlives the pair.
        auto [text, kind] = read_value_text(*reading.value);
        out.value_text = std::move(text.text);
        out.value_class = text.cls;
        out.detail = std::string(kind);
        const auto topic = session.topics.find(entry.topic);
        if (topic != session.topics.end() && topic->second.last && topic->second.last->retain) out.detail += " · from the retained status";
        return out;
    }
    out.state = CheckState::Problem;
    const auto topic = session.topics.find(entry.topic);
    if (topic != session.topics.end() && topic->second.last) {
        // A payload that parses as JSON gets the more helpful answer, the names it does offer.
        // Only the top-level members are listed, and an array or a plain value leaves the brackets
        // empty. The names are views into `doc`, so the text has to be formatted while `doc` is in
        // scope.
        if (const auto doc = views::parse_json(topic->second.last->payload)) {
            std::vector<std::string_view> names;
            if (const auto* object = std::get_if<views::JsonValue::Object>(&doc->value))
                for (const auto& [name, value] : object->members) names.push_back(name);
            out.detail = fmt::format("{} is not in the payload ({})", path, fmt::join(names, ", "));
            return out;
        }
    }
    // Reached when the topic has no message or its payload is not JSON. The reader's own reason
    // comes first, and "Nothing received" stands in when it gave none.
    out.detail = reading.problem.value_or(fmt::format("Nothing received on {}", entry.topic));
    return out;
}

// Requires `entry.metric` to be set, which entry_check sees to. The state starts as Problem, so
// every early return on the way to the metric reports one; only a metric that was found changes it
// to Warning or Ok.
EntryCheck metric_check(const mqtt_engine::ConnState& session, const topic_maps::Entry& entry, std::int64_t now_ms) {
    EntryCheck out;
    out.state = CheckState::Problem;
    const auto topic = sp::SparkplugTopic::parse(entry.topic);
    const sp::SparkplugTopic::Message* message = topic ? topic->as_message() : nullptr;
    if (!message) {
        out.detail = fmt::format("{} is not a Sparkplug topic", entry.topic);
        return out;
    }
    // Only the ids in the topic decide the lookup. The message type is not looked at, so a DDATA
    // and a DBIRTH topic of one device lead to the same metrics.
    const auto node = session.sparkplug.nodes.find({message->group_id, message->edge_node_id});
    if (node == session.sparkplug.nodes.end()) {
        out.detail = fmt::format("no NBIRTH of {} seen on this session", message->edge_node_id);
        return out;
    }
    const mqtt_engine::DeviceState* device = nullptr;
    const std::vector<mqtt_engine::MetricState>* metrics = &node->second.metrics;
    static const std::vector<mqtt_engine::MetricState> none;
    if (message->device_id) {
        const auto d = node->second.devices.find(*message->device_id);
        device = d == node->second.devices.end() ? nullptr : &d->second;
        // A device that was never seen gets the empty list rather than the node's metrics, so it
        // ends in the "No metric" answer below.
        metrics = device ? &device->metrics : &none;
    }
    const auto metric = std::find_if(metrics->begin(), metrics->end(), [&](const auto& m) { return m.name == *entry.metric; });
    if (metric == metrics->end()) {
        out.detail = fmt::format("No metric \"{}\" in the {} of {}: the edge node does not publish it", *entry.metric,
                                 message->device_id ? "DBIRTH" : "NBIRTH",
                                 message->device_id ? *message->device_id : message->edge_node_id);
        return out;
    }
    // Filled in before the births are judged, so that a stale metric still shows its last value
    // beside the warning.
    if (metric->current.value) {
        views::ValueText text = typed_value_text(metric->current.value, metric->datatype.value_or(sp::datatype::Unknown));
        out.value_text = std::move(text.text);
        out.value_class = text.cls;
    }
    // A metric is live only while its edge node is born, and for a device topic its device too.
    const bool node_alive = node->second.born;
    if (!node_alive || (message->device_id && (!device || !device->born))) {
        // The device's own death when it has one, else the node's.
        auto death = node_alive ? std::nullopt : node->second.death;
        if (device && device->death) death = device->death;
        // Without a recorded time of death the age comes out as zero. With one, a device that died
        // at 100,000 ms and is looked at at 160,000 ms is reported as 60,000 ms dead.
        const std::int64_t died = death ? std::int64_t(*death) : now_ms;
        out.state = CheckState::Warning;
        out.detail = fmt::format("{} {} ago: last value is stale", node_alive ? "DDEATH" : "NDEATH", views::format_duration_ms(now_ms - died));
        return out;
    }
    out.state = CheckState::Ok;
    const std::string type = metric->datatype ? sp::datatype_name(*metric->datatype) : std::string("?");
    out.detail = fmt::format("alias {} · {}", metric->alias ? std::to_string(*metric->alias) : std::string("none"), type);
    return out;
}

}  // namespace

// An absent value becomes "null" before the visit. The lambda taking `auto` catches the kinds not
// named here and leaves their wording to the codec; the named ones win over it because overload
// resolution prefers an exact non-template match.
views::ValueText typed_value_text(const std::optional<sp::TypedValue>& value, sp::DataType datatype) {
    using TV = sp::TypedValue;
    if (!value) return views::ValueText{"null", views::ValueClass::Null};
    // A Float metric that travelled as a double is still a Float: shown with a float's digits.
    const bool single = datatype == sp::datatype::Float;
    // As an example of the Float case, 0.1 sent as a float and widened is 0.10000000149011612 as a
    // double, digits the metric never had.
    return std::visit(hvx_core::overloaded{
                          [](const TV::Int& v) { return views::ValueText{std::to_string(v.value), views::ValueClass::Number}; },
                          [](const TV::UInt& v) { return views::ValueText{std::to_string(v.value), views::ValueClass::Number}; },
                          [](const TV::DateTime& v) { return views::ValueText{views::format_date_time_ms(std::int64_t(v.value)), views::ValueClass::Other}; },
                          [](const TV::Float& v) { return views::ValueText{views::format_float(v.value, true), views::ValueClass::Number}; },
                          [&](const TV::Double& v) { return views::ValueText{views::format_float(v.value, single), views::ValueClass::Number}; },
                          [](const TV::Boolean& v) { return views::ValueText{v.value ? "true" : "false", views::ValueClass::Bool}; },
                          [](const TV::Text& v) { return views::ValueText{fmt::format("\"{}\"", v.value), views::ValueClass::Text}; },
                          [](const TV::Bytes& v) { return views::ValueText{fmt::format("{} bytes", v.value.size()), views::ValueClass::Other}; },
                          [&](const auto&) { return views::ValueText{sp::value_text(*value), views::ValueClass::Other}; },
                      },
                      value->value);
}

// Returns the text together with the name of its kind. There is no catch-all here, so an
// alternative that none of the lambdas accepts stops the build instead of being shown wrongly.
std::pair<views::ValueText, std::string_view> read_value_text(const topic_maps::ReadValue& value) {
    return std::visit(hvx_core::overloaded{
                          [](bool v) { return std::pair{views::ValueText{v ? "true" : "false", views::ValueClass::Bool}, std::string_view("boolean")}; },
                          [](std::int64_t v) { return std::pair{views::ValueText{std::to_string(v), views::ValueClass::Number}, std::string_view("number")}; },
                          [](double v) {
                              return std::pair{views::ValueText{hvx_core::shortest_decimal::plain(v), views::ValueClass::Number}, std::string_view("number")};
                          },
                          [](const std::string& v) { return std::pair{views::ValueText{fmt::format("\"{}\"", v), views::ValueClass::Text}, std::string_view("string")}; },
                          [](const std::vector<std::uint8_t>& v) {
                              return std::pair{views::ValueText{fmt::format("{} bytes", v.size()), views::ValueClass::Other}, std::string_view("bytes")};
                          },
                      },
                      value);
}

EntryCheck entry_check(const mqtt_engine::ConnState* session, const topic_maps::Entry& entry, std::int64_t now_ms) {
    // Without a session nothing can be said against the entry itself, hence a warning and not a
    // problem.
    if (!session) return EntryCheck{"the broker is not connected", std::nullopt, views::ValueClass::Other, CheckState::Warning};
    // The metric decides: an entry that has both a metric and a path is checked as a metric.
    return entry.metric ? metric_check(*session, entry, now_ms) : json_check(*session, entry, now_ms);
}

std::vector<EntryCheck> entry_checks(const mqtt_engine::ConnState* session, std::span<const topic_maps::Entry> entries,
                                     std::string_view conn, std::int64_t now_ms,
                                     std::span<const proto::GatewayFinding> findings) {
    std::vector<EntryCheck> out;
    out.reserve(entries.size());
    for (const topic_maps::Entry& e : entries) out.push_back(entry_check(session, e, now_ms));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const topic_maps::Entry& e = entries[i];
        const auto match = std::find_if(findings.begin(), findings.end(), [&](const proto::GatewayFinding& f) {
            // An entry without a metric takes a finding about any metric of its topic; one with a
            // metric needs the same metric. The first match in the order of `findings` wins.
            return f.conn == conn && f.topic == e.topic && (!e.metric || f.metric == e.metric);
        });
        if (match == findings.end()) continue;
        // The finding replaces whatever the session check said, even an Ok, but the value text
        // read before stays.
        out[i].state = CheckState::Problem;
        out[i].detail = match->title + match->detail;
    }
    return out;
}

std::vector<std::pair<CheckState, std::string>> map_notes(std::span<const topic_maps::Entry> entries,
                                                            std::span<const EntryCheck> checks, std::string_view label) {
    // Only Problem counts as unresolved, as a stale metric was still found: 5 entries with 2
    // problems and 1 warning give "3 of 5", and the warning gets its own note below.
    const auto problems = std::size_t(std::count_if(checks.begin(), checks.end(), [](const EntryCheck& c) { return c.state == CheckState::Problem; }));
    std::vector<std::pair<CheckState, std::string>> notes;
    notes.emplace_back(CheckState::Ok, "YAML valid");
    notes.emplace_back(problems ? CheckState::Warning : CheckState::Ok,
                       fmt::format("{} of {} entries resolve on {}", entries.size() - problems, entries.size(), label));
    // Bounded by both lists, so a shorter `checks` leaves the remaining entries without a note
    // instead of reading past its end.
    for (std::size_t i = 0; i < entries.size() && i < checks.size(); ++i)
        if (checks[i].state != CheckState::Ok) notes.emplace_back(checks[i].state, fmt::format("{}: {}", entries[i].tag, checks[i].detail));
    notes.emplace_back(CheckState::Info, "aliases are resolved from the births, never stored");
    return notes;
}

}  // namespace mqtt_ui::topic_maps
