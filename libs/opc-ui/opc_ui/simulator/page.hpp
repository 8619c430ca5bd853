// The page of the bench simulator's "sim" view: where the bench server serves and with which
// logins, its seven fault switches (so a client can be tried against them), the restarts a switch
// causes, and its simulated variables. It only reads the snapshot; every switch becomes an action.
//
// The bench simulator's seven fault switches as the panel lists them (kind order, id, title and
// what the fault does) and the panel's texts derived from the bench record.
#pragma once

#include <opc_ui/action/ui_action.hpp>
#include <opc_ui/live/snapshot.hpp>

#include <tessel_ui/ui.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace opc_ui::simulator {

struct FaultRow {
    std::string_view id;  // names the switch: "sim-fault:" + id
    std::string_view title;
    std::string_view explanation;
};

inline constexpr std::array<FaultRow, 7> fault_rows{{
    {"sensor-failure", "Bad_SensorFailure on Turbidity (F-201)", "StatusCode Bad, value kept"},
    {"frozen-timestamps", "Freeze source timestamps", "SourceTimestamp stops; ServerTimestamp moves"},
    {"revise-sampling", "Revise sampling to 1 s", "Every MonitoredItem asking for less gets RevisedSamplingInterval 1000"},
    {"lose-publish", "Lose every 5th PublishResponse",
     "The client must notice the gap and call Republish (SecurityPolicy None channels)"},
    {"short-token", "Short token lifetime (10 s)", "Exercises OpenSecureChannel renew"},
    {"expired-certificate", "Serve an expired certificate", "The trust review shows the validity check failing"},
    {"reject-clients", "Reject client certificates", "An unknown client certificate gets Bad_CertificateUntrusted"},
}};

bool fault_on(const live::BenchSnapshot& bench, std::size_t kind);

// How many of the seven faults are on (bits above 6 are not faults).
int faults_on(const live::BenchSnapshot& bench);

// The header's right-hand summary: "restarting the server", "{n} fault(s) on" or "no faults".
std::string fault_summary(const live::BenchSnapshot& bench);

// The faults panel's foot line: how often a switch restarted the server, or what switching does.
std::string restart_foot(std::uint32_t restarts);

struct BenchPanelContext {
    const live::Snapshot* snapshot = nullptr;  // never null
    std::vector<action::UiAction>* queue = nullptr;    // never null
    // The bench login's user name. Its password is never handed to the view: "Copy password" asks
    // the plug-in to put it on the clipboard.
    std::string_view user_name;
};

// Draws the panel for the bench connection `conn_id`; draws nothing while the snapshot has no
// bench record.
void simulator_panel(tessel_ui::Ui& ui, const BenchPanelContext& page, std::string_view conn_id);

}  // namespace opc_ui::simulator
