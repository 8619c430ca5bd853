#include <opc_ui/proto/row_menu.hpp>

#include <tessel_ui/icons.hpp>

#include <algorithm>

namespace opc_ui::proto {

namespace {

namespace icons = tessel_ui::icons;
using subscriptions::MenuEntry;
using live::StateTone;

// Review while the certificate waits or was refused; disconnect while a session is up or on its way.
void session_entries(const live::ConnSnapshot& conn, std::vector<MenuEntry>& out) {
    const StateTone state = conn.state_tone;
    if (state == StateTone::Untrusted || state == StateTone::Rejected)
        out.push_back({icons::eye, "Review certificate\u2026", action::ReviewCertificate{conn.id}});
    if (state == StateTone::Connected || state == StateTone::Untrusted || state == StateTone::Connecting)
        out.push_back({icons::unplug, "Disconnect", action::Disconnect{conn.id}});
    else
        out.push_back({icons::plug, state == StateTone::NotConnected ? "Connect" : "Connect again", action::Connect{conn.id}});
}

// What only a live session offers: its pages, a new subscription and recording its traffic.
void live_entries(const live::ConnSnapshot& conn, const std::optional<std::string>& recording,
                  std::vector<MenuEntry>& out) {
    const std::string& id = conn.id;
    out.push_back({icons::arrow_left_right, "Trace", action::OpenView{ViewKey(ViewKey::Trace{id})}});
    out.push_back({icons::list_tree, "Address space", action::BrowseConnection{id}});
    out.push_back({icons::plus, "New subscription\u2026", action::OpenNewSubscriptionDialog{id, {}}});
    const auto& subs = conn.subscriptions;
    if (std::any_of(subs.begin(), subs.end(), [](const live::SubscriptionRow& s) { return s.is_events != 0; }))
        out.push_back({icons::bell, "Alarms & events", action::OpenView{ViewKey(ViewKey::Alarms{id})}});
    // The engine keeps history readable exactly while the session is up, as the explorer's rows say.
    out.push_back({icons::rotate_ccw_clock, "History", action::OpenView{ViewKey(ViewKey::History{id})}});
    const bool recorded_here = recording && *recording == id;
    out.push_back({icons::circle_dot, recorded_here ? "Stop recording" : "Record this server", action::RecordServer{id}, true});
}

}  // namespace

std::vector<MenuEntry> connection_menu_entries(const live::ConnSnapshot& conn, const std::optional<std::string>& recording) {
    const std::string& id = conn.id;
    std::vector<MenuEntry> out;
    session_entries(conn, out);
    if (conn.is_saved) {
        out.push_back({icons::pencil, "Edit connection\u2026", action::EditConnection{id}});
        out.push_back({icons::copy, "Duplicate", action::DuplicateConnection{id}});
    }
    out.push_back({icons::server, "Server", action::OpenView{ViewKey(ViewKey::Server{id})}, true});
    if (conn.state_tone == StateTone::Connected) live_entries(conn, recording, out);
    out.push_back({icons::copy, "Copy endpoint URL", action::CopyText{"Endpoint URL", conn.endpoint_url}, true});
    // The deletion asks first: only its confirmation queues the deletion itself.
    if (conn.is_saved)
        out.push_back({icons::trash_2, "Delete connection\u2026", action::AskDeleteConnection{id}, true, true});
    return out;
}

}  // namespace opc_ui::proto
