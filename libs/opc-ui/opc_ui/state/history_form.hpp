// The history page's state of each connection: the page's own inputs (the node typed, whether the
// page has set the form up) and what it leaves for the history step (a query to start, a next page
// or the end of paging, a CSV export), beside what the step keeps for it (the result, the save
// dialog of an export, the continuation points to give back). A new form is empty and not set up;
// the history page completes it the first time it draws it.
#pragma once

#include <opc_ui/history/history_state.hpp>

#include <halvex/file_dialogs.hpp>

#include <opc_engine/engine/requests.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::state {

struct HistoryForm {
    std::string node;     // the NodeId text the page shows; a result for another node stops paging
    bool set_up = false;  // cleared when an action puts a node in

    // Set by the page, taken by the history step.
    std::optional<history::HistoryRequest> run;
    bool next_page = false;
    bool stop_paging = false;  // the user is done with the pages left: the server may let go of them
    bool export_csv = false;

    // Kept by the history step.
    std::optional<history::HistoryResult> result;
    std::optional<halvex::files::DialogHandle> export_dialog;
    std::vector<opc_engine::engine::HistoryCursor> to_release;
    bool shown = false;  // since the first frame its page was open
};

// By connection id, byte for byte.
using HistoryForms = std::map<std::string, HistoryForm, std::less<>>;

// The connection's form, made when it has none.
HistoryForm& history_form(HistoryForms& forms, std::string_view id);

}  // namespace opc_ui::state
