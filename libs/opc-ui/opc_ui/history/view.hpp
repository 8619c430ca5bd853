// The history view of one connection: the request row that starts a read of a node's stored
// history, what the server answered (notices, the count and the request sent), and the values as a
// chart over a table with an inspector beside it. It never talks to the engine: it leaves requests
// and flags in the connection's form for the history step and draws what that step stored.
//
// The history view's line under its request rows once a read exists: how many values or
// intervals were read, the request as it was sent, "Export CSV", and the next page while the server
// holds a continuation point.
#pragma once

#include <opc_ui/history/history_state.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/proto/queries.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace opc_ui::history {

// The name the chart and the inspector give the series: the node's display name when the
// connection knows it, else the string identifier's last dotted part, else the NodeId's text; a
// processed read names its aggregate first, "Average(Level)".
std::string series_label(const opc_ui::history::HistoryResult& result, const live::ConnSnapshot& conn);

// The unit of the first monitored item watching the node read, empty without one.
std::string unit_of(const live::ConnSnapshot& conn, const opc_core::NodeId& node);

// `now_ms` (Unix milliseconds) is when a read started this frame starts.
void show_at(tessel_ui::Ui& ui, proto::Notation notation, history::HistoryForms& forms, const live::ConnSnapshot& conn,
             std::int64_t now_ms);
// At the system clock.
void show(tessel_ui::Ui& ui, proto::Notation notation, history::HistoryForms& forms, const live::ConnSnapshot& conn);

// "ReadProcessedDetails · Average (i=2342) · 5 min" or
// "ReadRawModifiedDetails · NumValuesPerNode 1000 · ReturnBounds true".
std::string request_description(const opc_ui::history::HistoryResult& result);

// The count of values in the strong colour, then the noun: "1,440 intervals".
void summary_count(tessel_ui::Ui& ui, std::size_t count, std::string_view noun);

// Sets the form's export or next-page flag on a click.
void summary_row(tessel_ui::Ui& ui, history::HistoryForm& form);

}  // namespace opc_ui::history
