/*
 * Turns Sparkplug topic strings into a typed shape and back. Parsing compares the leading segment,
 * splits the text into borrowed views, and lets the second segment choose between the host-state
 * form and the group form; in the latter the message type fixes whether four or five segments are
 * required. Text is copied once a builder is called with checked segments. Formatting follows the
 * same segment order and validates nothing.
 */
#include <mqtt_core/sparkplug/topic.hpp>

#include <array>
#include <vector>

namespace mqtt_core::sparkplug {
namespace {

constexpr std::string_view namespace_text = "spBv1.0";
// Indexed by the numeric value of MessageType and cast back from the index when parsing, so this
// order must stay that of the enumeration.
constexpr std::array<std::string_view, 8> type_texts{"NBIRTH", "NDEATH", "NDATA", "NCMD",
                                                     "DBIRTH", "DDEATH", "DDATA", "DCMD"};

// Sparkplug 3.0 §4.1.1: an id is a non-empty UTF-8 string without the MQTT wildcards and separator.
bool valid_id(std::string_view id) { return !id.empty() && id.find_first_of("+#/") == std::string_view::npos; }

// At most `max` segments are kept; a count above `max` means "too many".
std::vector<std::string_view> split(std::string_view topic, std::size_t max) {
    std::vector<std::string_view> parts;
    // The bound lets one segment more than max through: with max 5, "a/b/c/d/e/f/g" stops after
    // six parts, a to f, and the caller sees a size above 5.
    while (parts.size() <= max) {
        const auto slash = topic.find('/');
        parts.push_back(topic.substr(0, slash));
        if (slash == std::string_view::npos) break;
        topic.remove_prefix(slash + 1);
    }
    return parts;
}

}  // namespace

std::string_view message_type_text(MessageType t) { return type_texts[static_cast<std::size_t>(t) & 7]; }

std::optional<MessageType> parse_message_type(std::string_view text) {
    for (std::size_t i = 0; i < type_texts.size(); ++i)
        if (type_texts[i] == text) return static_cast<MessageType>(i);
    return std::nullopt;
}

std::optional<SparkplugTopic> SparkplugTopic::parse(std::string_view topic) {
    // Most topics a decoder sees are not Sparkplug ones: they are told apart before any split.
    if (topic.substr(0, topic.find('/')) != namespace_text) return std::nullopt;
    const auto s = split(topic, 5);
    if (s.size() < 2 || s[0] != namespace_text) return std::nullopt;
    // Tested before the message type, so STATE cannot be a group id: "spBv1.0/STATE/NDATA/x" has
    // four segments and gives none.
    if (s[1] == "STATE") {
        if (s.size() != 3 || !valid_id(s[2])) return std::nullopt;
        return state(std::string(s[2]));
    }
    if (s.size() < 4 || s.size() > 5) return std::nullopt;
    const auto type = parse_message_type(s[2]);
    if (!type || !valid_id(s[1]) || !valid_id(s[3])) return std::nullopt;
    // "spBv1.0/g/DDATA/n" is refused for its missing device, and "spBv1.0/g/NDATA/n/d" further
    // down for its extra one.
    if (is_device_level(*type)) {
        if (s.size() != 5 || !valid_id(s[4])) return std::nullopt;
        return device(std::string(s[1]), *type, std::string(s[3]), std::string(s[4]));
    }
    if (s.size() != 4) return std::nullopt;
    return node(std::string(s[1]), *type, std::string(s[3]));
}

SparkplugTopic SparkplugTopic::node(std::string group_id, MessageType type, std::string edge_node_id) {
    return {Message{std::move(group_id), type, std::move(edge_node_id), std::nullopt}};
}

SparkplugTopic SparkplugTopic::device(std::string group_id, MessageType type, std::string edge_node_id,
                                      std::string device_id) {
    return {Message{std::move(group_id), type, std::move(edge_node_id), std::move(device_id)}};
}

SparkplugTopic SparkplugTopic::state(std::string host_id) { return {State{std::move(host_id)}}; }

std::string SparkplugTopic::fmt() const {
    std::string out(namespace_text);
    if (const auto* st = as_state()) return out + "/STATE/" + st->host_id;
    const auto& m = std::get<Message>(shape);
    out += '/';
    out += m.group_id;
    out += '/';
    out += message_type_text(m.message_type);
    out += '/';
    out += m.edge_node_id;
    if (m.device_id) {
        out += '/';
        out += *m.device_id;
    }
    return out;
}

}  // namespace mqtt_core::sparkplug
