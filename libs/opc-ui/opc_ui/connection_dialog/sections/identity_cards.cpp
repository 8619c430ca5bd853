/*
 * Turns the form's endpoint, login kind and secret backend into the texts and cards that describe
 * each identity. Nothing is drawn or changed here: the functions read the form and return values,
 * so they can be called at any time. The cards depend on the selected endpoint row for what is
 * enabled, and the user name card borrows the password note for its description.
 */
#include <opc_ui/connection_dialog/sections/identity_cards.hpp>

#include <opc_ui/connection_dialog/form_texts.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <optional>

namespace opc_ui::connection_dialog::sections {

namespace {

// The row the user picked in the Endpoint section, none before an answer or a pick.
const EndpointRow* selected_row(const Form& form) {
    // Three things must hold: an answer exists, a row was picked, and the index still fits the
    // rows. The order matters, since each later test dereferences what an earlier one has checked.
    if (!form.endpoints || !form.selected_endpoint || *form.selected_endpoint >= form.endpoints->rows.size())
        return nullptr;
    return &form.endpoints->rows[*form.selected_endpoint];
}

bool offers(const EndpointRow& row, LoginKind kind) {
    // The cast brings the enum to the raw number stored in the token policy. Kinds with no
    // matching LoginKind are simply passed over.
    return std::ranges::any_of(row.tokens, [&](const TokenPolicy& t) { return t.kind == static_cast<std::uint8_t>(kind); });
}

std::string without_backquotes(std::string text) {
    std::erase(text, '`');
    return text;
}

std::string password_card_text(const Form& form) {
    // Takes the note as the single source of the wording, so card and note cannot disagree about
    // the current endpoint.
    if (form.login_kind == LoginKind::UserName) return without_backquotes(password_note(form));
    return "The password is encrypted with the server's certificate when the endpoint's token policy allows it.";
}

dialogs::ui::Choice identity_card(const Form& form, LoginKind kind) {
    switch (kind) {
    case LoginKind::Anonymous:
        return {.description = "No user. The server decides what an anonymous session may do.", .title = "Anonymous"};
    case LoginKind::UserName:
        return {.description = password_card_text(form), .title = "User name and password"};
    case LoginKind::Certificate:
        break;
    }
    return {.description = "An X.509 certificate and private key; the server maps it to a role.",
            .title = "User certificate"};
}

}  // namespace

std::string password_note(const Form& form) {
    const std::string policy = password_policy(form);
    // A named token policy protects the password by itself, so the mode matters only after this
    // line. For example, policy Basic256Sha256 reports encryption even on a channel with mode
    // None.
    if (policy != "None") return fmt::format("Encrypted with the server's certificate (policy `{}`) before it is sent.", policy);
    if (form.mode == SecurityMode::SignAndEncrypt) return "Sent inside the encrypted channel.";
    return "Not sent on this endpoint: the token policy is None and the channel is not Sign & Encrypt.";
}

std::vector<dialogs::ui::Choice> identity_cards(const Form& form) {
    const EndpointRow* row = selected_row(form);
    std::vector<dialogs::ui::Choice> cards;
    for (const LoginKind kind : identity_kinds) {
        dialogs::ui::Choice card = identity_card(form, kind);
        // Without a selected row there is nothing to compare with, so the card keeps its enabled
        // state.
        if (row && !offers(*row, kind)) {
            card.note = "not offered";
            card.enabled = false;
        }
        cards.push_back(std::move(card));
    }
    return cards;
}

std::string_view password_storage_text(SecretBackend backend) {
    switch (backend) {
    case SecretBackend::Keychain: return "Kept in the system keychain, never in the workspace file.";
    case SecretBackend::EncryptedFile:
        return "No system keychain here: kept in an encrypted file in the config folder (weaker than a keychain), never "
               "in the workspace file.";
    case SecretBackend::Memory: return "Kept in memory for this run only.";
    // Shares the general text after the switch, which also covers a value outside the enum.
    case SecretBackend::None: break;
    }
    return "Kept in the system credential store, never in the workspace file.";
}

std::string_view passphrase_storage_text(SecretBackend backend) {
    // Only this case has its own wording. The other backends describe both kinds of secret alike.
    if (backend == SecretBackend::None) return "Kept in the system credential store.";
    return password_storage_text(backend);
}

}  // namespace opc_ui::connection_dialog::sections
