// The MQTT 5 property table (MQTT 5.0 §2.2.2.2, Table 2-4): identifier, display name, data type and the
// packets each property may appear in, one row per property in variant order. Data only; the checks
// below keep the rows, the variant order and the value types in step.
#include <mqtt_core/property.hpp>

namespace mqtt_core {
namespace {

constexpr PlacementMask bits(std::initializer_list<std::uint8_t> placements) {
    PlacementMask m = 0;
    for (auto p : placements) m |= placement_bit(p);
    return m;
}

// Placement numbers: the control packet types of MQTT 5.0 §2.1.2, and 0 for the Will Properties
// (MQTT 5.0 §3.1.3.2).
constexpr std::uint8_t CONNECT = 1, CONNACK = 2, PUBLISH = 3, PUBACK = 4, PUBREC = 5, PUBREL = 6, PUBCOMP = 7,
                       SUBSCRIBE = 8, SUBACK = 9, UNSUBSCRIBE = 10, UNSUBACK = 11, DISCONNECT = 14, AUTH = 15,
                       WILL = will_placement;

using T = PropertyType;

constexpr std::array<PropertyInfo, property_count> rows{{
    {"Payload Format Indicator", "PayloadFormatIndicator", T::Byte, 0x01, bits({PUBLISH, WILL}), 0},
    {"Message Expiry Interval", "MessageExpiryInterval", T::FourByteInteger, 0x02, bits({PUBLISH, WILL}), 0},
    {"Content Type", "ContentType", T::Utf8String, 0x03, bits({PUBLISH, WILL}), 0},
    {"Response Topic", "ResponseTopic", T::Utf8String, 0x08, bits({PUBLISH, WILL}), 0},
    {"Correlation Data", "CorrelationData", T::BinaryData, 0x09, bits({PUBLISH, WILL}), 0},
    // A PUBLISH forwarded to a client carries one identifier per matching subscription (MQTT 5.0
    // §3.3.2.3.8); a SUBSCRIBE carries at most one (§3.8.2.1.2).
    {"Subscription Identifier", "SubscriptionIdentifier", T::VariableByteInteger, 0x0B, bits({PUBLISH, SUBSCRIBE}),
     bits({PUBLISH})},
    {"Session Expiry Interval", "SessionExpiryInterval", T::FourByteInteger, 0x11,
     bits({CONNECT, CONNACK, DISCONNECT}), 0},
    {"Assigned Client Identifier", "AssignedClientIdentifier", T::Utf8String, 0x12, bits({CONNACK}), 0},
    {"Server Keep Alive", "ServerKeepAlive", T::TwoByteInteger, 0x13, bits({CONNACK}), 0},
    {"Authentication Method", "AuthenticationMethod", T::Utf8String, 0x15, bits({CONNECT, CONNACK, AUTH}), 0},
    {"Authentication Data", "AuthenticationData", T::BinaryData, 0x16, bits({CONNECT, CONNACK, AUTH}), 0},
    {"Request Problem Information", "RequestProblemInformation", T::Byte, 0x17, bits({CONNECT}), 0},
    {"Will Delay Interval", "WillDelayInterval", T::FourByteInteger, 0x18, bits({WILL}), 0},
    {"Request Response Information", "RequestResponseInformation", T::Byte, 0x19, bits({CONNECT}), 0},
    {"Response Information", "ResponseInformation", T::Utf8String, 0x1A, bits({CONNACK}), 0},
    {"Server Reference", "ServerReference", T::Utf8String, 0x1C, bits({CONNACK, DISCONNECT}), 0},
    {"Reason String", "ReasonString", T::Utf8String, 0x1F,
     bits({CONNACK, PUBACK, PUBREC, PUBREL, PUBCOMP, SUBACK, UNSUBACK, DISCONNECT, AUTH}), 0},
    {"Receive Maximum", "ReceiveMaximum", T::TwoByteInteger, 0x21, bits({CONNECT, CONNACK}), 0},
    {"Topic Alias Maximum", "TopicAliasMaximum", T::TwoByteInteger, 0x22, bits({CONNECT, CONNACK}), 0},
    {"Topic Alias", "TopicAlias", T::TwoByteInteger, 0x23, bits({PUBLISH}), 0},
    {"Maximum QoS", "MaximumQos", T::Byte, 0x24, bits({CONNACK}), 0},
    {"Retain Available", "RetainAvailable", T::Byte, 0x25, bits({CONNACK}), 0},
    // "The User Property is allowed to appear multiple times" in every packet that has properties
    // (MQTT 5.0 §3.1.2.11.8 and its counterparts).
    {"User Property", "UserProperty", T::Utf8StringPair, 0x26,
     bits({CONNECT, CONNACK, PUBLISH, PUBACK, PUBREC, PUBREL, PUBCOMP, SUBSCRIBE, SUBACK, UNSUBSCRIBE, UNSUBACK,
           DISCONNECT, AUTH, WILL}),
     bits({CONNECT, CONNACK, PUBLISH, PUBACK, PUBREC, PUBREL, PUBCOMP, SUBSCRIBE, SUBACK, UNSUBSCRIBE, UNSUBACK,
           DISCONNECT, AUTH, WILL})},
    {"Maximum Packet Size", "MaximumPacketSize", T::FourByteInteger, 0x27, bits({CONNECT, CONNACK}), 0},
    {"Wildcard Subscription Available", "WildcardSubscriptionAvailable", T::Byte, 0x28, bits({CONNACK}), 0},
    {"Subscription Identifier Available", "SubscriptionIdentifierAvailable", T::Byte, 0x29, bits({CONNACK}), 0},
    {"Shared Subscription Available", "SharedSubscriptionAvailable", T::Byte, 0x2A, bits({CONNACK}), 0},
}};

// The C++ type that holds a value of each wire data type.
template <class V>
constexpr PropertyType type_of() {
    if constexpr (std::is_same_v<V, std::uint8_t>) return T::Byte;
    else if constexpr (std::is_same_v<V, std::uint16_t>) return T::TwoByteInteger;
    else if constexpr (std::is_same_v<V, std::string>) return T::Utf8String;
    else if constexpr (std::is_same_v<V, Bytes>) return T::BinaryData;
    else if constexpr (std::is_same_v<V, StringPair>) return T::Utf8StringPair;
    else return T::FourByteInteger;  // also Variable Byte Integer, checked below
}

template <std::size_t... I>
constexpr bool rows_match_variants(std::index_sequence<I...>) {
    auto one = []<std::size_t N>(std::integral_constant<std::size_t, N>) {
        using Alt = std::variant_alternative_t<N, Property::Value>;
        const auto& row = rows[N];
        auto expected = type_of<typename Alt::value_type>();
        bool type_ok = row.type == expected ||
                       (row.type == T::VariableByteInteger && expected == T::FourByteInteger);
        return row.identifier == Alt::identifier && type_ok;
    };
    return (one(std::integral_constant<std::size_t, I>{}) && ...);
}
static_assert(std::variant_size_v<Property::Value> == property_count);
static_assert(rows_match_variants(std::make_index_sequence<property_count>{}),
              "the property rows must follow the variant order with matching identifiers and types");

// Identifier minus one indexes this table; -1 marks the identifiers MQTT 5 leaves undefined.
constexpr std::size_t id_span = 0x2A;
constexpr std::array<std::int8_t, id_span> by_id = [] {
    std::array<std::int8_t, id_span> t{};
    for (auto& e : t) e = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) t[rows[i].identifier - 1] = static_cast<std::int8_t>(i);
    return t;
}();

}  // namespace

const std::array<PropertyInfo, property_count>& property_table() { return rows; }

const PropertyInfo* property_info_by_id(std::uint8_t identifier) {
    if (identifier == 0 || identifier > id_span) return nullptr;
    int i = by_id[identifier - 1];
    return i < 0 ? nullptr : &rows[static_cast<std::size_t>(i)];
}

std::string_view property_type_text(PropertyType type) {
    switch (type) {
        case T::Byte: return "Byte";
        case T::TwoByteInteger: return "Two Byte Integer";
        case T::FourByteInteger: return "Four Byte Integer";
        case T::VariableByteInteger: return "Variable Byte Integer";
        case T::Utf8String: return "UTF-8 String";
        case T::BinaryData: return "Binary Data";
        case T::Utf8StringPair: return "UTF-8 String Pair";
    }
    return "";
}

}  // namespace mqtt_core
