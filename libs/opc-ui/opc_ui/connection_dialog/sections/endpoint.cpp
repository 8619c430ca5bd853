
/*
 * Draws the Endpoint section and turns what the user does there into form edits and dialog
 * actions. `endpoint_section` shows the address row and a hint, and goes on to `answer` only once
 * the form holds fetched endpoints. There the user can keep the typed host and pick a card, whose
 * index leads back to the fetched row. Asking the server is only requested through
 * `dialog.action`; no network call is made here. The functions at the end build the card texts
 * from policy names and token kinds.
 */
#include <opc_ui/connection_dialog/endpoints.hpp>
#include <opc_ui/connection_dialog/flow.hpp>
#include <opc_ui/connection_dialog/form.hpp>
#include <opc_ui/connection_dialog/sections/page.hpp>
#include <opc_ui/dialogs/form_rows.hpp>
#include <opc_ui/dialogs/widgets.hpp>

#include <tessel_ui/focus.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/id_scope.hpp>
#include <tessel_ui/key_press.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/text_input.hpp>
#include <tessel_ui/widgets/width.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace opc_ui::connection_dialog::sections {

namespace {

using tessel_ui::Ui;

constexpr std::string_view address_help =
    "`opc.tcp://host:port/path`, port 4840 by default. Get endpoints asks the server which security it offers; nothing "
    "secure is sent yet.";

// True in the frame where either Enter key goes down, whatever has the focus; the caller must tie
// it to the address field itself.
bool enter_pressed(const Ui& ui) {
    const auto& keys = ui.ctx().keys();
    return tessel_ui::went_down(keys, tessel_ui::Key::Enter) || tessel_ui::went_down(keys, tessel_ui::Key::KeypadEnter);
}

void address_row(Ui& ui, NewConn& dialog, std::optional<std::string_view> problem) {
    // The button is disabled while a request is running, so a click cannot start a second one.
    const tessel_ui::widgets::ButtonSpec ask{.icon = tessel_ui::icons::radar, .label = "Get endpoints",
                                             .enabled = !dialog.endpoints_request};
    // Measured before anything is drawn, because the row is split into field and button by the
    // button's width.
    const tessel_ui::widgets::ButtonLayout measured = tessel_ui::widgets::button_layout(ui, ask);
    const dialogs::ui::FieldButtonRow row = dialogs::ui::field_button_row(ui, measured.width);
    bool clicked = false;
    bool edit_ended = false;
    tessel_ui::Response field;
    ui.child(row.field, [&](Ui& area) {
        field = tessel_ui::widgets::text_input(area, dialog.form.url, "opc.tcp://host:4840/path", true,
                                               tessel_ui::widgets::all_width, false, problem.has_value());
        // Must directly follow the text input: it tells about the last item, and any widget drawn
        // in between would take that place.
        edit_ended = tessel_ui::last_item_edit_ended();
    });
    ui.child(row.button, [&](Ui& area) {
        // Centres the button in its area: a row 32 high and a button 24 high leave 4 above it.
        area.add_space((row.button.height() - measured.height) / 2);
        clicked = tessel_ui::widgets::button(area, ask).clicked_or_activated();
    });
    // The problem and the security advice were about the earlier address, so an edit drops both.
    if (field.changed) {
        clear_problems(dialog.problems, FormField::Url);
        dialog.security_advice.reset();
    }
    // Editing also ends when the field just loses focus, so Enter must go down in the same frame
    // to count as a request. The running request is checked again below, since Enter does not pass
    // through the disabled button.
    const bool enter = edit_ended && enter_pressed(ui);
    if (clicked || (enter && !dialog.endpoints_request)) dialog.action = DialogAction::AskEndpoints;
}

void advertised_host_card(Ui& ui, Form& form, std::string_view host) {
    const std::string text = fmt::format(
        "**The server advertises `{}`,** a host name that is not the address you typed. Common on PLCs that only know "
        "their own name.",
        host);
    // Both strings must live until `amber_card` returns, because the callout and its control only
    // view them. The switch works on the form's own flag by reference.
    const std::string typed = authority(form.url);
    amber_card(ui, "nc-advertised-host", [&](Ui& card) {
        const CalloutText callout{tessel_ui::icons::alert_triangle, card.colours().warn, card.available_width(), text};
        callout_body(card, callout, KeepTypedHost{typed, form.keep_typed_host});
    });
}

// The caller must have checked that `form.endpoints` is set; it is dereferenced here without a
// test.
void answer(Ui& ui, NewConn& dialog) {
    Form& form = dialog.form;
    const Endpoints& got = *form.endpoints;
    if (got.advertised_host) advertised_host_card(ui, form, *got.advertised_host);
    ui.horizontal([&](Ui& row) { server_summary(row, got.rows, got.application_name, got.application_uri); });
    const std::vector<dialogs::ui::Choice> cards = endpoint_cards(got.rows);
    std::optional<std::size_t> picked;
    {
        // The scope keeps the cards' ids apart from others on the page, and the braces end it
        // right after the cards.
        const tessel_ui::IdScope salt("endpoint");
        picked = dialogs::ui::choice_cards(ui, cards, form.selected_endpoint);
    }
    // Without a pick the form and the last outcome stay as they are. After one, the new endpoint
    // is selected first and the old outcome is then cleared.
    if (!picked) return;
    select_endpoint(form, *picked);
    clear_outcome(dialog);
}

}  // namespace

void endpoint_section(Ui& ui, NewConn& dialog) {
    const std::optional<std::string_view> problem = dialogs::ui::problem_of(dialog.problems, FormField::Url);
    dialogs::ui::line_text(ui, "Endpoint URL", tessel_ui::FontId::proportional(12), ui.colours().text);
    address_row(ui, dialog, problem);
    if (problem) dialogs::ui::hint(ui, tessel_ui::icons::alert_circle, *problem, ui.colours().bad);
    else dialogs::ui::hint(ui, tessel_ui::icons::info, address_help);
    if (!dialog.form.endpoints) {
        dialogs::ui::hint(ui, tessel_ui::icons::radar, "Get endpoints to see what the server offers; Test and Save ask the server first.");
        return;
    }
    answer(ui, dialog);
}

namespace {

// One table entry; a policy without a warning tag makes the card show the server's level in its
// place.
struct KnownPolicy {
    std::string_view name;
    PolicyMeaning meaning;
};

constexpr std::string_view insecure = "insecure";
constexpr std::string_view deprecated = "deprecated";

constexpr std::array<KnownPolicy, 6> known_policies{{
    {"None", {insecure, "No signing, no encryption. Anyone on the network can read and change the traffic."}},
    {"Basic256", {deprecated, "Deprecated since 1.04: SHA-1 signatures."}},
    {"Basic128Rsa15",
     {deprecated, "Deprecated since 1.04: SHA-1 and PKCS#1 v1.5. Only for old devices that offer nothing else."}},
    {"Basic256Sha256", {std::nullopt, "AES-256-CBC, HMAC-SHA256, RSA-OAEP keys. The common baseline."}},
    {"Aes256_Sha256_RsaPss", {std::nullopt, "AES-256-CBC, HMAC-SHA256, RSA-PSS signatures. The strongest RSA policy."}},
    {"Aes128_Sha256_RsaOaep", {std::nullopt, "AES-128-CBC, HMAC-SHA256, RSA-OAEP."}},
}};

// The position is the token kind's number, from `Anonymous` at 0 to `IssuedToken` at 3, so the
// order must not change.
constexpr std::array<std::string_view, 4> token_kind_names = {"Anonymous", "UserName", "Certificate", "IssuedToken"};

std::string token_names(std::span<const TokenPolicy> tokens) {
    std::string out;
    for (const TokenPolicy& token : tokens) {
        // The separator goes before each name but the first: kinds 0 and 1 give "Anonymous,
        // UserName", and an empty list gives an empty string.
        if (!out.empty()) out += ", ";
        out += token_kind_name(token.kind);
    }
    return out;
}

}  // namespace

PolicyMeaning policy_meaning(std::string_view policy) {
    const auto known = std::ranges::find(known_policies, policy, &KnownPolicy::name);
    if (known != known_policies.end()) return known->meaning;
    // An unknown name gets no warning tag, so its card looks like that of a current policy and
    // shows the level.
    return {std::nullopt, "A policy this version of Halvex does not describe."};
}

std::string token_kind_name(std::uint8_t kind) {
    if (kind < token_kind_names.size()) return std::string(token_kind_names[kind]);
    // `fmt` prints this byte-sized type as a number and not as a character, so kind 7 gives "7".
    return fmt::format("{}", kind);
}

// The tag wins over the level: `None` shows "insecure" whatever level the server gave, while
// `Basic256Sha256` at level 3 shows "level 3".
dialogs::ui::Choice endpoint_card(const EndpointRow& row) {
    const PolicyMeaning meaning = policy_meaning(row.policy);
    return {.description = fmt::format("{} Tokens: {}.", meaning.description, token_names(row.tokens)),
            .note = meaning.warning_tag ? std::string(*meaning.warning_tag) : fmt::format("level {}", row.level),
            .note_warning = meaning.warning_tag.has_value(),
            .title = fmt::format("{} · {}", row.policy, mode_display_name(row.mode)),
            .title_monospace = true,
            .enabled = true};
}

// Card order must equal row order, because the picked card's index is used to select the endpoint.
std::vector<dialogs::ui::Choice> endpoint_cards(std::span<const EndpointRow> rows) {
    std::vector<dialogs::ui::Choice> cards;
    cards.reserve(rows.size());
    for (const EndpointRow& row : rows) cards.push_back(endpoint_card(row));
    return cards;
}

std::string endpoint_count_text(std::size_t count) {
    return fmt::format("{} {}", count, count == 1 ? "endpoint" : "endpoints");
}

void server_summary(tessel_ui::Ui& ui, std::span<const EndpointRow> rows, std::string_view first,
                    std::string_view second) {
    const tessel_ui::theme::Colours& c = ui.colours();
    ui.horizontal([&](tessel_ui::Ui& row) {
        row.set_spacing({8, 0});
        dialogs::ui::line_text(row, endpoint_count_text(rows.size()), tessel_ui::theme::medium(12), c.text);
        // The second text comes first: `answer` passes the application name and then its URI, so
        // the line reads URI, dot, name.
        dialogs::ui::line_text(row, fmt::format("{} · {}", second, first), tessel_ui::FontId::proportional(12), c.text_muted);
    }, tessel_ui::CrossAlign::Start);
}

}  // namespace opc_ui::connection_dialog::sections
