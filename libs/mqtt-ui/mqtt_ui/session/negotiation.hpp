// What CONNECT asked for, what CONNACK granted and what is in effect, one row per negotiated value,
// and the table of the session page that shows them.
#pragma once

#include <mqtt_core/packet.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mqtt_ui::session {

// How a negotiated value ended.
enum class Outcome : std::uint8_t { AsAsked = 0, Revised = 1, NeitherSent = 2, BrokerSet = 3, NotCompared = 4 };

struct NegotiatedValue {
    std::string label;
    std::optional<std::string> requested;
    std::optional<std::string> granted;
    std::string in_effect;
    Outcome outcome = Outcome::AsAsked;
};

// `compare` is off on MQTT 3.1.1, where CONNACK carries no properties to compare with.
NegotiatedValue negotiated_row(std::string_view label, bool compare, std::optional<std::string> requested,
                               std::optional<std::string> granted, std::string_view default_text, bool broker_default);

// One line of the table. `mark` is the granted table's row style: 1 as asked, 2 revised, 3 the
// broker's value, 4 the protocol default, 5 unsupported or not compared.
struct NegotiationRow {
    std::string label;
    std::optional<std::string> client;
    std::optional<std::string> broker;
    std::string in_effect;
    std::string note;
    std::uint8_t mark = 1;
    friend bool operator==(const NegotiationRow&, const NegotiationRow&) = default;
};

struct NegotiationInput {
    bool mqtt5 = false;                            // the session's version
    const mqtt_core::Connect* connect = nullptr;   // the recorded CONNECT, if any
    const mqtt_core::ConnAck* connack = nullptr;   // present once a CONNACK arrived
    std::uint16_t broker_alias_maximum = 0;        // the broker's Topic Alias Maximum in effect
    std::uint16_t aliases_in_use = 0;              // aliases this client has assigned
    bool send_topic_aliases = true;                // the profile's setting
};

// The rows in display order: only "Protocol" without a recorded CONNECT.
std::vector<NegotiationRow> negotiation_rows(const NegotiationInput& in);

}  // namespace mqtt_ui::session
