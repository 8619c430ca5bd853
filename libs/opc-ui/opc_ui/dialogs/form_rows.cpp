/*
 * Draws the shared building blocks of the dialogs: labels, a framed text field, columns, hint
 * lines and footer buttons, plus rows that report which form field was edited. Each function draws
 * for one frame and keeps nothing itself; what must last between frames, such as a focus request
 * or the previous focus, lives in references the caller passes in. A dialog draws its field first,
 * then hands the response to the Enter check, because that check needs this frame's focus. The
 * edited rows append to a list the caller owns, so several rows can share one list.
 */
#include <opc_ui/dialogs/form_rows.hpp>

#include <opc_ui/dialogs/widgets.hpp>

#include <tessel_ui/icons.hpp>
#include <tessel_ui/key_press.hpp>
#include <tessel_ui/theme.hpp>
#include <tessel_ui/widgets/button.hpp>
#include <tessel_ui/widgets/detail/edit_text.hpp>
#include <tessel_ui/widgets/field_frame.hpp>

#include <cmath>

namespace opc_ui::dialogs::ui {

void field_label(tessel_ui::Ui& ui, std::string_view text) {
    line_text(ui, text, tessel_ui::FontId::proportional(12), ui.colours().text_secondary);
    // The layout's own vertical spacing is taken off, so label and field end up 6 points apart
    // whatever the spacing is: with a spacing of 4, only 2 are added.
    ui.add_space(6 - ui.spacing().y);
}

tessel_ui::Response form_field(tessel_ui::Ui& ui, std::string_view id, std::string& text, std::string_view hint,
                               float width, bool& take_focus) {
    const tessel_ui::theme::Colours& c = ui.colours();
    const float w = std::isfinite(width) ? width : ui.available_width();
    const tessel_ui::Response outer = ui.allocate({w, 32}, tessel_ui::Sense::Hover);
    // Taken before the text is drawn and filled after it: the frame depends on the focus, which is
    // known only once the edit has run, yet it belongs beneath the text.
    tessel_ui::widgets::ShapeSlot slot(ui);
    // The text is inset by 10 points at the sides and 1 at top and bottom, so a field 300 wide
    // edits in an area of 280 by 30.
    const tessel_ui::Rect area({outer.rect.min.x + 10, outer.rect.min.y + 1}, {outer.rect.max.x - 10, outer.rect.max.y - 1});
    tessel_ui::widgets::detail::EditStyle style{tessel_ui::FontId::proportional(13), c.text, c.text_muted};
    style.take_focus = take_focus;
    tessel_ui::Response field = tessel_ui::widgets::detail::edit_text(ui, ui.make_id(id), area, text, hint, style);
    tessel_ui::widgets::field_frame(ui, slot, outer.rect, c, field.has_focus, false);
    // The response is widened from the inset text area to the whole frame before it is recorded,
    // so callers and the record see the field's full rectangle.
    field.rect = outer.rect;
    ui.ctx().record(id, field);
    // Cleared on proof of focus, not on asking, so a request that did not take effect is repeated
    // next frame.
    if (field.has_focus) take_focus = false;
    return field;
}

tessel_ui::Response labelled_field(tessel_ui::Ui& ui, std::string_view label, std::string_view id, std::string& text,
                                   std::string_view hint, float width, bool& take_focus) {
    field_label(ui, label);
    return form_field(ui, id, text, hint, width, take_focus);
}

// Call this every frame after drawing the field, not just when Enter matters, or `held` goes
// stale. The edit may already have given up the focus in the frame Enter arrives. For example,
// focus in frame 1 sets `held`; in frame 2 Enter comes with the focus gone, and `held` still makes
// the result true; a further Enter in frame 3 gives false.
bool enter_left(tessel_ui::Context& ctx, const tessel_ui::Response& field, bool& held) {
    const bool enter = tessel_ui::went_down(ctx.keys(), tessel_ui::Key::Enter) ||
                       tessel_ui::went_down(ctx.keys(), tessel_ui::Key::KeypadEnter);
    const bool left = enter && (field.has_focus || held);
    // Must follow the test above, which still needs the previous frame's value.
    held = field.has_focus;
    return left;
}

void two_columns(tessel_ui::Ui& ui, const Column& left, const Column& right) {
    constexpr float gap = 14;
    // An available width of 414 gives two columns of 200; below 14 points the result is clamped to
    // 0 instead of going negative.
    const float column = std::max(0.0f, (ui.available_width() - gap) / 2);
    ui.horizontal(
        [&](tessel_ui::Ui& row) {
            row.set_spacing({gap, 0});
            for (const auto* fill : {&left, &right}) {
                row.vertical([&](tessel_ui::Ui& cell) {
                    // The vertical spacing is read from the outer `ui`, because the row's own was
                    // just set to 0.
                    cell.set_spacing({0, ui.spacing().y});
                    (*fill)(cell, column);
                });
            }
        },
        tessel_ui::CrossAlign::Start);
}

void form_hint(tessel_ui::Ui& ui, const std::optional<std::string>& error, std::string_view info) {
    if (error) hint(ui, tessel_ui::icons::alert_circle, *error, ui.colours().bad);
    else hint(ui, tessel_ui::icons::info, info);
}

FooterPress form_footer(tessel_ui::Ui& footer, std::string_view primary, bool enabled) {
    namespace widgets = tessel_ui::widgets;
    FooterPress press;
    // The frame lays its footer out from the right; these buttons start at its left edge instead.
    footer.child(footer.max_rect(), [&](tessel_ui::Ui& area) {
        area.horizontal([&](tessel_ui::Ui& row) {
            row.set_spacing({8, 0});
            press.submit = widgets::button(row, {.label = primary, .kind = widgets::ButtonKind::Primary, .enabled = enabled})
                               .clicked_or_activated();
            press.cancel = widgets::button(row, {.label = "Cancel"}).clicked_or_activated();
        });
    });
    return press;
}
namespace {

tessel_ui::form::TextField text_field(const FieldSpec& spec) {
    return {.text = spec.text, .placeholder = spec.placeholder, .problem = spec.problem};
}

}  // namespace

// The first match wins, so the order of `problems` decides which message a field with several
// problems shows. The result is a view that owns no text, so the message behind it must outlive
// its use.
std::optional<std::string_view> problem_of(const std::vector<connection_dialog::FormProblem>& problems, connection_dialog::FormField field) {
    for (const connection_dialog::FormProblem& p : problems)
        if (p.field == field) return p.message;
    return std::nullopt;
}

void field_row(tessel_ui::Ui& ui, EditedFields& edited, std::string_view label, const FieldSpec& spec,
               std::string_view hint) {
    if (tessel_ui::form::field_row(ui, label, text_field(spec), hint)) edited.push_back(spec.field);
}

void field_pair_row(tessel_ui::Ui& ui, EditedFields& edited, std::string_view label, const FieldSpec& first,
                    const FieldSpec& second, std::string_view hint) {
    const tessel_ui::form::PairEdits edits =
        tessel_ui::form::field_pair_row(ui, label, text_field(first), text_field(second), hint);
    // Two separate tests, since both fields can change in the same frame.
    if (edits.first) edited.push_back(first.field);
    if (edits.second) edited.push_back(second.field);
}

}  // namespace opc_ui::dialogs::ui
