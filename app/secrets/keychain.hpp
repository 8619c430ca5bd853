// The desktop's keyring (the freedesktop.org Secret Service on the D-Bus session bus) as a secret
// store: one item per entry, with the attributes service = the application identifier and user = the
// entry name. Every call waits for the secret service (it may even ask the user to unlock the
// keyring), so callers run them on worker threads.
#pragma once

#include <hvx_core/secret_store.hpp>

#include <string_view>

namespace halvex::secrets {

// The fixed reverse-domain name the keyring items are filed under.
inline constexpr const char* app_id = "org.halvex.Halvex";

class Keychain final : public hvx_core::SecretStore {
public:
    void fmt(std::string& out) const override { out += "Keychain"; }
    hvx_core::Result<std::optional<hvx_core::Secret>> read(std::string_view name) override;
    hvx_core::Status write(std::string_view name, const hvx_core::Secret& value) override;
    hvx_core::Status erase(std::string_view name) override;
    std::uint8_t backend_kind() const override { return hvx_core::keychain_backend; }
};

// Whether the secret service can be used: checked once per process (concurrent first callers wait
// for the one check), then remembered. Without a session bus it answers "no D-Bus session bus"
// without touching D-Bus.
hvx_core::Status keychain_usable();

// Logs "keychain <operation> failed: <description>" with the entry name as `key` and gives the
// description as the operation's error text.
std::string keychain_error(std::string_view operation, std::string_view name, std::string_view description);

// Ends every keyring call still waiting (and makes later ones fail at once): at exit, so that no
// thread is left inside D-Bus.
void cancel_keychain_calls();

}  // namespace halvex::secrets
