// What the Identity section says: the three identity cards (which the picked endpoint offers), how
// a password would travel on it, and where a typed password or key passphrase is kept.
#pragma once

#include <opc_ui/dialogs/form_ui.hpp>
#include <opc_ui/connection_dialog/form.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::connection_dialog::sections {

// The cards' login kinds, in the order they are drawn.
inline constexpr std::array<LoginKind, 3> identity_kinds = {LoginKind::Anonymous, LoginKind::UserName,
                                                           LoginKind::Certificate};

// How a password travels on the form's endpoint, with `code` markup around the policy name: under
// the policy that protects it, inside an encrypted channel, or not at all.
std::string password_note(const Form& form);

// Anonymous, user name and password, user certificate. A kind the selected endpoint row does not
// offer is tagged "not offered" and disabled; without a selected row every card is enabled.
std::vector<dialogs::ui::Choice> identity_cards(const Form& form);

// Where the secret store keeps what is typed; None while no store is open (not yet, or it failed).
enum class SecretBackend : std::uint8_t { Keychain, EncryptedFile, Memory, None };

// Where a typed secret is kept, by the secret store's backend.
std::string_view password_storage_text(SecretBackend backend);
std::string_view passphrase_storage_text(SecretBackend backend);

}  // namespace opc_ui::connection_dialog::sections
