// The history view of one connection: the request row that starts a read of a node's stored
// history, what the server answered (notices, the count and the request sent), and the values as a
// chart over a table with an inspector beside it. It never talks to the engine: it leaves requests
// and flags in the connection's form for the history step and draws what that step stored.
#pragma once

#include <opc_ui/history/form.hpp>
#include <opc_ui/live/snapshot.hpp>
#include <opc_ui/proto/queries.hpp>

#include <tessel_ui/ui.hpp>

#include <cstdint>
#include <string>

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

}  // namespace opc_ui::history
