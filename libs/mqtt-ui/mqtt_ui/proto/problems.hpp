// The attention items of one saved MQTT connection: expiring or unverified certificates, a failed
// connection, retained Sparkplug commands, dead edge nodes and devices, sequence gaps, nodes that
// need a rebirth, the broker's DISCONNECT, a bench broker holding messages back, a retained storm, a
// keep alive the broker changed, and refused or downgraded subscriptions. Pure reads of the profile,
// the engine's session record and the bench broker's status; the status bar asks every frame.
#pragma once

#include <mqtt_ui/store/profile.hpp>

#include <mqtt_engine/conn_state.hpp>
#include <mqtt_engine/sim/sim_status.hpp>
#include <mqtt_engine/tls_config.hpp>

#include <halvex/records.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mqtt_ui::proto {

enum class Severity : std::uint8_t { Error = 0, Warning = 1, Info = 2 };

// The application's side panel on its certificates page.
struct CertificatesPage {
    friend bool operator==(const CertificatesPage&, const CertificatesPage&) = default;
};
// A command text for the plug-in's run_command ("session:broker"), or the certificates page.
using ProblemTarget = std::variant<std::string, CertificatesPage>;

struct Problem {
    std::string connection;  // the profile id
    std::string title;
    std::string subject;  // what it is about: a certificate's name, a topic, a node, a filter
    std::string detail;   // one sentence
    ProblemTarget target;
    Severity severity = Severity::Warning;
    friend bool operator==(const Problem&, const Problem&) = default;
};

// Everything `problems` reads besides the profile; a missing session or bench broker gives no
// items of its own.
struct ProblemInputs {
    std::span<const mqtt_engine::CertSummary> client_certificates;  // at most one is looked at
    const mqtt_engine::ConnState* session = nullptr;
    const mqtt_engine::sim::SimStatus* bench = nullptr;  // while the bench broker runs
    std::int64_t now_ms = 0;
};

// The connection's items, Errors first; items of one severity keep the order of the rules.
std::vector<Problem> problems(const store::Profile& profile, const ProblemInputs& in);

// Stable: items of one severity keep their order.
void sort_by_severity(std::vector<Problem>& items);

// The shell's record of an item: the connection's name as its subject, the item's subject as its
// detail (the palette shows "{title}: {detail}") and its sentence as the note.
halvex::ProblemRow problem_row(const Problem& problem, std::string_view connection_name);

}  // namespace mqtt_ui::proto
