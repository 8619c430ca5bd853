// A saved OPC UA connection: where the server is, how the channel is secured, who logs in, how
// writes are guarded, the session timings, the preferred locales and which server certificate the
// user last trusted. It never holds a password or key passphrase: those live in the secret store
// under "opcua/<id>/password" and "opcua/<id>/key-passphrase".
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

namespace opc_ui::store {

enum class SecurityMode : std::uint8_t { None = 0, Sign = 1, SignAndEncrypt = 2 };

struct Anonymous {
    friend bool operator==(const Anonymous&, const Anonymous&) = default;
};
struct UserName {
    std::string user;
    friend bool operator==(const UserName&, const UserName&) = default;
};
struct Certificate {
    std::string cert_path;
    std::string key_path;
    friend bool operator==(const Certificate&, const Certificate&) = default;
};
using Login = std::variant<Anonymous, UserName, Certificate>;

// The one-line identity of the method-call and write views: "Anonymous", "User <name>",
// "X.509 <certificate path>", the texts inserted as they are.
std::string login_summary(const Login& login);

struct Safety {
    bool live_plant = false;
    bool read_only = false;
    bool confirm_writes = true;
    bool read_back = true;
    friend bool operator==(const Safety&, const Safety&) = default;
};

struct Advanced {
    std::uint32_t session_timeout_ms = 3'600'000;
    std::uint32_t request_timeout_ms = 10'000;
    std::uint32_t publishing_ms = 500;
    std::uint32_t keep_alive_count = 10;
    std::uint32_t lifetime_count = 30;
    std::uint32_t max_message_mb = 16;
    std::uint32_t channel_lifetime_ms = 3'600'000;
    std::uint32_t reconnect_initial_ms = 1'000;
    std::uint32_t reconnect_max_ms = 30'000;
    friend bool operator==(const Advanced&, const Advanced&) = default;
};

inline constexpr std::string_view unsorted_site = "Unsorted";
inline constexpr std::string_view default_color = "#4FA25A";
// The bench simulator's connection: never a saved profile, never a new profile's id.
inline constexpr std::string_view bench_id = "uasim";

// Declaration order is the order of the keys in every file and of the values in the array form.
struct Profile {
    std::string id;
    std::string name;
    std::string site{unsorted_site};
    std::string color{default_color};
    std::string url;
    bool keep_typed_host = true;
    std::optional<std::string> advertised_endpoint_url;
    std::string policy = "Basic256Sha256";
    SecurityMode mode = SecurityMode::SignAndEncrypt;
    Login login = Anonymous{};
    Safety safety;
    Advanced advanced;
    std::vector<std::string> locale_ids{"en"};
    bool password_missing = false;
    std::optional<std::string> last_trusted_thumbprint;
    std::optional<std::string> last_trusted_on;
    friend bool operator==(const Profile&, const Profile&) = default;
};

std::string_view mode_text(SecurityMode mode);

// How a reader treats what a JSON tree cannot tell apart from a file's text. `File`: the text of a
// file of ours, read straight: a key given twice is refused and every error names its line and
// column. `Tree`: a document first taken in whole (the export file): the last of repeated keys wins
// and errors carry no position.
enum class ReadMode : std::uint8_t { File, Tree };

// One profile from a JSON value: missing keys keep the defaults, unknown keys are skipped, the
// array form (values in declaration order) is accepted.
hvx_core::Result<Profile> read_profile(const hvx_core::json::Node& node, ReadMode mode = ReadMode::File);

// The profile as the object every file of the plug-in holds: sixteen keys in declaration order.
nlohmann::ordered_json profile_json(const Profile& profile);
nlohmann::ordered_json profiles_json(const std::vector<Profile>& profiles);

// The store's JSON text form: two spaces per level, ": ", "[]" and "{}" for empty ones, control
// characters as \u00xx in lower case, "/" and non-ASCII as they are, no final line break.
std::string json_text(const nlohmann::ordered_json& value);

}  // namespace opc_ui::store
