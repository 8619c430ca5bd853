// From a saved profile to the engine's session settings: the broker URL as the user typed it, and
// the complete settings of one session with defaults and clamps. The URL is the only thing that can
// fail here; files and limits are checked by the engine when it connects.
#pragma once

#include <mqtt_ui/store/profile.hpp>

#include <mqtt_engine/session.hpp>

#include <hvx_core/result.hpp>
#include <hvx_core/secret.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mqtt_ui::plugin {

struct BrokerAddress {
    std::string host;
    std::uint16_t port = 1883;
    bool tls = false;
    friend bool operator==(const BrokerAddress&, const BrokerAddress&) = default;
};

// "mqtt://host:port", "mqtts://[::1]:8883", "tcp://h", "ssl://h" ...; the error is one sentence for
// the user. A user part ("user:pw@host") is refused: a password belongs in the secret store, never
// in a URL that is saved, shown and logged.
hvx_core::Result<BrokerAddress> parse_broker_url(std::string_view url);

// The text trimmed, with a leading "~/" replaced by the home folder when it is known.
std::filesystem::path expand_home(std::string_view text);

// The settings of the profile's session; `password` is used only with a user-name identity, and
// `key_passphrase` only with a client certificate over TLS.
hvx_core::Result<mqtt_engine::SessionSettings> validate_profile(const store::Profile& profile,
                                                                std::optional<hvx_core::Secret> password = {},
                                                                std::optional<hvx_core::Secret> key_passphrase = {});

}  // namespace mqtt_ui::plugin

namespace mqtt_ui::plugin {

// Why a user-name login must not go out as the profile stands: over TLS without verification, or
// over plain TCP to a live plant. None: it may be sent.
std::optional<std::string> password_guard(const store::Profile& profile);

}  // namespace mqtt_ui::plugin
