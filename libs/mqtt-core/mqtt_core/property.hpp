// MQTT 5 properties (MQTT 5.0 §2.2.2.2): the 27 properties a packet or a will can carry, the static
// table of their identifiers, data types and placements, and the lookups made on a property list.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace mqtt_core {

// The wire data type of a property value (MQTT 5.0 §1.5).
enum class PropertyType : std::uint8_t {
    Byte,
    TwoByteInteger,
    FourByteInteger,
    VariableByteInteger,
    Utf8String,
    BinaryData,
    Utf8StringPair,
};

// "Byte", "Two Byte Integer", ...: the data type as the field explanations show it.
std::string_view property_type_text(PropertyType type);

// A UTF-8 String Pair (MQTT 5.0 §1.5.7), the value of a User Property.
struct StringPair {
    std::string name;
    std::string value;
    friend bool operator==(const StringPair&, const StringPair&) = default;
};

// One property variant: its identifier is part of the type, so every variant is a distinct type even
// when two share a value type.
template <std::uint8_t Id, class T>
struct PropertyValue {
    static constexpr std::uint8_t identifier = Id;
    using value_type = T;
    T value{};
    friend bool operator==(const PropertyValue&, const PropertyValue&) = default;
};

using Bytes = std::vector<std::uint8_t>;

using PayloadFormatIndicator = PropertyValue<0x01, std::uint8_t>;
using MessageExpiryInterval = PropertyValue<0x02, std::uint32_t>;
using ContentType = PropertyValue<0x03, std::string>;
using ResponseTopic = PropertyValue<0x08, std::string>;
using CorrelationData = PropertyValue<0x09, Bytes>;
using SubscriptionIdentifier = PropertyValue<0x0B, std::uint32_t>;
using SessionExpiryInterval = PropertyValue<0x11, std::uint32_t>;
using AssignedClientIdentifier = PropertyValue<0x12, std::string>;
using ServerKeepAlive = PropertyValue<0x13, std::uint16_t>;
using AuthenticationMethod = PropertyValue<0x15, std::string>;
using AuthenticationData = PropertyValue<0x16, Bytes>;
using RequestProblemInformation = PropertyValue<0x17, std::uint8_t>;
using WillDelayInterval = PropertyValue<0x18, std::uint32_t>;
using RequestResponseInformation = PropertyValue<0x19, std::uint8_t>;
using ResponseInformation = PropertyValue<0x1A, std::string>;
using ServerReference = PropertyValue<0x1C, std::string>;
using ReasonString = PropertyValue<0x1F, std::string>;
using ReceiveMaximum = PropertyValue<0x21, std::uint16_t>;
using TopicAliasMaximum = PropertyValue<0x22, std::uint16_t>;
using TopicAlias = PropertyValue<0x23, std::uint16_t>;
using MaximumQos = PropertyValue<0x24, std::uint8_t>;
using RetainAvailable = PropertyValue<0x25, std::uint8_t>;
using UserProperty = PropertyValue<0x26, StringPair>;
using MaximumPacketSize = PropertyValue<0x27, std::uint32_t>;
using WildcardSubscriptionAvailable = PropertyValue<0x28, std::uint8_t>;
using SubscriptionIdentifierAvailable = PropertyValue<0x29, std::uint8_t>;
using SharedSubscriptionAvailable = PropertyValue<0x2A, std::uint8_t>;

// The placements of a property: bit n (1 to 15) is the control packet of type n, bit 16 the Will
// Properties of a CONNECT.
using PlacementMask = std::uint32_t;
inline constexpr std::uint8_t will_placement = 0;          // the placement number of the Will Properties
inline constexpr int will_placement_bit = 16;

// The bit of a placement; no bit for a number that names no placement.
constexpr PlacementMask placement_bit(std::uint8_t placement) {
    if (placement >= will_placement_bit) return 0;
    return PlacementMask{1} << (placement == will_placement ? will_placement_bit : placement);
}

// One static row of the property table.
struct PropertyInfo {
    std::string_view name;          // display name, "Topic Alias"
    std::string_view variant;       // the variant's name in debugging texts, "TopicAlias"
    PropertyType type;
    std::uint8_t identifier;
    PlacementMask placements;       // where the property may appear
    PlacementMask repeats_in;       // where it may appear more than once in one list
};

inline constexpr std::size_t property_count = 27;

// Every row, in variant order.
const std::array<PropertyInfo, property_count>& property_table();

// The row of an identifier, or none for an identifier that MQTT 5 does not define.
const PropertyInfo* property_info_by_id(std::uint8_t identifier);

// An MQTT 5 property: one of the 27 variants with its value.
struct Property {
    using Value = std::variant<PayloadFormatIndicator, MessageExpiryInterval, ContentType, ResponseTopic,
                               CorrelationData, SubscriptionIdentifier, SessionExpiryInterval,
                               AssignedClientIdentifier, ServerKeepAlive, AuthenticationMethod,
                               AuthenticationData, RequestProblemInformation, WillDelayInterval,
                               RequestResponseInformation, ResponseInformation, ServerReference, ReasonString,
                               ReceiveMaximum, TopicAliasMaximum, TopicAlias, MaximumQos, RetainAvailable,
                               UserProperty, MaximumPacketSize, WildcardSubscriptionAvailable,
                               SubscriptionIdentifierAvailable, SharedSubscriptionAvailable>;
    Value value;

    template <class T>
        requires std::is_constructible_v<Value, T&&> && (!std::is_same_v<std::remove_cvref_t<T>, Property>)
    Property(T&& v) : value(std::forward<T>(v)) {}  // NOLINT: a variant converts implicitly

    const PropertyInfo& info() const { return property_table()[value.index()]; }
    std::uint8_t identifier() const { return info().identifier; }
    // The display name of the variant ("Topic Alias").
    std::string_view name() const { return info().name; }
    // The value column of a property row ("60 s", "1,048,576 bytes", "\"a\" = \"b\"").
    std::string value_text() const;

    template <class T>
    const T* get_if() const { return std::get_if<T>(&value); }

    friend bool operator==(const Property&, const Property&) = default;
};

// The property list of one packet or will, in wire order.
struct Properties {
    std::vector<Property> items;

    bool empty() const { return items.empty(); }
    std::size_t size() const { return items.size(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
    void push_back(Property p) { items.push_back(std::move(p)); }

    // The value of the first property of variant T, or none.
    template <class T>
    std::optional<typename T::value_type> first() const {
        for (const auto& p : items)
            if (const T* v = p.get_if<T>()) return v->value;
        return std::nullopt;
    }
    std::optional<std::string> reason_string() const { return first<ReasonString>(); }
    std::optional<std::string> assigned_client_identifier() const { return first<AssignedClientIdentifier>(); }

    friend bool operator==(const Properties&, const Properties&) = default;
};

}  // namespace mqtt_core
