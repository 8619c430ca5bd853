// Sparkplug B topics (Sparkplug 3.0 §4.1): "spBv1.0/<group>/<message type>/<edge node>[/<device>]" for
// edge node and device messages, and "spBv1.0/STATE/<host id>" for a primary host application.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace mqtt_core::sparkplug {

// The eight message types, in this order; a value above 3 is device-level.
enum class MessageType : std::uint8_t {
    NBirth = 0,
    NDeath = 1,
    NData = 2,
    NCmd = 3,
    DBirth = 4,
    DDeath = 5,
    DData = 6,
    DCmd = 7,
};

// "NBIRTH" ... "DCMD", as in the topic.
std::string_view message_type_text(MessageType t);
std::optional<MessageType> parse_message_type(std::string_view text);
constexpr bool is_device_level(MessageType t) { return static_cast<std::uint8_t>(t) > 3; }

struct SparkplugTopic {
    // The STATE topic of a host application.
    struct State {
        std::string host_id;
        friend bool operator==(const State&, const State&) = default;
    };
    // An edge node or device message topic.
    struct Message {
        std::string group_id;
        MessageType message_type = MessageType::NData;
        std::string edge_node_id;
        std::optional<std::string> device_id;  // present for device-level types when parsed
        friend bool operator==(const Message&, const Message&) = default;
    };

    std::variant<State, Message> shape;

    // The parts of a Sparkplug B topic, or none when the text is not one.
    static std::optional<SparkplugTopic> parse(std::string_view topic);
    // Builders; they copy their arguments and check nothing.
    static SparkplugTopic node(std::string group_id, MessageType type, std::string edge_node_id);
    static SparkplugTopic device(std::string group_id, MessageType type, std::string edge_node_id,
                                 std::string device_id);
    static SparkplugTopic state(std::string host_id);

    const State* as_state() const { return std::get_if<State>(&shape); }
    const Message* as_message() const { return std::get_if<Message>(&shape); }

    // The topic string.
    std::string fmt() const;

    friend bool operator==(const SparkplugTopic&, const SparkplugTopic&) = default;
};

}  // namespace mqtt_core::sparkplug
