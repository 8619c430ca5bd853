/*
 * Draws the amber callouts, each a paragraph with one control under it. The three `callout_body`
 * overloads differ only in that control and hand it as a callback to `body`, which lays out glyph,
 * text and control. Results leave through the references in the control structs: the switch edits
 * the form's flag, and the buttons set the dialog action for other code to carry out.
 */
#include <opc_ui/connection_dialog/sections/callout_body.hpp>

#include <tessel_ui/form/callout.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/switch.hpp>

#include <fmt/format.h>

#include <string>

namespace opc_ui::connection_dialog::sections {
namespace {

using tessel_ui::Ui;

// The column callback holds references to these arguments, so it is valid only while this call
// runs. The paragraph gets the column's width, which is derived from the card's inner width.
void body(Ui& ui, std::string_view id, const CalloutText& callout, const std::function<void(Ui&)>& control) {
    const tessel_ui::Colour ink = ui.colours().text_secondary;
    tessel_ui::form::callout_body(ui, id, callout.glyph, callout.tint, callout.inner_width, [&](Ui& column) {
        tessel_ui::form::callout_paragraph(column, callout.text, tessel_ui::form::callout_column_width(callout.inner_width),
                                           ink, ink);
        control(column);
    });
}

// Only reports the press; the caller decides which action it means.
bool pill(Ui& ui, std::optional<std::string_view> glyph, std::string_view label, bool enabled) {
    const tessel_ui::widgets::ButtonSpec spec{
        .icon = glyph, .label = label, .icon_size = 14, .kind = tessel_ui::widgets::ButtonKind::Default, .small = true,
        .enabled = enabled};
    return tessel_ui::widgets::button(ui, spec).clicked_or_activated();
}

}  // namespace

void callout_body(Ui& ui, const CalloutText& callout, const KeepTypedHost& control) {
    body(ui, "callout-advertised-host", callout, [&](Ui& column) {
        const std::string help =
            fmt::format("Connect to {}; take only the security settings from the endpoint", control.typed_authority);
        tessel_ui::widgets::switch_::show(column, control.keep_typed_host, "Keep the address I typed", help);
    });
}

void callout_body(Ui& ui, const CalloutText& callout, const AdviceButton& control) {
    body(ui, "callout-security-advice", callout, [&](Ui& column) {
        // The action is written only on a press, so in other frames a request set elsewhere is
        // kept.
        if (pill(column, std::nullopt, control.label, true)) control.action = DialogAction::PickEndpoint;
    });
}

void callout_body(Ui& ui, const CalloutText& callout, const TrustButtons& control) {
    body(ui, "callout-not-trusted", callout, [&](Ui& column) { trust_buttons(column, control); });
}

void trust_buttons(Ui& ui, const TrustButtons& control) {
    // Only the presence of the thumbprint matters here; its text is neither shown nor copied by
    // these buttons.
    const bool known = control.thumbprint.has_value();
    ui.horizontal([&](Ui& row) {
        row.set_spacing({8, 0});
        if (pill(row, tessel_ui::icons::copy, "Copy our thumbprint", known)) control.action = DialogAction::CopyThumbprint;
        if (pill(row, tessel_ui::icons::upload, "Export our certificate…", known))
            control.action = DialogAction::ExportCertificate;
    }, tessel_ui::CrossAlign::Start);
}

// The body draws in the card's own ui, so widths must be taken from that one and not from the
// page's.
void amber_card(Ui& ui, std::string_view id, const std::function<void(Ui&)>& card_body) {
    const tessel_ui::form::CardLook look = tessel_ui::form::tinted_card(ui.colours(), ui.colours().warn);
    tessel_ui::form::callout_card(ui, id, look, card_body);
}

}  // namespace opc_ui::connection_dialog::sections
