// The connection dialog's form as texts: durations in the units the dialog shows, the locales as a
// comma-separated list. Secrets are never loaded into it; it only knows whether each is saved.
#pragma once

#include <opc_ui/profile.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace opc_ui::dialogs::new_conn {

enum class SecretState : std::uint8_t { Absent = 0, Present = 1 };

// The colours a connection may take, as the dialog offers them.
inline constexpr std::array<std::string_view, 8> palette = {"#4FA25A", "#3574F0", "#C9912C", "#D6453D",
                                                            "#B4448F", "#1E9AA6", "#7B61D1", "#6E7380"};

// The palette colour whose text equals `color` ignoring ASCII case; the last one for any other text.
std::string_view palette_color(std::string_view color);

struct Form {
    std::string name;
    std::string site;
    std::string color{palette.front()};
    std::string address;
    bool keep_typed_host = true;
    std::string policy;
    SecurityMode mode = SecurityMode::SignAndEncrypt;
    std::optional<std::string> advertised_endpoint;
    std::uint8_t login_kind = 0;  // 0 anonymous, 1 user name, 2 certificate
    std::string user;
    std::string password;
    SecretState password_state = SecretState::Absent;
    std::string cert_path;
    std::string key_path;
    std::string key_passphrase;
    SecretState key_passphrase_state = SecretState::Absent;
    Safety guards;
    std::string session_timeout_min;
    std::string request_timeout_s;
    std::string publishing_ms;
    std::string keep_alive_count;
    std::string lifetime_count;
    std::string max_message_mb;
    std::string reconnect_initial_s;
    std::string reconnect_max_s;
    std::string channel_lifetime_min;
    std::string locale_ids;
    // The whole profile being edited, what the form does not show included; none: a new connection.
    std::optional<Profile> editing;

    static Form from_profile(const Profile& profile, SecretState password, SecretState key_passphrase);
};

}  // namespace opc_ui::dialogs::new_conn
