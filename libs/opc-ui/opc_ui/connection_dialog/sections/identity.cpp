#include <opc_ui/connection_dialog/sections/page.hpp>

#include <opc_ui/dialogs/form_ui.hpp>
#include <opc_ui/connection_dialog/form_texts.hpp>
#include <opc_ui/connection_dialog/sections/file_chooser.hpp>
#include <opc_ui/connection_dialog/sections/identity_cards.hpp>
#include <opc_ui/connection_dialog/test_connection.hpp>
#include <opc_ui/dialogs/widgets.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/widgets/text_input.hpp>
#include <tessel_ui/widgets/width.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace opc_ui::connection_dialog::sections {

namespace {

using tessel_ui::Ui;

constexpr std::string_view saved_hint = "•••••••• (saved)";

void secret_field(Ui& ui, std::string& text, std::string_view hint_text, std::string_view kept_where) {
    (void)tessel_ui::widgets::text_input(ui, text, hint_text, false, tessel_ui::widgets::all_width, true, false);
    dialogs::ui::hint(ui, tessel_ui::icons::lock, kept_where);
}

void identity_choice(Ui& ui, NewConn& dialog) {
    const std::vector<dialogs::ui::Choice> cards = identity_cards(dialog.form);
    std::optional<std::size_t> picked;
    {
        const tessel_ui::IdScope salt("identity");
        picked = dialogs::ui::choice_cards(ui, cards, static_cast<std::size_t>(dialog.form.login_kind));
    }
    if (!picked) return;
    dialog.form.login_kind = identity_kinds[*picked];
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
            const std::string_view hint_text = form.password_state == SecretState::Present ? saved_hint : "";
            secret_field(right, form.password, hint_text, password_storage_text(inputs.secret_backend));
        });
    if (password_in_clear(form))
        dialogs::ui::notice_box(ui,
                       "Not sent: the password would travel in clear text. The user token policy is None and the channel "
                       "is not Sign & Encrypt. Pick an endpoint that is Sign & Encrypt, or whose token policy encrypts "
                       "the password.",
                       ui.colours().bad, tessel_ui::icons::alert_circle, 0.1f);
}

void path_row(Ui& ui, NewConn& dialog, const SectionInputs& inputs, FormField field) {
    const bool key = field == FormField::KeyPath;
    std::string& path = key ? dialog.form.key_path : dialog.form.cert_path;
    const tessel_ui::IdScope scope(key ? "nc-key-path" : "nc-cert-path");
    dialogs::ui::regular_label(ui, key ? "Private key" : "Certificate");
    const dialogs::ui::PathFieldResult result = dialogs::ui::path_field(ui, path, key ? "~/certs/ops-user.pem" : "~/certs/ops-user.der",
                                                      dialogs::ui::problem_of(dialog.problems, field));
    if (result.field.changed) clear_problems(dialog.problems, field);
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
    switch (dialog.form.login_kind) {
    case LoginKind::Anonymous: return;
    case LoginKind::UserName: return user_name_fields(ui, dialog, inputs);
    case LoginKind::Certificate: return certificate_fields(ui, dialog, inputs);
    }
}

}  // namespace opc_ui::connection_dialog::sections
