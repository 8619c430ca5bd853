// The rows the OPC UA form dialogs share (site, subscription, add items, go to): a field's label,
// a field that takes the keyboard when the dialog opens, Enter leaving a field, two fields side by
// side, the hint line that turns into the error, and the footer's buttons from the left edge.
//
// The connection dialog's form blocks under their OPC UA names: the subsection heading, the two
// columns, the labelled field rows that note which `FormField` the user edited, the text input with
// its problem line and the choice cards. The drawing is tessel-ui's (tessel_ui/form/); what is
// added here is the dialog's own field identity.
#pragma once

#include <opc_ui/connection_dialog/form.hpp>

#include <tessel_ui/context.hpp>
#include <tessel_ui/form/choice_cards.hpp>
#include <tessel_ui/form/columns.hpp>
#include <tessel_ui/form/field_rows.hpp>
#include <tessel_ui/form/heading.hpp>
#include <tessel_ui/response.hpp>
#include <tessel_ui/ui.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

using tessel_ui::form::choice_cards;
using tessel_ui::form::Choice;
using tessel_ui::form::column_width;
using tessel_ui::form::form_column;
using tessel_ui::form::input_with_problem;
using tessel_ui::form::subheading;

// One text field of the form for this frame: its text, placeholder, which field it is and the
// message of its first problem.
struct FieldSpec {
    std::string& text;
    std::string_view placeholder{};
    connection_dialog::FormField field = connection_dialog::FormField::Name;
    std::optional<std::string_view> problem{};
};

// The fields the user changed in this section pass, in the order they changed; the caller drops
// their problems afterwards.
using EditedFields = std::vector<connection_dialog::FormField>;

// The field's problem: the message of its first problem in `problems`, if any.
std::optional<std::string_view> problem_of(const std::vector<connection_dialog::FormProblem>& problems, connection_dialog::FormField field);

// The label, the monospace input with its problem line and, without a problem, the hint; the field
// is appended to `edited` when its text changed this frame.
void field_row(tessel_ui::Ui& ui, EditedFields& edited, std::string_view label, const FieldSpec& spec,
               std::string_view hint);
// Two fields on one row; the first is appended before the second when both changed.
void field_pair_row(tessel_ui::Ui& ui, EditedFields& edited, std::string_view label, const FieldSpec& first,
                    const FieldSpec& second, std::string_view hint);

}  // namespace opc_ui::dialogs::ui
