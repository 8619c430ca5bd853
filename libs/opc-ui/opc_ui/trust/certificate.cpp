/*
 * Draws the certificate dialog's body and footer from the prompt alone, reporting a click by
 * writing into the caller's `choice`. The prompt's decision selects the footer: the trust question
 * while it is None, the progress buttons afterwards. `any_check_failed` feeds both halves, so the
 * notice that only Reject is left appears together with the disabled Trust buttons.
 */
#include <opc_ui/trust/certificate.hpp>

#include <opc_ui/dialogs/widgets.hpp>

#include <hvx_core/ascii.hpp>

#include <tessel_ui/desktop.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/painter.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::trust {

namespace {

namespace icons = tessel_ui::icons;
namespace widgets = tessel_ui::widgets;
using trust::TrustDecision;
using trust::TrustPrompt;

constexpr std::string_view failed_notice =
    "A check failed: the engine does not trust a certificate that fails one, so only Reject is available.";

// The backticks and double asterisks in the text are markup for `code_spans_job`, which lays it
// out to the width available in this frame.
void introduction(tessel_ui::Ui& ui, const TrustPrompt& prompt) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const std::string text = fmt::format(
        "The server at `{}` sent a certificate this computer has not seen. **Compare the thumbprint with the one the "
        "server shows itself** (its web page or display) before you trust it.",
        prompt.address);
    dialogs::ui::text_value(ui, dialogs::ui::code_spans_job(text, 13, c.text, c.text_secondary, ui.available_width()));
}

// Drawn by the dialog itself: danger text that a tint lights while the pointer is over it, at the
// footer's left edge. It is never disabled.
bool reject_button(tessel_ui::Ui& row) {
    const tessel_ui::theme::Colours& c = row.colours();
    const tessel_ui::GalleyRef text =
        row.fonts().layout(tessel_ui::TextJob::simple("Reject", tessel_ui::theme::medium(13), c.bad));
    const tessel_ui::Rect area = row.max_rect();
    // 15 is half the box's height of 30, which centres it: in a row from y 0 to 40 the centre is
    // 20 and the box spans 5 to 35. Change both numbers together.
    const float top = area.centre().y - 15;
    // The x comes from the row's outer rectangle and not from where the previous button ended,
    // which pins the box to the left edge. The 24 is 12 of padding on either side, matching the
    // offset of the text below: a label 40 wide gives a box 64 wide.
    const tessel_ui::Rect box = tessel_ui::Rect::from_min_size({area.min.x, top}, {text->size.x + 24, 30});
    const tessel_ui::Response r = row.interact(box, "trust-reject", tessel_ui::Sense::Click);
    const tessel_ui::Painter p = row.painter();
    // The tint is painted before the label, so it lies underneath the text.
    if (r.hovered) {
        p.rect_filled(box, tessel_ui::Rounding(6), dialogs::ui::notice_fill(c.bad, 0.1f));
        tessel_ui::show_hand_pointer();
    }
    p.galley({box.min.x + 12, box.centre().y - text->size.y / 2}, *text, c.bad);
    return r.clicked_or_activated();
}

// Without a click `choice` keeps what it held. `failed` disables both Trust buttons, while Reject
// takes no such flag.
void asking_footer(tessel_ui::Ui& row, bool failed, std::optional<TrustChoice>& choice) {
    if (widgets::button(row, {.icon = icons::verified,
                              .label = "Trust permanently",
                              .kind = widgets::ButtonKind::Primary,
                              .enabled = !failed})
            .clicked_or_activated())
        choice = Trust{true};
    if (widgets::button(row, {.label = "Trust for this session", .enabled = !failed}).clicked_or_activated())
        choice = Trust{false};
    if (reject_button(row)) choice = Reject{};
}

void following_footer(tessel_ui::Ui& row, const TrustPrompt& prompt, std::optional<TrustChoice>& choice) {
    // Both labels give the same Dismiss; "Hide" merely tells the user that the connection attempt
    // is still going on.
    if (widgets::button(row, {.label = prompt.finished ? "Close" : "Hide", .kind = widgets::ButtonKind::Primary})
            .clicked_or_activated())
        choice = Dismiss{};
    // Fixing credentials needs a finished attempt that failed on them and a place to edit them.
    // With neither a saved profile nor a test session, just "Close" is drawn.
    if (!prompt.finished || !prompt.credentials_failed || (!prompt.profile && !prompt.test_session)) return;
    // A test of an unsaved connection gives an empty profile and the connection's id; a saved
    // connection outside a test gives its profile and no id.
    if (widgets::button(row, {.icon = icons::user_2, .label = "Fix credentials"}).clicked_or_activated())
        choice = FixCredentials{prompt.profile.value_or(""),
                                prompt.test_session ? std::optional(prompt.connection) : std::nullopt};
}

}  // namespace

// An empty list of checks counts as none failed, and a status other than Failed does not block
// trusting.
bool any_check_failed(const TrustPrompt& prompt) {
    return std::ranges::any_of(prompt.checks, [](const trust::CertCheck& check) {
        return check.status == trust::CheckStatus::Failed;
    });
}

bool certificate_changed(const TrustPrompt& prompt) {
    // Apart from letter case the texts must match exactly, separators included: "AB:CD" equals
    // "ab:cd" but not "ABCD". Without an earlier trust nothing has changed, and no warning
    // appears.
    return prompt.trusted_before && !hvx_core::ascii::iequal(prompt.trusted_before->thumbprint, prompt.certificate.sha1);
}

std::string changed_warning(const trust::TrustedBefore& before) {
    // An empty `on` makes the sentence read "the one trusted earlier" instead of leaving a
    // dangling "on".
    const std::string when = before.on.empty() ? std::string("earlier") : "on " + before.on;
    return fmt::format(
        "This certificate differs from the one trusted {} (SHA-1 {}). Unless the server was reinstalled or its "
        "certificate renewed, do not trust it.",
        when, before.thumbprint);
}

void certificate_body(tessel_ui::Ui& ui, const TrustPrompt& prompt) {
    const tessel_ui::theme::Colours& c = ui.colours();
    introduction(ui, prompt);
    // `certificate_changed` is true only when `trusted_before` is set, which is what allows the
    // dereference in the call below.
    if (certificate_changed(prompt))
        dialogs::ui::notice_box(ui, changed_warning(*prompt.trusted_before), c.bad, icons::alert_triangle, 0.12f);
    thumbprint_box(ui, prompt.certificate.sha1);
    ui.vertical([&](tessel_ui::Ui& table) {
        table.set_spacing({0, 0});
        field_table(table, field_rows(prompt.certificate));
    });
    ui.add_space(4);
    if (!prompt.checks.empty()) check_list(ui, prompt.checks);
    // Limited to the time before a decision, because the notice speaks of the Reject button, which
    // the footer no longer draws afterwards.
    if (any_check_failed(prompt) && prompt.decision == TrustDecision::None)
        dialogs::ui::notice_box(ui, failed_notice, c.bad, icons::alert_circle, 0.1f);
    if (!prompt.lines.empty()) outcome_box(ui, prompt.lines);
}

void certificate_footer(tessel_ui::Ui& ui, const TrustPrompt& prompt, std::optional<TrustChoice>& choice) {
    // A decision other than None, a rejection included, leads to the following footer, so the
    // question is not asked again for this prompt.
    if (prompt.decision == TrustDecision::None) asking_footer(ui, any_check_failed(prompt), choice);
    else following_footer(ui, prompt, choice);
}

}  // namespace opc_ui::trust
