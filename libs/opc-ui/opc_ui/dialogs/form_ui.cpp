/*
 * Connects the connection form's own field identities to the toolkit's form rows. A caller looks
 * up a field's problem, puts it in a spec, draws the row and finds the field in the shared
 * `edited` list if its text changed.
 */
#include <opc_ui/dialogs/form_ui.hpp>

namespace opc_ui::dialogs::ui {
namespace {

tessel_ui::form::TextField text_field(const FieldSpec& spec) {
    return {.text = spec.text, .placeholder = spec.placeholder, .problem = spec.problem};
}

}  // namespace

// Returns at the first match, so later problems of the same field stay hidden until the earlier
// one is gone from the list.
std::optional<std::string_view> problem_of(const std::vector<connection_dialog::FormProblem>& problems, connection_dialog::FormField field) {
    for (const connection_dialog::FormProblem& p : problems)
        if (p.field == field) return p.message;
    return std::nullopt;
}

// `edited` is only appended to and never cleared here, so starting with an empty list is up to the
// caller.
void field_row(tessel_ui::Ui& ui, EditedFields& edited, std::string_view label, const FieldSpec& spec,
               std::string_view hint) {
    if (tessel_ui::form::field_row(ui, label, text_field(spec), hint)) edited.push_back(spec.field);
}

void field_pair_row(tessel_ui::Ui& ui, EditedFields& edited, std::string_view label, const FieldSpec& first,
                    const FieldSpec& second, std::string_view hint) {
    const tessel_ui::form::PairEdits edits =
        tessel_ui::form::field_pair_row(ui, label, text_field(first), text_field(second), hint);
    if (edits.first) edited.push_back(first.field);
    if (edits.second) edited.push_back(second.field);
}

}  // namespace opc_ui::dialogs::ui
