// The actions on saved connections: the connection dialog, connect, disconnect, duplicate, delete
// and reveal one in the explorer, and the export dialogs. Sites are site_actions.cpp, certificate
// reviews trust/flow.cpp.
//
// Connecting a saved profile or the bench simulator. A login that needs a secret asks the secret
// worker first; the frame sends the connect once the answer is there (`frame::take_deferred_connects`).
#include <opc_ui/plugin/connections.hpp>

#include <opc_ui/action/notices.hpp>
#include <opc_ui/address_space/explorer_rows.hpp>
#include <opc_ui/frame/connection_follow_up.hpp>
#include <opc_ui/secrets/secrets.hpp>
#include <opc_ui/simulator/bench_connection.hpp>
#include <opc_ui/store/store.hpp>
#include <opc_ui/subscriptions/frame_step.hpp>
#include <opc_ui/transfer/export_file.hpp>

#include <hvx_core/overloaded.hpp>

#include <tessel_ui/icons.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui::plugin {

namespace {

namespace icons = tessel_ui::icons;

const store::Profile* saved_profile(const store::Store& store, std::string_view id) {
    const auto it = std::find_if(store.profiles.begin(), store.profiles.end(), [&](const store::Profile& p) { return p.id == id; });
    return it == store.profiles.end() ? nullptr : &*it;
}

// The copy keeps everything but its name, its id and the trust of the original; a user-name login's
// password is saved under the original's id, so the copy asks for its own.
store::Profile duplicate_of(const store::Store& store, const store::Profile& source) {
    store::Profile copy = source;
    copy.name = source.name + " copy";
    copy.id = store::unique_profile_id(store, copy.name);
    if (std::holds_alternative<store::UserName>(copy.login)) copy.password_missing = true;
    copy.last_trusted_thumbprint.reset();
    copy.last_trusted_on.reset();
    return copy;
}

// Drops every page of the connection, the others keeping their order, and keeps the page shown
// within the list.
void close_views_of(state::ViewsState& views, const std::string& id) {
    const auto names_it = [&](const state::ViewKey& key) {
        const std::string* conn = key.connection();
        return conn && *conn == id;
    };
    std::erase_if(views.views, names_it);
    std::erase_if(views.opened_views, names_it);
    std::erase_if(views.tab_requests, names_it);
    views.active_view = views.views.empty() ? 0 : std::min(views.active_view, views.views.size() - 1);
}

}  // namespace

// The store in memory loses the connection even when the workspace cannot be written; the toast
// then says that the deletion is not saved, since the connection comes back at the next start.
void Connections::delete_connection(const std::string& id) {
    disconnect(id);
    std::erase_if(parts_.live.live_entries, [&](const live::LiveEntry& e) { return e.id == id; });
    trace::forget_trace(parts_.traces, id);
    parts_.operations.forget_connection(id);
    ++parts_.live.ui_revision;
    secrets::submit(parts_.live.secrets, store::remove_profile_secrets(id));
    std::erase_if(parts_.live.store.profiles, [&](const store::Profile& p) { return p.id == id; });
    const auto saved = store::save_workspace(parts_.live.store);
    close_views_of(parts_.views, id);
    if (!saved) {
        action::toast(parts_.app_requests, "Could not delete", fmt::format("Could not save the workspace: {}", saved.error()),
                      icons::x_circle);
        return;
    }
    action::toast(parts_.app_requests, "Connection deleted", id, icons::trash_2);
}

void Connections::act(action::UiAction& action) {
    std::visit(hvx_core::overloaded{
                   [&](action::NewConnection& a) { parts_.dialog = connection_dialog::NewConn::open_new(std::move(a.site)); },
                   [&](action::EditConnection& a) {
                       if (a.test) parts_.connection_dialog.edit_tested(a);
                       else parts_.connection_dialog.edit(a.conn, a.section, std::nullopt);
                   },
                   [&](action::Connect& a) {
                       const store::Profile* p = saved_profile(parts_.live.store, a.conn);
                       if (p && p->password_missing && std::holds_alternative<store::UserName>(p->login)) {
                           parts_.connection_dialog.edit(a.conn, action::DialogSection::Credentials,
                                                   dialogs::credentials_message(p->name));
                           return;
                       }
                       if (const auto done = connect(a.conn); !done) {
                           action::toast(parts_.app_requests, "Could not connect", done.error(), icons::x_circle);
                           return;
                       }
                       parts_.explorer.expanded.insert("c:" + a.conn);
                   },
                   [&](action::Disconnect& a) { disconnect(a.conn); },
                   [&](action::DuplicateConnection& a) {
                       const store::Profile* source = saved_profile(parts_.live.store, a.conn);
                       if (!source) return;
                       store::Profile copy = duplicate_of(parts_.live.store, *source);
                       std::string id = copy.id;
                       std::string name = copy.name;
                       if (const auto saved = store::upsert_profile(parts_.live.store, std::move(copy)); !saved) {
                           action::toast(parts_.app_requests, "Could not duplicate", saved.error(), icons::x_circle);
                           return;
                       }
                       action::toast(parts_.app_requests, "Connection duplicated", std::move(name), icons::copy);
                       parts_.actions.push_back(action::RevealConnection{std::move(id)});
                   },
                   [&](action::AskDeleteConnection& a) {
                       const store::Profile* p = saved_profile(parts_.live.store, a.conn);
                       parts_.dialog = dialogs::Confirmation{
                           fmt::format("Delete {}?", p ? p->name : a.conn),
                           "The connection and its saved password are removed from this computer. The server "
                           "and its certificates are not touched.",
                           "Delete connection",
                           action::DeleteConnection{a.conn},
                       };
                   },
                   [&](action::DeleteConnection& a) { delete_connection(a.conn); },
                   [&](action::ReviewCertificate& a) { parts_.trust.review(a.conn); },
                   [&](action::NewSite&) { parts_.site_action(action); },
                   [&](action::RenameSite&) { parts_.site_action(action); },
                   [&](action::DeleteSite&) { parts_.site_action(action); },
                   [&](action::OpenImportExport&) {
                       dialogs::ImportExportDialog dialog;
                       for (const store::Profile& p : parts_.live.store.profiles) dialog.connections.push_back({p.id, p.name, true});
                       dialog.path = dialogs::home_file_path(transfer::export_file_name, dialogs::home_folder(parts_.env));
                       parts_.dialog = std::move(dialog);
                   },
                   [&](action::ExportOwnCertificate&) {
                       parts_.dialog = trust::CertExportState::open(dialogs::home_folder(parts_.env));
                   },
                   [&](action::RevealConnection& a) {
                       // A connection saved in this frame has no row before the refresh.
                       frame::refresh_snapshot(parts_.live, parts_.snapshot);
                       std::string site;
                       if (const live::ConnSnapshot* row = parts_.snapshot.snapshot.connection(a.conn)) {
                           if (row->site >= parts_.snapshot.snapshot.sites.size()) return;
                           site = parts_.snapshot.snapshot.sites[row->site].id;
                       } else if (const store::Profile* p = saved_profile(parts_.live.store, a.conn)) {
                           site = address_space::site_key(p->site);
                       } else {
                           return;
                       }
                       parts_.explorer.expanded.insert("s:" + site);
                       parts_.explorer.expanded.insert("c:" + a.conn);
                   },
                   [](auto&) {},
               },
               action);
}

namespace engine = opc_engine::engine;

namespace {

using ConnState = engine::shared::ConnState;

// The engine's connection record still lives: connecting, connected, reconnecting or waiting for a
// trust decision.
bool under_way(ConnState state) { return state != ConnState::Failed && state != ConnState::Closed; }

}  // namespace

std::optional<ConnState> Connections::engine_state(std::string_view id) const {
    const live::LiveEntry* entry = parts_.live.entry(id);
    if (!parts_.live.shared || !entry) return std::nullopt;
    return parts_.live.shared->read([&](const engine::shared::State& s) -> std::optional<ConnState> {
        if (const auto* record = s.connection(entry->conn)) return record->state;
        return std::nullopt;
    });
}

hvx_core::Status Connections::connect(std::string_view id) {
    if (!parts_.live.engine) return hvx_core::fail("The engine is not running.");
    if (std::any_of(parts_.live.pending_connects.begin(), parts_.live.pending_connects.end(),
                    [&](const live::PendingConnect& p) { return p.profile_id == id; }))
        return hvx_core::ok();
    const live::LiveEntry* entry = parts_.live.entry(id);
    std::optional<opc_engine::ConnId> reused;
    if (entry) {
        const auto state = engine_state(id);
        if (state && under_way(*state)) return hvx_core::ok();
        if (state) reused = entry->conn;
    }

    std::optional<opc_engine::ConnectionProfile> ready;
    std::optional<hvx_core::Receiver<live::ConnectReply>> waiting;
    if (id == simulator::bench_connection_id) {
        if (!parts_.live.bench_url) return hvx_core::fail("The bench simulator is not up.");
        ready = simulator::bench_connection(*parts_.live.bench_url, parts_.bench_security,
                                         parts_.bench_setup ? &parts_.bench_setup->login : nullptr);
    } else {
        const auto& profiles = parts_.live.store.profiles;
        const auto p = std::find_if(profiles.begin(), profiles.end(), [&](const store::Profile& x) { return x.id == id; });
        if (p == profiles.end()) return hvx_core::fail("That connection is not saved.");
        switch (live::connect_route(*p)) {
        case live::ConnectRoute::Direct: {
            auto resolved = live::resolve_policy(*p, "", "");
            if (!resolved) return hvx_core::fail(resolved.error());
            ready = std::move(*resolved);
            break;
        }
        case live::ConnectRoute::ReadSecret: {
            auto [reply, answer] = hvx_core::oneshot<live::ConnectReply>();
            secrets::submit(parts_.live.secrets, secrets::connect_job(std::move(reply), *p, parts_.wake.callback));
            waiting.emplace(std::move(answer));
            break;
        }
        case live::ConnectRoute::AskCredentials:
            // The connection dialog that takes the password is not part of this build yet: the
            // reason is shown where it would have opened.
            return hvx_core::fail(dialogs::credentials_message(p->name));
        }
    }

    const opc_engine::ConnId conn = reused ? *reused : parts_.live.engine->next_conn_id();
    if (ready) parts_.live.engine->send(engine::Connect{conn, std::move(*ready)});
    else parts_.live.pending_connects.push_back(live::PendingConnect{std::move(*waiting), std::string(id), conn});
    // A restarted connection starts afresh in its place: whatever it held of the earlier session goes.
    live::LiveEntry fresh;
    fresh.id = std::string(id);
    fresh.conn = conn;
    if (id == simulator::bench_connection_id) fresh.guard = static_cast<std::uint8_t>(simulator::bench_guard(parts_.env));
    if (id == simulator::bench_connection_id) fresh.definitions = subscriptions::bench_definitions();
    if (live::LiveEntry* old = parts_.live.entry(id)) *old = std::move(fresh);
    else parts_.live.live_entries.push_back(std::move(fresh));
    // So do its nodes' write facts and its methods' facts.
    parts_.operations.forget_session_facts(id);
    ++parts_.live.ui_revision;
    return hvx_core::ok();
}

// A late answer of the secret worker for a dropped connect is never used: its channel goes with it.
void Connections::disconnect(std::string_view id) {
    std::erase_if(parts_.live.pending_connects, [&](const live::PendingConnect& p) { return p.profile_id == id; });
    const live::LiveEntry* entry = parts_.live.entry(id);
    if (!entry || !parts_.live.engine) return;
    parts_.live.engine->send(engine::Disconnect{entry->conn});
}

void Connections::take_engine_reports() {
    const frame::SendCommand send = frame::engine_sender(parts_.live);
    simulator::take_bench_start(parts_.live, parts_.bench_setup, send);
    if (!parts_.live.pending_connects.empty()) frame::take_deferred_connects(parts_.live, send);
}

bool Connections::lists(std::string_view connection) const {
    if (connection == simulator::bench_connection_id) return true;
    const auto& profiles = parts_.live.store.profiles;
    return std::any_of(profiles.begin(), profiles.end(), [&](const store::Profile& p) { return p.id == connection; });
}


}  // namespace opc_ui::plugin
