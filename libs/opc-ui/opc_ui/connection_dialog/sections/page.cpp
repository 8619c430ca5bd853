#include <opc_ui/connection_dialog/sections/page.hpp>

#include <opc_ui/dialogs/form_ui.hpp>
#include <opc_ui/connection_dialog/sections/callout_body.hpp>
#include <opc_ui/dialogs/widgets.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/form/protocol_row.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <array>

namespace opc_ui::connection_dialog::sections {
namespace {

using tessel_ui::Ui;

constexpr float page_margin = 44;  // the scroll bar and the frame's padding beside the page

// Another protocol picked for a new connection: the dialog closes and the host opens that one.
void protocol_choice(Ui& ui, NewConn& dialog, bool& close) {
    std::uint8_t choice = opc_ua_kind;
    ui.horizontal([&](Ui& row) { protocol_row(row, dialog.editing(), choice); });
    if (choice == opc_ua_kind) return;
    dialog.switch_protocol = choice;
    close = true;
}

void rule(Ui& ui) {
    ui.add_space(12);
    const auto line = ui.allocate({ui.available_width(), 1}, tessel_ui::Sense::Hover);
    if (line.visible) ui.painter().rect_filled(line.rect, 0, ui.colours().divider);
    ui.add_space(1);
}

std::string not_trusted_text(const std::optional<std::string>& thumbprint) {
    const std::string ours = thumbprint ? fmt::format(" (SHA-1 `{}`)", *thumbprint) : std::string();
    return fmt::format("**The server does not trust Halvex yet.** Add our certificate{} to the server's list of trusted "
                       "clients, then test again.",
                       ours);
}

void trust_banner(Ui& ui, NewConn& dialog, const SectionInputs& inputs) {
    const std::string text = not_trusted_text(inputs.our_thumbprint);
    amber_card(ui, "nc-not-trusted", [&](Ui& card) {
        const CalloutText callout{tessel_ui::icons::alert_triangle, card.colours().warn, card.available_width(), text};
        callout_body(card, callout, TrustButtons{inputs.our_thumbprint, dialog.action});
    });
}

void advice_card(Ui& ui, NewConn& dialog) {
    const SecurityAdvice advice = *dialog.security_advice;  // the button may not change it, but own the texts
    const std::string title = fmt::format("**{}**", advice.title);
    amber_card(ui, "nc-security-advice", [&](Ui& card) {
        const CalloutText callout{tessel_ui::icons::alert_triangle, card.colours().warn, card.available_width(), title};
        callout_body(card, callout, AdviceButton{advice.detail, dialog.action});
    });
}

void page_top(Ui& ui, NewConn& dialog, bool& close, const SectionInputs& inputs) {
    protocol_choice(ui, dialog, close);
    rule(ui);
    if (dialog.save_error) dialogs::ui::notice_box(ui, *dialog.save_error, ui.colours().bad, tessel_ui::icons::alert_circle, 0.1f);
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
    const ImVec2 at = ui.cursor();
    const tessel_ui::Rect used = dialogs::ui::form_column(ui, "nc-page", at.x, at.y, area.width() - page_margin, [&](Ui& page) {
        page.set_spacing({8, 16});
        page_top(page, dialog, close, inputs);
        current_section(page, dialog, inputs);
    });
    ui.advance({std::max(0.0f, used.max.x - at.x), std::max(0.0f, used.max.y - at.y)});
}

void protocol_row(tessel_ui::Ui& ui, bool editing, std::uint8_t& choice) {
    namespace icons = tessel_ui::icons;
    const std::array<tessel_ui::form::ProtocolSegment, 3> segments{{
        {.label = "Modbus", .glyph = icons::activity, .kind = 0, .enabled = !editing},
        {.label = "OPC UA", .glyph = icons::share_2, .kind = opc_ua_kind, .enabled = true},
        {.label = "MQTT", .glyph = icons::radio_tower, .kind = 2, .enabled = !editing},
    }};
    tessel_ui::form::protocol_row(ui, segments, choice, editing);
}

}  // namespace opc_ui::connection_dialog::sections
