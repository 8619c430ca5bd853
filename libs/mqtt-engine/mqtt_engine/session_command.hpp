// What the engine hands one running broker session: the user's subscribe, unsubscribe, publish and
// rebirth requests, the hold-acknowledgements switch of the slow-consumer fault, and the request to
// disconnect. Plain values, moved whole into the session's channel.
#pragma once

#include <mqtt_core/packet.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace mqtt_engine {

// One subscription as the user asked for it.
struct SubRequest {
    std::optional<std::uint32_t> id;  // the Subscription Identifier; absent: the session picks the next free one
    std::string filter;               // possibly "$share/{group}/{filter}"
    mqtt_core::SubOptions opts;
    friend bool operator==(const SubRequest&, const SubRequest&) = default;
};

// One message to publish.
struct Outgoing {
    std::string topic;
    mqtt_core::Bytes payload;
    mqtt_core::QoS qos = mqtt_core::QoS::AtMostOnce;
    bool retain = false;
    mqtt_core::Properties props;  // sent on MQTT 5 only
    friend bool operator==(const Outgoing&, const Outgoing&) = default;
};

struct SessionCommand {
    struct Subscribe {
        SubRequest request;
        friend bool operator==(const Subscribe&, const Subscribe&) = default;
    };
    struct Unsubscribe {
        std::string filter;
        friend bool operator==(const Unsubscribe&, const Unsubscribe&) = default;
    };
    struct Publish {
        std::optional<std::uint64_t> request;  // the plug-in's request id, to find its outcome later
        Outgoing outgoing;
        friend bool operator==(const Publish&, const Publish&) = default;
    };
    // A Sparkplug B rebirth request (NCMD "Node Control/Rebirth" = true) to edge node `node` of `group`.
    struct Rebirth {
        std::optional<std::uint64_t> request;
        std::string group;
        std::string node;
        friend bool operator==(const Rebirth&, const Rebirth&) = default;
    };
    // True: hold back every acknowledgement owed to the broker; false: send the held ones.
    struct HoldAcks {
        bool on = false;
        friend bool operator==(const HoldAcks&, const HoldAcks&) = default;
    };
    // Sends DISCONNECT and ends the session; with `with_will` on MQTT 5 the code is 0x04.
    struct Disconnect {
        bool with_will = false;
        friend bool operator==(const Disconnect&, const Disconnect&) = default;
    };

    std::variant<Subscribe, Unsubscribe, Publish, Rebirth, HoldAcks, Disconnect> value;
    friend bool operator==(const SessionCommand&, const SessionCommand&) = default;
};

// The debug text form the event log shows for a command that could not be delivered:
// HoldAcks(true), Disconnect { with_will: false }, Publish(Some(12), Outgoing { topic: "a", ... }).
std::string command_text(const SessionCommand& command);
std::string command_text(const SubRequest& request);
std::string command_text(const Outgoing& outgoing);

}  // namespace mqtt_engine
