// The connection dialog's form blocks under their OPC UA names: the subsection heading, the two
// columns, the labelled field rows that note which `FormField` the user edited, the text input with
// its problem line and the choice cards. The drawing is tessel-ui's (tessel_ui/form/); what is
// added here is the dialog's own field identity.
#pragma once

#include <opc_ui/connection_dialog/validation.hpp>

#include <tessel_ui/form/choice_cards.hpp>
#include <tessel_ui/form/columns.hpp>
#include <tessel_ui/form/field_rows.hpp>
#include <tessel_ui/form/heading.hpp>
#include <tessel_ui/ui.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::dialogs::ui {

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
