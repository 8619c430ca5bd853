// The actions on saved connections: the connection dialog, connect, disconnect, duplicate, delete
// and reveal one in the explorer, and the export dialogs. Sites are site_actions.cpp, certificate
// reviews trust/flow.cpp.
#include <opc_ui/plugin/connections.hpp>

#include <opc_ui/address_space/explorer_lookups.hpp>
#include <opc_ui/action/notices.hpp>
#include <opc_ui/transfer/export_file.hpp>
#include <opc_ui/secrets/secrets.hpp>
#include <opc_ui/store/store.hpp>

#include <tessel_ui/icons.hpp>

#include <hvx_core/overloaded.hpp>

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
                                                   credentials_message(p->name));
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
                       parts_.dialog = Confirmation{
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
                       ImportExportDialog dialog;
                       for (const store::Profile& p : parts_.live.store.profiles) dialog.connections.push_back({p.id, p.name, true});
                       dialog.path = home_file_path(transfer::export_file_name, home_folder(parts_.env));
                       parts_.dialog = std::move(dialog);
                   },
                   [&](action::ExportOwnCertificate&) {
                       parts_.dialog = trust::CertExportState::open(home_folder(parts_.env));
                   },
                   [&](action::RevealConnection& a) {
                       // A connection saved in this frame has no row before the refresh.
                       live::refresh_snapshot(parts_.live, parts_.snapshot);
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

}  // namespace opc_ui::plugin
