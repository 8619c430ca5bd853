/*
 * Lays out one page of the connection dialog: the protocol row, then whichever messages the dialog
 * state holds, then the open section. The same code supplies the amber callouts, which share one
 * body and differ in the control under the paragraph. Controls do not carry out work themselves:
 * they write a requested action, a changed flag or the close request through references, for the
 * caller to act on. Texts are passed as views, so the strings behind them have to live until the
 * card has been drawn.
 */
#include <opc_ui/connection_dialog/sections/page.hpp>

#include <opc_ui/dialogs/form_rows.hpp>
#include <opc_ui/dialogs/widgets.hpp>

#include <halvex/protocol_segments.hpp>

#include <tessel_ui/form/callout.hpp>
#include <tessel_ui/form/protocol_row.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/switch.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string>

namespace opc_ui::connection_dialog::sections {
namespace {

using tessel_ui::Ui;

constexpr float page_margin = 44;  // the scroll bar and the frame's padding beside the page

// Another protocol picked for a new connection: the dialog closes and the host opens that one.
void protocol_choice(Ui& ui, NewConn& dialog, bool& close) {
    // Starts as this dialog's own kind, so any other value after the row was drawn means that
    // another protocol was clicked.
    std::uint8_t choice = opc_ua_kind;
    ui.horizontal([&](Ui& row) { protocol_row(row, dialog.editing(), choice); });
    if (choice == opc_ua_kind) return;
    // The choice is stored before closing, because the local value is gone once the dialog shuts.
    dialog.switch_protocol = choice;
    close = true;
}

void rule(Ui& ui) {
    ui.add_space(12);
    // The line's space is reserved even when it is scrolled out of view, and only the painting is
    // skipped. The page height therefore stays the same while scrolling.
    const auto line = ui.allocate({ui.available_width(), 1}, tessel_ui::Sense::Hover);
    if (line.visible) ui.painter().rect_filled(line.rect, 0, ui.colours().divider);
    ui.add_space(1);
}

std::string not_trusted_text(const std::optional<std::string>& thumbprint) {
    // Holds its own leading space, so the sentence reads well both ways: "our certificate (SHA-1
    // `AB12`) to the server's list" or "our certificate to the server's list".
    const std::string ours = thumbprint ? fmt::format(" (SHA-1 `{}`)", *thumbprint) : std::string();
    return fmt::format("**The server does not trust Halvex yet.** Add our certificate{} to the server's list of trusted "
                       "clients, then test again.",
                       ours);
}

void trust_banner(Ui& ui, NewConn& dialog, const SectionInputs& inputs) {
    // Must outlive the card below, since the callout keeps only a view of it.
    const std::string text = not_trusted_text(inputs.our_thumbprint);
    amber_card(ui, "nc-not-trusted", [&](Ui& card) {
        const CalloutText callout{tessel_ui::icons::alert_triangle, card.colours().warn, card.available_width(), text};
        callout_body(card, callout, TrustButtons{inputs.our_thumbprint, dialog.action});
    });
}

void advice_card(Ui& ui, NewConn& dialog) {
    // Needs advice to be present, which page_top checks before the call.
    const SecurityAdvice advice = *dialog.security_advice;  // the button may not change it, but own the texts
    const std::string title = fmt::format("**{}**", advice.title);
    amber_card(ui, "nc-security-advice", [&](Ui& card) {
        const CalloutText callout{tessel_ui::icons::alert_triangle, card.colours().warn, card.available_width(), title};
        // The advice's detail becomes the button's label, while its title is the paragraph.
        callout_body(card, callout, AdviceButton{advice.detail, dialog.action});
    });
}

void page_top(Ui& ui, NewConn& dialog, bool& close, const SectionInputs& inputs) {
    protocol_choice(ui, dialog, close);
    rule(ui);
    if (dialog.save_error) dialogs::ui::notice_box(ui, *dialog.save_error, ui.colours().bad, tessel_ui::icons::alert_circle, 0.1f);
    // The messages are independent of each other, so several can stand on the page at once.
    if (dialog.untrusted_hint) trust_banner(ui, dialog, inputs);
    if (dialog.security_advice) advice_card(ui, dialog);
}

void current_section(Ui& ui, NewConn& dialog, const SectionInputs& inputs) {
    switch (dialog.section) {
    case Section::General: return general_section(ui, dialog, inputs);
    case Section::Endpoint: return endpoint_section(ui, dialog);
    case Section::Identity: return identity_section(ui, dialog, inputs);
    case Section::Safety: return safety_section(ui, dialog.form.safety);
    case Section::Advanced: return advanced_section(ui, dialog);
    }
}

}  // namespace

void show(Ui& ui, tessel_ui::Rect area, NewConn& dialog, bool& close, const SectionInputs& inputs) {
    // Taken before the page is drawn, since the space it used is measured from this point.
    const ImVec2 at = ui.cursor();
    // The width leaves room beside the page: an area 700 wide gives a column of 656.
    const tessel_ui::Rect used = dialogs::ui::form_column(ui, "nc-page", at.x, at.y, area.width() - page_margin, [&](Ui& page) {
        page.set_spacing({8, 16});
        page_top(page, dialog, close, inputs);
        current_section(page, dialog, inputs);
    });
    // Moves the outer cursor past what was really drawn. A page starting at y 100 and ending at y
    // 560 advances by 460, and the clamp to zero keeps an empty result from moving the cursor
    // backwards.
    ui.advance({std::max(0.0f, used.max.x - at.x), std::max(0.0f, used.max.y - at.y)});
}

void protocol_row(tessel_ui::Ui& ui, bool editing, std::uint8_t& choice) {
    // OPC UA stays enabled in either case, the other protocols only while the connection is not
    // yet saved.
    const auto enabled = [&](halvex::ProtocolKind k) { return k == halvex::ProtocolKind::OpcUa || !editing; };
    tessel_ui::form::protocol_row(ui, halvex::protocol_segments(halvex::SegmentGlyph::Shown, enabled), choice, editing);
}

namespace {

using tessel_ui::Ui;

// Common frame of the three callouts. The control is drawn after the paragraph in the same column,
// so it follows the text.
void body(Ui& ui, std::string_view id, const CalloutText& callout, const std::function<void(Ui&)>& control) {
    const tessel_ui::Colour ink = ui.colours().text_secondary;
    tessel_ui::form::callout_body(ui, id, callout.glyph, callout.tint, callout.inner_width, [&](Ui& column) {
        tessel_ui::form::callout_paragraph(column, callout.text, tessel_ui::form::callout_column_width(callout.inner_width),
                                           ink, ink);
        control(column);
    });
}

// Returns true in the frame in which the button is used, whether by a click or by activation.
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
        // The switch writes through the reference into the caller's flag. The control struct being
        // const does not prevent that, because the reference itself is what is const.
        tessel_ui::widgets::switch_::show(column, control.keep_typed_host, "Keep the address I typed", help);
    });
}

void callout_body(Ui& ui, const CalloutText& callout, const AdviceButton& control) {
    body(ui, "callout-security-advice", callout, [&](Ui& column) {
        // The action is written only on use, so a request set elsewhere in the frame is otherwise
        // left in place.
        if (pill(column, std::nullopt, control.label, true)) control.action = DialogAction::PickEndpoint;
    });
}

void callout_body(Ui& ui, const CalloutText& callout, const TrustButtons& control) {
    body(ui, "callout-not-trusted", callout, [&](Ui& column) { trust_buttons(column, control); });
}

void trust_buttons(Ui& ui, const TrustButtons& control) {
    // Both buttons depend on our certificate being known, and the thumbprint stands for that.
    // Without it they are still drawn, but disabled.
    const bool known = control.thumbprint.has_value();
    ui.horizontal([&](Ui& row) {
        row.set_spacing({8, 0});
        if (pill(row, tessel_ui::icons::copy, "Copy our thumbprint", known)) control.action = DialogAction::CopyThumbprint;
        if (pill(row, tessel_ui::icons::upload, "Export our certificate…", known))
            control.action = DialogAction::ExportCertificate;
    }, tessel_ui::CrossAlign::Start);
}

void amber_card(Ui& ui, std::string_view id, const std::function<void(Ui&)>& card_body) {
    const tessel_ui::form::CardLook look = tessel_ui::form::tinted_card(ui.colours(), ui.colours().warn);
    tessel_ui::form::callout_card(ui, id, look, card_body);
}

}  // namespace opc_ui::connection_dialog::sections
