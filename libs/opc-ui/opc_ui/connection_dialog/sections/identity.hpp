// What the Identity section says: the three identity cards (which the picked endpoint offers), how
// a password would travel on it, and where a typed password or key passphrase is kept.
//
// The "Browse…" of the certificate login's two path fields: it asks the desktop's file chooser for
// the user certificate or its private key and parks the answer's channel in the dialog state; the
// dialog takes the answer on a later frame and writes the path into the field it was asked for.
#pragma once

#include <opc_ui/connection_dialog/dialog_state.hpp>
#include <opc_ui/connection_dialog/form.hpp>
#include <opc_ui/dialogs/file_dialogs.hpp>
#include <opc_ui/dialogs/form_rows.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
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

// Starts a chooser for a request and returns its answer's channel at once (the plug-in's file
// dialog service; a test's recorder).
using FileOpener = std::function<dialogs::file::DialogHandle(halvex::FileRequest)>;

// The chooser's request for `field` (CertPath or KeyPath): its title, the filter of the field and
// the start folder found in the form's two path texts (`dialogs::file::start_folder` of the field's,
// else of the other one).
halvex::FileRequest file_request(const Form& form, FormField field);

// Opens the chooser for `field` unless one is already open; then `file_target` is the field and
// `file_reply` the answer's channel. Without an opener the answer says there is no chooser.
void browse_for_file(NewConn& dialog, const FileOpener& open, FormField field);

}  // namespace opc_ui::connection_dialog::sections
