/*
 * Turns a one-byte result code into display text, choosing the wording by packet type and protocol
 * version. The MQTT 3.1.1 CONNACK and SUBACK codes are answered first, each from its own names.
 * What remains goes to the handling of code 0, whose name depends on the packet type, and then to
 * a 256-entry table indexed by the code. That table is computed at compile time from a list of
 * pairs, so a new code needs an entry there and a new list size.
 */
#include <mqtt_core/reason_codes.hpp>

#include <fmt/format.h>

#include <array>

namespace mqtt_core {
namespace {

constexpr std::uint8_t connack_type = 2, suback_type = 9, disconnect_type = 14;
constexpr std::string_view reserved = "reserved";

// MQTT 3.1.1 §3.2.2.3, Table 3.1: the refusals shortened to their reason.
constexpr std::array<std::string_view, 6> v311_connack{
    "Connection Accepted", "unacceptable protocol version", "identifier rejected",
    "Server unavailable",  "bad user name or password",     "not authorized"};

// MQTT 5.0 §2.4, Table 2-6, codes from 0x01 on (code 0 depends on the packet type).
struct Named {
    std::uint8_t code;
    std::string_view name;
};
// The size must equal the number of entries: a smaller one does not compile, and a larger one
// would leave trailing entries with code 0 and an empty name.
constexpr std::array<Named, 42> v5_codes{{
    {0x01, "Granted QoS 1"},
    {0x02, "Granted QoS 2"},
    {0x04, "Disconnect with Will Message"},
    {0x10, "No matching subscribers"},
    {0x11, "No subscription existed"},
    {0x18, "Continue authentication"},
    {0x19, "Re-authenticate"},
    {0x80, "Unspecified error"},
    {0x81, "Malformed Packet"},
    {0x82, "Protocol Error"},
    {0x83, "Implementation specific error"},
    {0x84, "Unsupported Protocol Version"},
    {0x85, "Client Identifier not valid"},
    {0x86, "Bad User Name or Password"},
    {0x87, "Not authorized"},
    {0x88, "Server unavailable"},
    {0x89, "Server busy"},
    {0x8A, "Banned"},
    {0x8B, "Server shutting down"},
    {0x8C, "Bad authentication method"},
    {0x8D, "Keep Alive timeout"},
    {0x8E, "Session taken over"},
    {0x8F, "Topic Filter invalid"},
    {0x90, "Topic Name invalid"},
    {0x91, "Packet Identifier in use"},
    {0x92, "Packet Identifier not found"},
    {0x93, "Receive Maximum exceeded"},
    {0x94, "Topic Alias invalid"},
    {0x95, "Packet too large"},
    {0x96, "Message rate too high"},
    {0x97, "Quota exceeded"},
    {0x98, "Administrative action"},
    {0x99, "Payload format invalid"},
    {0x9A, "Retain not supported"},
    {0x9B, "QoS not supported"},
    {0x9C, "Use another server"},
    {0x9D, "Server moved"},
    {0x9E, "Shared Subscriptions not supported"},
    {0x9F, "Connection rate exceeded"},
    {0xA0, "Maximum connect time"},
    {0xA1, "Subscription Identifiers not supported"},
    {0xA2, "Wildcard Subscriptions not supported"},
}};

// Direct index by code, built once at compile time.
constexpr std::array<std::string_view, 256> v5_by_code = [] {
    std::array<std::string_view, 256> t{};
    // Filled first, so that codes absent from the list read as reserved and not as an empty view.
    // Entry 0 stays reserved too, but the lookup answers code 0 before it gets here.
    for (auto& e : t) e = reserved;
    for (const auto& n : v5_codes) t[n.code] = n.name;
    return t;
}();

}  // namespace

std::string_view reason_code_name(std::uint8_t code, std::uint8_t type, bool v5) {
    // Code 5 gives "not authorized"; 6 is past the six names and gives "reserved".
    if (!v5 && type == connack_type) return code < v311_connack.size() ? v311_connack[code] : reserved;
    if (!v5 && type == suback_type) {
        // MQTT 3.1.1 §3.9.3: the granted QoS, or 0x80 Failure.
        switch (code) {
            case 0x00: return "Success, maximum QoS 0";
            case 0x01: return "Success, maximum QoS 1";
            case 0x02: return "Success, maximum QoS 2";
            case 0x80: return "Failure";
            default: return reserved;
        }
    }
    // MQTT 3.1.1 packets of the other types arrive here as well and share the version 5 names.
    if (code == 0) {
        if (type == suback_type) return "Granted QoS 0";
        if (type == disconnect_type) return "Normal disconnection";
        return "Success";
    }
    // A one-byte code cannot exceed 255, so the 256 entries need no range check.
    return v5_by_code[code];
}

std::string reason_code_label(std::uint8_t code, std::uint8_t type, bool v5) {
    return fmt::format("0x{:02X} {}", code, reason_code_name(code, type, v5));
}

}  // namespace mqtt_core
