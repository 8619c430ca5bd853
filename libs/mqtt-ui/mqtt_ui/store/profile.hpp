// A saved MQTT broker connection: how to reach the broker, who the client is, the session and
// MQTT 5 limits it asks for, its last will, its Sparkplug B handling, its saved subscriptions and how
// far the user may act on the broker. Passwords and key passphrases are never part of it: they live
// in the secret store under the connection's id.
#pragma once

#include <hvx_core/json_tree.hpp>
#include <hvx_core/result.hpp>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mqtt_ui::store {

enum class Safety : std::uint8_t { Bench, Live, ReadOnly };

struct Anonymous {
    friend bool operator==(const Anonymous&, const Anonymous&) = default;
};
struct Username {
    std::string user;
    friend bool operator==(const Username&, const Username&) = default;
};
struct Certificate {
    std::string cert;
    std::string key;
    friend bool operator==(const Certificate&, const Certificate&) = default;
};
using Identity = std::variant<Anonymous, Username, Certificate>;

struct Tls {
    bool verify = true;
    std::string ca;   // empty: the system trust store
    std::string sni;  // empty: the URL's host
    std::string min = "1.2";
    friend bool operator==(const Tls&, const Tls&) = default;
};

struct Will {
    std::string topic;
    std::string payload;
    std::uint8_t qos = 0;
    bool retain = false;
    std::optional<std::uint32_t> delay_s;
    std::optional<std::uint32_t> expiry_s;
    friend bool operator==(const Will&, const Will&) = default;
};

struct Sparkplug {
    bool on = true;
    std::optional<std::string> primary_host;  // absent: an observer that never publishes STATE
    friend bool operator==(const Sparkplug&, const Sparkplug&) = default;
};

struct Sub {
    std::uint32_t id = 0;
    std::string filter;
    std::uint8_t qos = 0;
    bool nl = false;
    bool rap = false;
    std::uint8_t rh = 0;
    std::string note;
    friend bool operator==(const Sub&, const Sub&) = default;
};

// Where the simulator's connection really goes (the bench broker's listen address); memory only.
struct SocketAddress {
    std::string host;
    std::uint16_t port = 0;
    friend bool operator==(const SocketAddress&, const SocketAddress&) = default;
};

struct Profile {
    std::string id;
    std::string name;
    std::string initials;
    std::string color;
    std::string site;
    Safety safety = Safety::Bench;
    std::string url;
    std::uint8_t version = 5;  // 4 is MQTT 3.1.1, anything else MQTT 5.0
    std::string client_id;
    bool clean = true;
    std::optional<std::uint32_t> session_expiry_s;
    std::uint16_t keep_alive_s = 60;
    std::optional<std::uint16_t> receive_maximum;
    std::optional<std::uint32_t> maximum_packet_size;
    std::optional<std::uint16_t> topic_alias_maximum;
    bool request_problem_info = false;
    bool send_topic_aliases = true;
    Identity identity = Anonymous{};
    std::optional<Tls> tls;
    std::optional<Will> will;
    Sparkplug sparkplug;
    std::vector<Sub> subs;
    bool sim = false;
    std::optional<SocketAddress> sim_addr;  // never written, never read

    friend bool operator==(const Profile&, const Profile&) = default;
};

std::string_view safety_text(Safety safety);

// Reads one profile from a parsed JSON value; the error is the reader's sentence with its position.
hvx_core::Result<Profile> read_profile(const hvx_core::json::Node& node);
// Reads a whole {"version": n, "connections": [...]} document.
hvx_core::Result<std::vector<Profile>> read_store_text(std::string_view text);

// One profile as the store writes it: every key in record order, absent optional values as null.
nlohmann::ordered_json profile_json(const Profile& profile);

// The store document with every profile key in record order, two spaces per level, no final line
// break.
std::string store_text(const std::vector<Profile>& profiles);

}  // namespace mqtt_ui::store
