
/*
 * Lets the user choose how the session logs in and draws the fields that this choice needs. The
 * cards come first and may change the login kind, then the fields are chosen from the kind as it
 * stands after that. The endpoint row selected in the form decides which cards are enabled, and
 * the form's token policy and channel mode decide what is said about the password. A browse click
 * starts a file chooser and stores its pending reply together with the field it belongs to, so
 * that the path can be filled in later.
 */
#include <opc_ui/connection_dialog/flow.hpp>
#include <opc_ui/connection_dialog/form.hpp>
#include <opc_ui/connection_dialog/sections/page.hpp>
#include <opc_ui/dialogs/form_rows.hpp>
#include <opc_ui/dialogs/widgets.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/widgets/text_input.hpp>
#include <tessel_ui/widgets/width.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace opc_ui::connection_dialog::sections {

namespace {

using tessel_ui::Ui;

// Shown as a placeholder in an empty field and not stored as its text, so these characters do not
// end up in the form as a password.
constexpr std::string_view saved_hint = "•••••••• (saved)";

void secret_field(Ui& ui, std::string& text, std::string_view hint_text, std::string_view kept_where) {
    (void)tessel_ui::widgets::text_input(ui, text, hint_text, false, tessel_ui::widgets::all_width, true, false);
    dialogs::ui::hint(ui, tessel_ui::icons::lock, kept_where);
}

// The cards are built before the click is known, so their texts describe the login kind from
// before this frame's pick and catch up on the next draw.
void identity_choice(Ui& ui, NewConn& dialog) {
    const std::vector<dialogs::ui::Choice> cards = identity_cards(dialog.form);
    std::optional<std::size_t> picked;
    {
        const tessel_ui::IdScope salt("identity");
        // The login kind doubles as the index of the selected card. This holds while the enum's
        // values match the positions in identity_kinds, so reorder both together or not at all.
        picked = dialogs::ui::choice_cards(ui, cards, static_cast<std::size_t>(dialog.form.login_kind));
    }
    if (!picked) return;
    // The way back from index to kind goes through identity_kinds, the same array the cards were
    // built from.
    dialog.form.login_kind = identity_kinds[*picked];
    // The last outcome was obtained with the former identity and would mislead beside the new one.
    clear_outcome(dialog);
}

void user_name_fields(Ui& ui, NewConn& dialog, const SectionInputs& inputs) {
    Form& form = dialog.form;
    tessel_ui::form::two_columns(
        ui, "nc-user",
        [&](Ui& left) {
            dialogs::ui::regular_label(left, "User name");
            const auto field = dialogs::ui::input_with_problem(left, form.user, "lanterns", false, dialogs::ui::problem_of(dialog.problems, FormField::User));
            if (field.changed) clear_problems(dialog.problems, FormField::User);
        },
        [&](Ui& right) {
            dialogs::ui::regular_label(right, "Password");
            // A saved password is announced by the hint alone. The form's own text is left as it
            // is.
            const std::string_view hint_text = form.password_state == SecretState::Present ? saved_hint : "";
            secret_field(right, form.password, hint_text, password_storage_text(inputs.secret_backend));
        });
    // Checked after both columns are drawn, so an edit made in this frame already counts.
    if (password_in_clear(form))
        dialogs::ui::notice_box(ui,
                       "Not sent: the password would travel in clear text. The user token policy is None and the channel "
                       "is not Sign & Encrypt. Pick an endpoint that is Sign & Encrypt, or whose token policy encrypts "
                       "the password.",
                       ui.colours().bad, tessel_ui::icons::alert_circle, 0.1f);
}

// Serves both path fields. Any field other than KeyPath is treated as the certificate, so callers
// should pass CertPath or KeyPath.
void path_row(Ui& ui, NewConn& dialog, const SectionInputs& inputs, FormField field) {
    const bool key = field == FormField::KeyPath;
    // A reference into the form, so typing in the path field edits the form directly.
    std::string& path = key ? dialog.form.key_path : dialog.form.cert_path;
    // Both rows use the same widgets, and a scope of its own for each row keeps their ids apart.
    const tessel_ui::IdScope scope(key ? "nc-key-path" : "nc-cert-path");
    dialogs::ui::regular_label(ui, key ? "Private key" : "Certificate");
    const dialogs::ui::PathFieldResult result = dialogs::ui::path_field(ui, path, key ? "~/certs/ops-user.pem" : "~/certs/ops-user.der",
                                                      dialogs::ui::problem_of(dialog.problems, field));
    if (result.field.changed) clear_problems(dialog.problems, field);
    // This only starts the chooser. The path text does not change here, because the answer arrives
    // through the dialog state.
    if (result.browse) browse_for_file(dialog, inputs.open_file, field);
}

void certificate_fields(Ui& ui, NewConn& dialog, const SectionInputs& inputs) {
    Form& form = dialog.form;
    tessel_ui::form::two_columns(
        ui, "nc-certificate", [&](Ui& left) { path_row(left, dialog, inputs, FormField::CertPath); },
        [&](Ui& right) { path_row(right, dialog, inputs, FormField::KeyPath); });
    dialogs::ui::regular_label(ui, "Key passphrase");
    const std::string_view hint_text =
        form.key_passphrase_state == SecretState::Present ? saved_hint : "only if the key is encrypted";
    secret_field(ui, form.key_passphrase, hint_text, passphrase_storage_text(inputs.secret_backend));
}

}  // namespace

void identity_section(Ui& ui, NewConn& dialog, const SectionInputs& inputs) {
    if (dialog.note) dialogs::ui::notice_box(ui, *dialog.note, ui.colours().warn, tessel_ui::icons::alert_triangle, 0.12f);
    identity_choice(ui, dialog);
    // Reads the kind again after the cards were drawn, so a pick shows its own fields in the same
    // frame.
    switch (dialog.form.login_kind) {
    case LoginKind::Anonymous: return;
    case LoginKind::UserName: return user_name_fields(ui, dialog, inputs);
    case LoginKind::Certificate: return certificate_fields(ui, dialog, inputs);
    }
}

namespace {

// The row the user picked in the Endpoint section, none before an answer or a pick.
const EndpointRow* selected_row(const Form& form) {
    // The index is checked against the current rows because it is stored apart from them: with
    // three rows, an index of 3 or more counts as no selection.
    if (!form.endpoints || !form.selected_endpoint || *form.selected_endpoint >= form.endpoints->rows.size())
        return nullptr;
    // Points into the form's own rows, so it must not be kept across a change of the endpoint
    // list.
    return &form.endpoints->rows[*form.selected_endpoint];
}

bool offers(const EndpointRow& row, LoginKind kind) {
    // Token kinds are raw numbers and are compared with the enum's numeric value, so LoginKind has
    // to keep the numbering of the token kinds. A row without tokens offers nothing.
    return std::ranges::any_of(row.tokens, [&](const TokenPolicy& t) { return t.kind == static_cast<std::uint8_t>(kind); });
}

// The note marks the policy name as code with backquotes. The card's description drops them, so
// "(policy `X`)" becomes "(policy X)".
std::string without_backquotes(std::string text) {
    std::erase(text, '`');
    return text;
}

// The exact note for the current endpoint appears only while user name is the chosen login.
// Otherwise the card makes a general statement.
std::string password_card_text(const Form& form) {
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
        // Leaves the switch for the return below it, which also gives the function a result for a
        // value outside the enum.
        break;
    }
    return {.description = "An X.509 certificate and private key; the server maps it to a role.",
            .title = "User certificate"};
}

}  // namespace

// The token policy is tested before the channel mode, so a policy other than None wins whatever
// the mode is. With policy None, SignAndEncrypt gives "Sent inside the encrypted channel", while a
// mode that only signs gives "Not sent".
std::string password_note(const Form& form) {
    const std::string policy = password_policy(form);
    if (policy != "None") return fmt::format("Encrypted with the server's certificate (policy `{}`) before it is sent.", policy);
    if (form.mode == store::SecurityMode::SignAndEncrypt) return "Sent inside the encrypted channel.";
    return "Not sent on this endpoint: the token policy is None and the channel is not Sign & Encrypt.";
}

std::vector<dialogs::ui::Choice> identity_cards(const Form& form) {
    const EndpointRow* row = selected_row(form);
    std::vector<dialogs::ui::Choice> cards;
    for (const LoginKind kind : identity_kinds) {
        dialogs::ui::Choice card = identity_card(form, kind);
        // Disabling a card does not change the form: a login kind chosen earlier stays chosen even
        // when the new endpoint does not offer it.
        if (row && !offers(*row, kind)) {
            card.note = "not offered";
            card.enabled = false;
        }
        // One card is added for each kind, disabled or not, because identity_choice uses the
        // card's position as the kind's index.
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
    // Without an open store the backend is unknown, so the text below names the credential store
    // in general terms.
    case SecretBackend::None: break;
    }
    return "Kept in the system credential store, never in the workspace file.";
}

// Differs from the password's text only when no store is open.
std::string_view passphrase_storage_text(SecretBackend backend) {
    if (backend == SecretBackend::None) return "Kept in the system credential store.";
    return password_storage_text(backend);
}

namespace {

namespace fs = std::filesystem;

// Returns a reference into the form, valid as long as the form is.
const std::string& path_text(const Form& form, FormField field) {
    return field == FormField::KeyPath ? form.key_path : form.cert_path;
}

FormField other_path(FormField field) { return field == FormField::KeyPath ? FormField::CertPath : FormField::KeyPath; }

}  // namespace

halvex::FileRequest file_request(const Form& form, FormField field) {
    const bool key = field == FormField::KeyPath;
    std::optional<fs::path> folder = dialogs::file::start_folder(path_text(form, field));
    // The certificate and its key often lie in the same folder, so the other path is a useful
    // second try. If neither text yields a folder, the request carries none.
    if (!folder) folder = dialogs::file::start_folder(path_text(form, other_path(field)));
    return {.title = key ? "Choose the private key" : "Choose the user certificate",
            .file_name = std::nullopt,
            .start_folder = std::move(folder),
            .filter = key ? halvex::FileFilter{"All files", {}} : dialogs::file::certificate_filter(),
            // Without a portal the path is typed into the form's own field.
            .prompt = false};
}

void browse_for_file(NewConn& dialog, const FileOpener& open, FormField field) {
    // There is room for one pending reply. A second chooser would replace the first one's channel
    // and target, and the first answer would be lost.
    if (dialog.file_reply) return;
    halvex::FileRequest request = file_request(dialog.form, field);
    // Calling an empty std::function throws, so a missing opener is replaced by a spawn on a
    // default Host, which still yields a reply to wait for.
    dialog.file_reply = open ? open(std::move(request)) : dialogs::file::spawn(dialogs::file::Host{}, std::move(request));
    // Set together with the reply, so the later answer goes to the field whose button was clicked.
    dialog.file_target = field;
}

}  // namespace opc_ui::connection_dialog::sections
