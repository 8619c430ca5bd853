// The history page's form of each connection: the node whose history is asked for, whether the
// page has set the form up, and the points the last read gave. A new form is empty and not set
// up; the history page completes it the first time it draws it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::state {

struct HistoryPoint {
    std::int64_t time_ms = 0;  // since 1970
    double value = 0;
};

struct HistoryForm {
    std::string node;                   // the NodeId text
    bool set_up = false;                // cleared when an action puts a node in
    std::vector<HistoryPoint> results;  // the last read's points
};

// By connection id, byte for byte.
using HistoryForms = std::map<std::string, HistoryForm, std::less<>>;

// The connection's form, made when it has none.
HistoryForm& history_form(HistoryForms& forms, std::string_view id);

}  // namespace opc_ui::state
