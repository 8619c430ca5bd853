// The connection dialog's section page and the five sections it draws: what concerns the whole
// dialog (the protocol row, the save error, the server-does-not-trust-us banner, the security
// advice), then the open section. It edits the dialog state in place; what it asks for is a
// `DialogAction` in the state, carried out by the dialog after the frame.
//
// The amber callouts of the section page (the server does not trust us, advice about a refused
// security choice, a server advertising another host name): the card, and the body inside it, a
// glyph in the card's tint and a column holding the paragraph and one control. The controls edit
// the form or ask for a dialog action; nothing is kept here.
//
// What the Identity section says (sections/identity.cpp): the three identity cards (which the
// picked endpoint offers), how a password would travel on it, and where a typed password or key
// passphrase is kept; and the "Browse…" of the certificate login's two path fields, which asks the
// desktop's file chooser and parks the answer's channel in the dialog state for a later frame.
//
// What the Endpoint section says of each endpoint a server listed (sections/endpoint.cpp): one
// choice card per row, whose tag and description tell what the row's security policy means (an
// insecure or deprecated policy gets a warning tag, the others the server's security level) and
// which identities it accepts; and the summary line over the cards.
#pragma once

#include <opc_ui/connection_dialog/dialog_state.hpp>
#include <opc_ui/connection_dialog/form.hpp>
#include <opc_ui/dialogs/file_dialogs.hpp>
#include <opc_ui/dialogs/form_rows.hpp>

#include <tessel_ui/colour.hpp>
#include <tessel_ui/rect.hpp>
#include <tessel_ui/ui.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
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

// A policy as the cards explain it: a warning tag ("insecure", "deprecated") or none, in which case
// the card shows the row's security level; and one sentence on what the policy does.
struct PolicyMeaning {
    std::optional<std::string_view> warning_tag;
    std::string_view description;
};

// By the exact, case-sensitive policy name; a name this table does not know is described as such.
PolicyMeaning policy_meaning(std::string_view policy);

// "Anonymous", "UserName", "Certificate", "IssuedToken"; another kind in decimal.
std::string token_kind_name(std::uint8_t kind);

// "<policy> · <mode>" in monospace, the tag, and the description followed by " Tokens: " and the
// row's token kinds joined with ", ", then ".".
dialogs::ui::Choice endpoint_card(const EndpointRow& row);
std::vector<dialogs::ui::Choice> endpoint_cards(std::span<const EndpointRow> rows);

// The line under the endpoint address once endpoints were fetched: how many endpoints the server
// listed, then the server's two texts.

// "1 endpoint", "0 endpoints", "3 endpoints".
std::string endpoint_count_text(std::size_t count);

// The count (12 point "inter-medium", strong text), 8 points, then "{second} · {first}" (12 point,
// muted), on one row.
void server_summary(tessel_ui::Ui& ui, std::span<const EndpointRow> rows, std::string_view first,
                    std::string_view second);

// What the dialog reads from the plug-in once per frame for its sections.
struct SectionInputs {
    std::vector<std::string> site_names;           // in the store's order
    SecretBackend secret_backend = SecretBackend::None;
    std::optional<std::string> our_thumbprint;     // our certificate's SHA-1, hexadecimal
    FileOpener open_file;                          // the plug-in's file chooser ("Browse…")
};

// Draws the page into `area`; sets `close` when the dialog should close after this frame.
void show(tessel_ui::Ui& ui, tessel_ui::Rect area, NewConn& dialog, bool& close, const SectionInputs& inputs);

// The protocol row on top of every section, the toolkit's shared row: Modbus, OPC UA and MQTT
// (kinds 0, 1, 2). A saved connection keeps its protocol: then only OPC UA can be clicked and
// "fixed once saved" follows.
inline constexpr std::uint8_t opc_ua_kind = 1;

// `choice` (set to `opc_ua_kind` by the caller) becomes the kind of another enabled segment clicked
// this frame.
void protocol_row(tessel_ui::Ui& ui, bool editing, std::uint8_t& choice);

// The General section: the connection's name, its site and its colour.
//
// Name (focused once for a new connection) and site side by side, then the colour swatches. An edit
// of the name drops the name's problems.
void general_section(tessel_ui::Ui& ui, NewConn& dialog, const SectionInputs& inputs);

// A free text field on `site` whose drop-down glyph opens the list of the known sites; a row picked
// replaces the text. A new name may always be typed.
void site_field(tessel_ui::Ui& ui, std::string& site, std::span<const std::string> site_names);

// The General section's colour swatches: the eight colours a connection may take, the form's
// colour ringed when it is one of them.
//
// `picked` becomes the palette text (form.hpp's `palette`) of the swatch clicked this frame; it is
// left alone otherwise. `current` is the form's colour text.
void color_swatches(tessel_ui::Ui& ui, std::string_view current, std::optional<std::string_view>& picked);

// The Endpoint section: the server address, "Get endpoints", and one card per endpoint of the last
// answer; a picked card puts its policy and mode into the form.
//
// Editing the address drops its problems and the security advice; the button, or Enter leaving the
// field, asks for endpoints unless a request is already waiting.
void endpoint_section(tessel_ui::Ui& ui, NewConn& dialog);

// The Identity section: how the session logs in (anonymous, user name and password, or a user
// certificate with its key), which identities the picked endpoint offers, how a password would
// travel, and where a typed secret is kept.
//
// Picking another identity clears the last outcome; an edit drops its field's problems; "Browse…"
// opens the file chooser through `inputs.open_file`.
void identity_section(tessel_ui::Ui& ui, NewConn& dialog, const SectionInputs& inputs);

// The Safety section: the guards that decide how the views treat writes, method calls and
// acknowledgements on this connection.
//
// Four switches. "Live plant" and "Read-only" exclude each other: switching one on switches the
// other off; a form that arrives with both on shows both until one is clicked.
void safety_section(tessel_ui::Ui& ui, store::Safety& safety);

// The Advanced section: the session and transport settings, each typed as text in the unit its
// label names; validation checks them and the save turns them into numbers.
//
// Four rows of two columns; an edited field's problems are dropped after all rows are drawn.
void advanced_section(tessel_ui::Ui& ui, NewConn& dialog);

// What every body is given: the glyph, the tint it is drawn in, the width inside the card and the
// paragraph (with "**" emphasis and `code` markup).
struct CalloutText {
    std::string_view glyph{};
    tessel_ui::Colour tint{};
    float inner_width = 0;
    std::string_view text{};
};

// The server advertises another host: the switch "Keep the address I typed" on `keep_typed_host`,
// its help naming `typed_authority` (the typed address's host and port).
struct KeepTypedHost {
    std::string_view typed_authority;
    bool& keep_typed_host;
};
// The server refused the security choice: one button labelled `label` asking for `PickEndpoint`.
struct AdviceButton {
    std::string_view label;
    std::optional<DialogAction>& action;
};
// The server does not trust us: the trust buttons, enabled only with our thumbprint.
struct TrustButtons {
    std::optional<std::string_view> thumbprint;
    std::optional<DialogAction>& action;
};

void callout_body(tessel_ui::Ui& ui, const CalloutText& callout, const KeepTypedHost& control);
void callout_body(tessel_ui::Ui& ui, const CalloutText& callout, const AdviceButton& control);
void callout_body(tessel_ui::Ui& ui, const CalloutText& callout, const TrustButtons& control);

// "Copy our thumbprint" (`CopyThumbprint`) and "Export our certificate…" (`ExportCertificate`),
// 8 points apart.
void trust_buttons(tessel_ui::Ui& ui, const TrustButtons& control);

// The amber card (the theme's warning colour over the panel) as wide as the page, recorded under
// `id`; `body` is given the card's inner ui, its width the inner width.
void amber_card(tessel_ui::Ui& ui, std::string_view id, const std::function<void(tessel_ui::Ui&)>& body);

}  // namespace opc_ui::connection_dialog::sections
