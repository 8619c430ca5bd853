// The in-memory model of an MQTT control packet, one model for MQTT 3.1.1 and MQTT 5. The MQTT 5 parts
// (properties, reason codes, full subscription options) are always present and are simply not on the
// wire for MQTT 3.1.1. A packet is a plain value that owns its texts, byte strings and lists.
#pragma once

#include <mqtt_core/property.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mqtt_core {

// The protocol version: protocol level 4 (MQTT 3.1.1 §3.1.2.2) or 5 (MQTT 5.0 §3.1.2.2), both named "MQTT".
enum class Version : std::uint8_t { V311 = 0, V5 = 1 };

constexpr std::uint8_t protocol_level(Version v) { return v == Version::V5 ? 5 : 4; }

enum class QoS : std::uint8_t { AtMostOnce = 0, AtLeastOnce = 1, ExactlyOnce = 2 };

// The last will inside a CONNECT (MQTT 5.0 §3.1.3.2-3.1.3.4).
struct Will {
    std::string topic;
    Bytes payload;
    QoS qos = QoS::AtMostOnce;
    bool retain = false;
    Properties props;  // the Will Properties, MQTT 5 only
    friend bool operator==(const Will&, const Will&) = default;
};

struct Connect {
    Version version = Version::V5;  // written as the protocol level: the only packet that carries its version
    std::string client_id;          // may be empty: the server assigns one
    bool clean_start = false;       // Clean Session in MQTT 3.1.1
    std::uint16_t keep_alive = 0;   // seconds
    Properties props;
    std::optional<Will> will;                // present: the Will Flag is set
    std::optional<std::string> username;     // present (even empty): the User Name Flag is set
    std::optional<Bytes> password;           // present: the Password Flag is set
    friend bool operator==(const Connect&, const Connect&) = default;
};

struct ConnAck {
    bool session_present = false;
    std::uint8_t code = 0;  // Return Code in MQTT 3.1.1, Reason Code in MQTT 5
    Properties props;
    friend bool operator==(const ConnAck&, const ConnAck&) = default;
};

struct Publish {
    bool dup = false;
    QoS qos = QoS::AtMostOnce;
    bool retain = false;
    std::string topic;      // may be empty in MQTT 5: a Topic Alias then names it
    std::uint16_t pid = 0;  // on the wire only when qos is not AtMostOnce
    Properties props;
    Bytes payload;
    friend bool operator==(const Publish&, const Publish&) = default;
};

// The body of PUBACK, PUBREC, PUBREL and PUBCOMP.
struct Ack {
    std::uint16_t pid = 0;
    std::uint8_t reason = 0;  // MQTT 5 only; 0 is Success
    Properties props;
    friend bool operator==(const Ack&, const Ack&) = default;
};

// The Subscription Options byte (MQTT 5.0 §3.8.3.1); MQTT 3.1.1 has only the Requested QoS.
struct SubOptions {
    QoS qos = QoS::AtMostOnce;
    bool no_local = false;
    bool retain_as_published = false;
    std::uint8_t retain_handling = 0;  // 0, 1 or 2
    friend bool operator==(const SubOptions&, const SubOptions&) = default;
};

struct SubscribeFilter {
    std::string filter;
    SubOptions opts;
    friend bool operator==(const SubscribeFilter&, const SubscribeFilter&) = default;
};

struct Subscribe {
    std::uint16_t pid = 0;
    Properties props;
    std::vector<SubscribeFilter> filters;
    friend bool operator==(const Subscribe&, const Subscribe&) = default;
};

struct SubAck {
    std::uint16_t pid = 0;
    Properties props;
    std::vector<std::uint8_t> codes;  // one per requested filter
    friend bool operator==(const SubAck&, const SubAck&) = default;
};

struct Unsubscribe {
    std::uint16_t pid = 0;
    Properties props;
    std::vector<std::string> filters;
    friend bool operator==(const Unsubscribe&, const Unsubscribe&) = default;
};

struct UnsubAck {
    std::uint16_t pid = 0;
    Properties props;
    std::vector<std::uint8_t> codes;  // MQTT 5 only
    friend bool operator==(const UnsubAck&, const UnsubAck&) = default;
};

// The body of DISCONNECT and of AUTH.
struct Disconnect {
    std::uint8_t reason = 0;  // MQTT 5 only; Normal disconnection for DISCONNECT, Success for AUTH
    Properties props;
    friend bool operator==(const Disconnect&, const Disconnect&) = default;
};

// The variants whose body type is shared with another variant: each is its own type so that the
// variant index is the packet type, and each converts to its body.
struct PubAck : Ack {};
struct PubRec : Ack {};
struct PubRel : Ack {};
struct PubComp : Ack {};
struct Auth : Disconnect {};
struct PingReq {
    friend bool operator==(const PingReq&, const PingReq&) = default;
};
struct PingResp {
    friend bool operator==(const PingResp&, const PingResp&) = default;
};

// One control packet; the variant index is the MQTT control packet type number minus one
// (MQTT 5.0 §2.1.2, MQTT 3.1.1 §2.2.1).
using Packet = std::variant<Connect, ConnAck, Publish, PubAck, PubRec, PubRel, PubComp, Subscribe, SubAck,
                            Unsubscribe, UnsubAck, PingReq, PingResp, Disconnect, Auth>;

// The control packet type number, 1 to 15.
inline std::uint8_t packet_type(const Packet& p) { return static_cast<std::uint8_t>(p.index() + 1); }

// "CONNECT" to "AUTH" for the type numbers 1 to 15; an empty text for any other number.
std::string_view packet_type_name(std::uint8_t type);

inline std::string_view packet_name(const Packet& p) { return packet_type_name(packet_type(p)); }

// Debugging texts for logs, in the form `PingReq`, `ConnAck(ConnAck { session_present: false, code: 5,
// props: Properties([]) })`. A present password shows its length, never its bytes.
std::string debug_text(const Packet& p);
std::string debug_text(const Property& p);
std::string debug_text(const Properties& p);
std::string_view debug_text(Version v);
std::string_view debug_text(QoS q);
std::string debug_text(const SubOptions& o);
// A byte string as the list of its values: [1, 2, 255].
std::string debug_text(std::span<const std::uint8_t> bytes);

}  // namespace mqtt_core
