// The connection dialog's button bar: "Test connection" with the test's (or a waiting save's)
// status line, then Cancel, Save and "Save and connect". A first-seen bastion key is shown by its fingerprint with a button
// that trusts it; nothing is pinned before the user presses it.
#include <mb_ui/connection_dialog/sections.hpp>
#include <mb_ui/connection_dialog/save.hpp>
#include <mb_ui/connection_dialog/test_run.hpp>

#include <mb_ui/plugin/view_ctx.hpp>

#include <tessel_ui/chrome/tooltip.hpp>
#include <tessel_ui/icons.hpp>
#include <tessel_ui/widgets/button.hpp>

#include <fmt/format.h>

#include <cmath>
#include <numbers>

namespace mb_ui::connection_dialog {
namespace {

namespace icons = tessel_ui::icons;
using tessel_ui::FontId;
using tessel_ui::Sense;
using tessel_ui::TextJob;
using tessel_ui::Ui;
using tessel_ui::widgets::ButtonKind;
using tessel_ui::widgets::ButtonSpec;

// Draws a three-quarter circle of radius 5.5 that turns once a second. The angle comes from the
// clock alone, so no state is kept between frames: at 2.25 s the arc starts a quarter turn on.
void spinner(const tessel_ui::Painter& painter, ImVec2 centre, double seconds, tessel_ui::Colour colour) {
    const double turn = std::fmod(seconds * 2 * std::numbers::pi, 2 * std::numbers::pi);
    std::array<ImVec2, 13> arc;
    for (std::size_t i = 0; i < arc.size(); ++i) {
        // Thirteen points make twelve segments of 22.5 degrees, 270 in all, which leaves a quarter
        // open so that the turning can be seen.
        const double a = turn + double(i) / double(arc.size() - 1) * 1.5 * std::numbers::pi;
        arc[i] = {centre.x + 5.5f * float(std::cos(a)), centre.y + 5.5f * float(std::sin(a))};
    }
    painter.polyline(arc, {1.6f, colour});
}

// The status line of the test, in `width` from the row's cursor leftwards.
void status_line(Ui& row, const NewConnDialog& dialog, float width) {
    const auto& c = row.colours();
    // The space is taken even when there is nothing to show, so the test button keeps its place.
    // The caller's width can fall below zero in a narrow window, hence the clamp.
    const auto r = row.allocate({std::max(0.0f, width), 28}, Sense::Hover, "nc-test-status");
    const auto painter = row.painter();
    const float y = r.rect.centre().y;
    const auto* running = std::get_if<TestRun::Running>(&dialog.test.state);
    // A waiting save hides the test's progress. When no save waits, `running` is set, so reading
    // its label below is valid.
    if (dialog.saving || running) {
        spinner(painter, {r.rect.min.x + 7, y}, row.ctx().time(), c.text_muted);
        const std::string_view label = dialog.saving ? std::string_view("Saving\u2026") : std::string_view(running->label);
        const auto g = row.fonts().layout(TextJob::simple(label, FontId::proportional(12), c.text_muted));
        painter.galley({r.rect.min.x + 21, y - g->size.y / 2}, *g, c.text_muted);
        return;
    }
    const auto* done = std::get_if<TestRun::Done>(&dialog.test.state);
    if (!done) return;
    const auto& o = done->outcome;
    painter.glyph({r.rect.min.x + 7, y}, 14, o.ok ? icons::check_circle_2 : icons::alert_circle, o.ok ? c.good : c.bad);
    TextJob job;
    // The icon and its gap take 21 of the width. The text is held to one row, and the tooltip
    // below repeats it in full for when it is cut.
    job.wrap.max_width = std::max(10.0f, r.rect.width() - 21);
    job.wrap.max_rows = 1;
    job.append(o.summary, 0, tessel_ui::TextFormat::simple(FontId::proportional(12), c.text));
    if (!o.detail.empty()) job.append(fmt::format("\u00B7 {}", o.detail), 7, tessel_ui::TextFormat::simple(FontId::proportional(12), o.ok ? c.text_muted : c.bad));
    const auto g = row.fonts().layout(job);
    painter.galley({r.rect.min.x + 21, y - g->size.y / 2}, *g, c.text);
    tessel_ui::chrome::tooltip(r, o.detail.empty() ? o.summary : fmt::format("{} \u00B7 {}", o.summary, o.detail),
                               tessel_ui::chrome::TooltipPlacement::above());
}

}  // namespace

// Returns false when the dialog is to close: after Cancel, or when save returns true. The row
// fills from its right end, so the widget added first stands rightmost, and changing the order of
// the calls moves the buttons. An early return leaves the rest of the bar undrawn for that frame.
bool footer(Ui& row, NewConnDialog& dialog, plugin::ViewCtx& view) {
    row.set_spacing({8, 0});
    // A save waiting for the secret store is neither repeated nor abandoned half-way.
    const bool idle = !dialog.saving;
    ButtonSpec connect;
    connect.label = "Save and connect";
    connect.kind = ButtonKind::Primary;
    connect.enabled = idle;
    // save runs only on a press, because of the short circuit. When it returns false the dialog
    // stays open and the rest of the bar is drawn as usual.
    if (tessel_ui::widgets::button(row, connect).clicked_or_activated() && save(dialog, view, true)) return false;
    ButtonSpec save_only;
    save_only.label = "Save";
    save_only.enabled = idle;
    if (tessel_ui::widgets::button(row, save_only).clicked_or_activated() && save(dialog, view, false)) return false;
    ButtonSpec cancel;
    cancel.label = "Cancel";
    cancel.kind = ButtonKind::Quiet;
    cancel.enabled = idle;
    if (tessel_ui::widgets::button(row, cancel).clicked_or_activated()) return false;

    ButtonSpec test;
    test.label = "Test connection";
    test.icon = icons::plug;
    // Disabled while a test runs, so that a second one isn't started over the answer still
    // awaited. A waiting save doesn't disable it.
    test.enabled = !std::holds_alternative<TestRun::Running>(dialog.test.state);
    const auto* done = std::get_if<TestRun::Done>(&dialog.test.state);
    // Copied out of the outcome, so the layout below doesn't depend on the test state after the
    // trust button has been handled.
    const std::optional<NewHostKey> new_key = done ? done->outcome.new_key : std::nullopt;
    ButtonSpec trust;
    trust.label = "Trust this key";
    trust.icon = icons::shield;
    trust.small = true;
    // Measured before the trust button is placed, which is why its width is taken off separately.
    // With 400 free and a test button of 120, the status line gets 272; a trust button of 110
    // brings that down to 154.
    float left = row.available_width() - tessel_ui::widgets::button_width(row, test) - 8;
    if (new_key) {
        // Pinning waits for this press: the fingerprint is on screen, in the status line's tooltip too.
        if (tessel_ui::widgets::button(row, trust).clicked_or_activated()) accept_shown_key(dialog, view);
        left -= tessel_ui::widgets::button_width(row, trust) + 8;
    }
    // Drawn before the test button because the row runs leftwards: the status ends up between that
    // button and the others.
    status_line(row, dialog, left);
    const auto pressed = tessel_ui::widgets::button(row, test);
    tessel_ui::chrome::tooltip(pressed, "Opens the port or socket and closes it again; nothing is sent",
                               tessel_ui::chrome::TooltipPlacement::above());
    if (pressed.clicked_or_activated()) start_test(dialog, view);
    return true;
}

}  // namespace mb_ui::connection_dialog
