// The history page's state of each connection: the page's own inputs (the node typed, whether the
// page has set the form up) and what it leaves for the history step (a query to start, a next page
// or the end of paging, a CSV export), beside what the step keeps for it (the result, the save
// dialog of an export, the continuation points to give back). A new form is empty and not set up;
// the history page completes it the first time it draws it.
#pragma once

#include <opc_ui/history/history_state.hpp>

#include <halvex/file_dialogs.hpp>

#include <opc_engine/engine/requests.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::history {

// What the history view marks in its table and chart: a point by its index, a gap band by its index.
struct HistorySelection {
    enum class Kind : std::uint8_t { Point, Gap };
    Kind kind = Kind::Point;
    std::size_t index = 0;
    friend bool operator==(const HistorySelection&, const HistorySelection&) = default;
};

struct HistoryForm {
    std::string node;     // the NodeId text the page shows; a result for another node stops paging
    bool set_up = false;  // cleared when an action puts a node in

    // The request row's choices, read when a read is started.
    std::uint8_t mode = 0;          // 0 raw, 1 processed
    std::uint8_t range_preset = 0;  // 0 last hour, 1 last 8 hours, 2 today, 3 custom
    std::uint8_t aggregate = 0;     // into the aggregate table of the request builder
    std::uint8_t interval = 0;      // into its interval table
    std::string from_text;          // the custom range, UTC
    std::string to_text;            // empty: now
    std::optional<std::string> range_error;  // why the last read could not be started
    std::optional<HistorySelection> selection;

    // Set by the page, taken by the history step.
    std::optional<history::HistoryRequest> run;
    bool next_page = false;
    bool stop_paging = false;  // the user is done with the pages left: the server may let go of them
    bool export_csv = false;

    // Kept by the history step.
    std::optional<history::HistoryResult> result;
    std::optional<halvex::files::DialogHandle> export_dialog;
    std::vector<history::HistoryPoint> export_points;  // the result's, as the dialog opened
    std::vector<opc_engine::engine::HistoryCursor> to_release;
    bool shown = false;  // since the first frame its page was open
};

// By connection id, byte for byte.
using HistoryForms = std::map<std::string, HistoryForm, std::less<>>;

// The connection's form, made when it has none.
HistoryForm& history_form(HistoryForms& forms, std::string_view id);

}  // namespace opc_ui::history
