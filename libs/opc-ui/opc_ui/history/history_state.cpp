/*
 * Finds a connection's form by id, adding an empty one on first use; later insertions leave the
 * returned reference valid.
 */
#include <opc_ui/history/history_state.hpp>

namespace opc_ui::history {

HistoryForm& history_form(HistoryForms& forms, std::string_view id) {
    const auto found = forms.find(id);
    if (found != forms.end()) return found->second;
    return forms.emplace(std::string(id), HistoryForm{}).first->second;
}

}  // namespace opc_ui::history
