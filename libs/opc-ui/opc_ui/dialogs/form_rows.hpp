// The rows the OPC UA form dialogs share (site, subscription, add items, go to): a field's label,
// a field that takes the keyboard when the dialog opens, Enter leaving a field, two fields side by
// side, the hint line that turns into the error, and the footer's buttons from the left edge.
#pragma once

#include <tessel_ui/context.hpp>
#include <tessel_ui/response.hpp>
#include <tessel_ui/ui.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace opc_ui::dialogs::ui {

// A field's label: 12 points in the secondary text colour, 6 points above its field.
void field_label(tessel_ui::Ui& ui, std::string_view text);

// A single-line text field `width` wide (not finite: the available width), 32 points high, in the
// toolkit's field frame, recorded under `id`. While `take_focus` is set the field asks for the
// keyboard, the cursor after the text; the flag is cleared once it has it.
tessel_ui::Response form_field(tessel_ui::Ui& ui, std::string_view id, std::string& text, std::string_view hint,
                               float width, bool& take_focus);
// The same under a label.
tessel_ui::Response labelled_field(tessel_ui::Ui& ui, std::string_view label, std::string_view id, std::string& text,
                                   std::string_view hint, float width, bool& take_focus);

// Whether Enter took the keyboard from the field this frame: pressed while the field held it in
// this frame or the last one. `held` carries the field's focus from frame to frame.
bool enter_left(tessel_ui::Context& ctx, const tessel_ui::Response& field, bool& held);

// Two columns of equal width 14 points apart; each is drawn top-down and given its width.
using Column = std::function<void(tessel_ui::Ui&, float width)>;
void two_columns(tessel_ui::Ui& ui, const Column& left, const Column& right);

// The hint under a form: `error` with the error glyph in the danger colour, else `info` with the
// information glyph.
void form_hint(tessel_ui::Ui& ui, const std::optional<std::string>& error, std::string_view info);

struct FooterPress {
    bool submit = false;
    bool cancel = false;
};
// The primary button, then "Cancel", from the footer's left edge, 8 points apart.
FooterPress form_footer(tessel_ui::Ui& footer, std::string_view primary, bool enabled = true);

}  // namespace opc_ui::dialogs::ui
