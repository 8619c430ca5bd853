#include <mqtt_engine/recording/value_rows.hpp>

#include <mqtt_core/sparkplug/pb_reader.hpp>
#include <mqtt_core/sparkplug/value_text.hpp>
#include <mqtt_core/sparkplug/topic.hpp>
#include <mqtt_core/wire_field.hpp>

#include <hvx_core/json_quote.hpp>
#include <hvx_core/shortest_decimal.hpp>
#include <hvx_core/utf8.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>

namespace mqtt_engine::recording {
namespace {

namespace json = hvx_core::json;
using Kind = json::Node::Kind;

std::string_view as_text(std::span<const std::uint8_t> bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

// As a JSON writer prints a float: 21.5, 1.0, 1e21, 1.5e-7.
std::string json_float_text(double v) {
    namespace sd = hvx_core::shortest_decimal;
    const sd::Digits d = sd::digits_of(v);
    if (d.exponent < -5 || d.exponent >= 21) return sd::exponent_text(d);
    std::string text = sd::plain_text(d);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::string compact_json(const json::Node& n) {
    switch (n.kind) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return n.boolean ? "true" : "false";
        case Kind::Integer:
            return fmt::format("{}{}", n.negative ? "-" : "", n.magnitude);
        case Kind::Float:
            return json_float_text(n.number);
        case Kind::String:
            return json::quoted(n.text);
        case Kind::Array: {
            std::string out = "[";
            for (std::size_t i = 0; i < n.items.size(); ++i) out += (i ? "," : "") + compact_json(n.items[i]);
            return out + "]";
        }
        case Kind::Object: {
            std::vector<const json::Member*> sorted;
            for (const auto& m : n.members) sorted.push_back(&m);
            std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->key < b->key; });
            std::string out = "{";
            for (std::size_t i = 0; i < sorted.size(); ++i)
                out += (i ? "," : "") + json::quoted(sorted[i]->key) + ":" + compact_json(sorted[i]->value);
            return out + "}";
        }
    }
    return {};
}

std::optional<double> finite(double v) { return std::isfinite(v) ? std::optional(v) : std::nullopt; }

std::optional<std::int64_t> json_source_time(const json::Node& doc) {
    if (doc.kind != Kind::Object) return std::nullopt;
    for (const auto& m : doc.members) {
        if (m.key != "ts") continue;
        if (m.value.kind == Kind::Integer) return m.value.as_i64();
        if (m.value.kind == Kind::String) return parse_time_text(m.value.text);
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> text_number(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return finite(v);
}

ValueRow base_row(std::string_view topic, std::int64_t time_ms, std::string_view dir) {
    ValueRow row;
    row.time_ms = time_ms;
    row.dir = dir;
    row.topic = std::string(topic);
    return row;
}

ValueRow bytes_row(ValueRow row, std::span<const std::uint8_t> payload) {
    row.value = clip_value_text(hex_text(payload));
    row.type = "bytes";
    return row;
}

std::optional<double> typed_number(const sp::TypedValue& v) {
    using T = sp::TypedValue;
    if (auto* x = v.get_if<T::Int>()) return static_cast<double>(x->value);
    if (auto* x = v.get_if<T::UInt>()) return static_cast<double>(x->value);
    if (auto* x = v.get_if<T::Float>()) return finite(x->value);
    if (auto* x = v.get_if<T::Double>()) return finite(x->value);
    if (auto* x = v.get_if<T::DateTime>()) return static_cast<double>(x->value);
    if (auto* x = v.get_if<T::Boolean>()) return x->value ? 1.0 : 0.0;
    return std::nullopt;
}

void fill_value(ValueRow& row, bool is_null, const std::optional<sp::TypedValue>& value) {
    if (is_null) {
        row.value = "null";
        return;
    }
    if (!value) return;
    if (auto* text = value->get_if<sp::TypedValue::Text>())
        row.value = clip_value_text(text->value);
    else
        row.value = clip_value_text(sp::value_text(*value));
    row.number = typed_number(*value);
}

std::string type_name(std::optional<sp::DataType> code) {
    if (!code || *code > sp::datatype::last_known) return {};
    return sp::datatype_name(*code);
}

std::optional<std::int64_t> non_negative(std::optional<std::uint64_t> t) {
    if (!t || *t > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(*t);
}

std::vector<ValueRow> sparkplug_rows(const SparkplugTracker& state, const sp::SparkplugTopic::Message& topic_parts,
                                     std::string_view topic, std::span<const std::uint8_t> payload, std::int64_t time_ms,
                                     std::string_view dir) {
    std::vector<ValueRow> rows;
    auto decoded = sp::pb::decode_payload(payload);
    if (!decoded) {
        rows.push_back(bytes_row(base_row(topic, time_ms, dir), payload));
        return rows;
    }
    const EdgeNodeState* node = find_node_births(state, topic_parts.group_id, topic_parts.edge_node_id);
    std::map<std::uint64_t, std::string> aliases;
    if (node) {
        for (const auto& m : node->metrics)
            if (m.alias) aliases[*m.alias] = m.name;
        for (const auto& [id, device] : node->devices)
            for (const auto& m : device.metrics)
                if (m.alias) aliases[*m.alias] = m.name;
    }
    std::optional<std::string_view> device;
    if (topic_parts.device_id) device = *topic_parts.device_id;
    for (const sp::Metric& metric : decoded->metrics) {
        ValueRow row = base_row(topic, time_ms, dir);
        if (metric.name)
            row.metric = *metric.name;
        else if (metric.alias && aliases.contains(*metric.alias))
            row.metric = aliases[*metric.alias];
        else if (metric.alias)
            row.metric = fmt::format("alias {}", *metric.alias);
        else
            row.metric = "no name";
        std::optional<sp::DataType> datatype;
        if (metric.datatype && *metric.datatype <= sp::datatype::last_known)
            datatype = metric.datatype;
        else if (node)
            if (const MetricState* birth = find_birth_metric(*node, device, row.metric)) datatype = birth->datatype;
        row.type = type_name(datatype);
        row.source_time_ms = non_negative(metric.timestamp ? metric.timestamp : decoded->timestamp);
        std::optional<sp::TypedValue> value;
        if (!metric.is_null && metric.value)
            value = datatype ? sp::typed_value(*metric.value, *datatype) : sp::metric_typed_value(metric, std::nullopt);
        fill_value(row, metric.is_null, value);
        rows.push_back(std::move(row));
    }
    return rows;
}

bool digits(std::string_view s, std::size_t at, std::size_t n, int& out) {
    if (at + n > s.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

}  // namespace

void flatten_json(const json::Node& value, const std::string& path, std::size_t depth, std::vector<JsonLeaf>& out) {
    if (out.size() >= max_json_leaves) return;
    switch (value.kind) {
        case Kind::Null:
            out.push_back({path, "null", std::nullopt});
            return;
        case Kind::Bool:
            out.push_back({path, value.boolean ? "true" : "false", value.boolean ? 1.0 : 0.0});
            return;
        case Kind::Integer:
            out.push_back({path, compact_json(value), value.negative ? -static_cast<double>(value.magnitude) : static_cast<double>(value.magnitude)});
            return;
        case Kind::Float:
            out.push_back({path, json_float_text(value.number), finite(value.number)});
            return;
        case Kind::String:
            out.push_back({path, value.text, std::nullopt});
            return;
        default:
            break;
    }
    if (depth >= json_flatten_depth) {
        out.push_back({path, compact_json(value), std::nullopt});
        return;
    }
    if (value.kind == Kind::Array) {
        for (std::size_t i = 0; i < value.items.size(); ++i) flatten_json(value.items[i], fmt::format("{}[{}]", path, i), depth + 1, out);
        return;
    }
    std::vector<const json::Member*> sorted;
    for (const auto& m : value.members) sorted.push_back(&m);
    std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->key < b->key; });
    for (const auto* m : sorted) flatten_json(m->value, path + "." + m->key, depth + 1, out);
}

std::optional<std::int64_t> parse_time_text(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!digits(text, 0, 4, y) || text.size() < 19 || text[4] != '-' || !digits(text, 5, 2, mo) || text[7] != '-' ||
        !digits(text, 8, 2, d))
        return std::nullopt;
    if (text[10] != 'T' && text[10] != 't' && text[10] != ' ') return std::nullopt;
    if (!digits(text, 11, 2, h) || text[13] != ':' || !digits(text, 14, 2, mi) || text[16] != ':' || !digits(text, 17, 2, s))
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
    std::size_t at = 19;
    int ms = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        const std::size_t begin = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            if (at - begin < 3) ms = ms * 10 + (text[at] - '0');
            ++at;
        }
        if (at == begin) return std::nullopt;
        for (std::size_t n = at - begin; n < 3; ++n) ms *= 10;
    }
    std::int64_t offset_min = 0;
    if (at < text.size()) {
        const char z = text[at];
        if (z == 'Z' || z == 'z') {
            ++at;
        } else if (z == '+' || z == '-') {
            int oh = 0, om = 0;
            if (digits(text, at + 1, 2, oh) && at + 3 < text.size() && text[at + 3] == ':' && digits(text, at + 4, 2, om))
                at += 6;
            else if (digits(text, at + 1, 2, oh) && digits(text, at + 3, 2, om))
                at += 5;
            else
                return std::nullopt;
            offset_min = (oh * 60 + om) * (z == '+' ? 1 : -1);
        } else {
            return std::nullopt;
        }
    }
    if (at != text.size()) return std::nullopt;
    using namespace std::chrono;
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    if (!date.ok()) return std::nullopt;
    const std::int64_t days = sys_days(date).time_since_epoch().count();
    return ((days * 24 + h) * 60 + mi - offset_min) * 60000 + s * 1000LL + ms;
}

const EdgeNodeState* find_node_births(const SparkplugTracker& state, std::string_view group, std::string_view node) {
    auto found = state.nodes.find({std::string(group), std::string(node)});
    return found == state.nodes.end() ? nullptr : &found->second;
}

const MetricState* find_birth_metric(const EdgeNodeState& node, std::optional<std::string_view> device, std::string_view name) {
    const std::vector<MetricState>* metrics = &node.metrics;
    if (device) {
        auto found = node.devices.find(std::string(*device));
        if (found == node.devices.end()) return nullptr;
        metrics = &found->second.metrics;
    }
    for (const auto& m : *metrics)
        if (m.name == name) return &m;
    return nullptr;
}

bool is_sparkplug_topic(std::string_view topic) { return sp::SparkplugTopic::parse(topic).has_value(); }

std::vector<ValueRow> publish_value_rows(SparkplugTracker& state, std::string_view topic, std::span<const std::uint8_t> payload,
                                         std::int64_t time_ms, std::string_view dir, bool inbound) {
    std::vector<ValueRow> rows;
    const auto parsed = sp::SparkplugTopic::parse(topic);
    if (!parsed) {
        ValueRow row = base_row(topic, time_ms, dir);
        if (payload.empty()) {
            row.type = "text";
            rows.push_back(std::move(row));
            return rows;
        }
        if (mqtt_core::looks_like_json(payload)) {
            auto doc = json::parse_tree(as_text(payload));
            std::vector<JsonLeaf> leaves;
            if (doc) flatten_json(*doc, "$", 0, leaves);
            if (!leaves.empty()) {
                const auto source = json_source_time(*doc);
                for (auto& leaf : leaves) {
                    ValueRow r = base_row(topic, time_ms, dir);
                    r.metric = std::move(leaf.path);
                    r.value = clip_value_text(leaf.text);
                    r.number = leaf.number;
                    r.type = "json";
                    r.source_time_ms = source;
                    rows.push_back(std::move(r));
                }
                return rows;
            }
        }
        if (hvx_core::utf8::valid(as_text(payload))) {
            row.value = clip_value_text(as_text(payload));
            row.number = text_number(as_text(payload));
            row.type = "text";
            rows.push_back(std::move(row));
        } else {
            rows.push_back(bytes_row(std::move(row), payload));
        }
        return rows;
    }
    if (inbound) (void)state.observe(*parsed, payload, static_cast<Time>(std::max<std::int64_t>(time_ms, 0)));
    const auto* message = parsed->as_message();
    if (!message || message->message_type == sp::MessageType::NDeath || message->message_type == sp::MessageType::DDeath ||
        payload.empty())
        return rows;
    return sparkplug_rows(state, *message, topic, payload, time_ms, dir);
}

std::vector<ValueRow> snapshot_rows(const SparkplugTracker& state, const std::vector<TopicSnapshot>& last) {
    std::vector<ValueRow> rows;
    auto birth_metric_row = [&](const EdgeNodeState& node, const MetricState& m, const std::string& topic) {
        if (!m.current.value) return;
        ValueRow row = base_row(topic, static_cast<std::int64_t>(m.current.received_at), "initial");
        row.metric = m.name;
        fill_value(row, false, m.current.value);
        row.type = type_name(m.datatype);
        row.source_time_ms = non_negative(m.current.timestamp);
        (void)node;
        rows.push_back(std::move(row));
    };
    for (const auto& [key, node] : state.nodes) {
        const std::string ndata = sp::SparkplugTopic::node(node.group_id, sp::MessageType::NData, node.edge_node_id).fmt();
        for (const auto& m : node.metrics) birth_metric_row(node, m, ndata);
        for (const auto& [id, device] : node.devices) {
            const std::string ddata = sp::SparkplugTopic::device(node.group_id, sp::MessageType::DData, node.edge_node_id, id).fmt();
            for (const auto& m : device.metrics) birth_metric_row(node, m, ddata);
        }
    }
    SparkplugTracker unused;
    for (const auto& entry : last) {
        if (is_sparkplug_topic(entry.topic)) continue;
        auto more = publish_value_rows(unused, entry.topic, entry.payload, static_cast<std::int64_t>(entry.time_ms), "initial", false);
        rows.insert(rows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return rows;
}

}  // namespace mqtt_engine::recording
