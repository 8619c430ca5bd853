// The actions on saved connections: the connection dialog, connect, disconnect, duplicate, delete
// and reveal one in the explorer, and the export dialogs. Sites are site_actions.cpp, certificate
// reviews trust/flow.cpp.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/address_space/explorer_lookups.hpp>
#include <opc_ui/actions/notices.hpp>
#include <opc_ui/transfer/export_file.hpp>
#include <opc_ui/secrets/secrets.hpp>
#include <opc_ui/store/store.hpp>

#include <tessel_ui/icons.hpp>

#include <hvx_core/overloaded.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace opc_ui {

namespace {

namespace icons = tessel_ui::icons;

const Profile* saved_profile(const store::Store& store, std::string_view id) {
    const auto it = std::find_if(store.profiles.begin(), store.profiles.end(), [&](const Profile& p) { return p.id == id; });
    return it == store.profiles.end() ? nullptr : &*it;
}

// The copy keeps everything but its name, its id and the trust of the original; a user-name login's
// password is saved under the original's id, so the copy asks for its own.
Profile duplicate_of(const store::Store& store, const Profile& source) {
    Profile copy = source;
    copy.name = source.name + " copy";
    copy.id = store::unique_profile_id(store, copy.name);
    if (std::holds_alternative<UserName>(copy.login)) copy.password_missing = true;
    copy.last_trusted_thumbprint.reset();
    copy.last_trusted_on.reset();
    return copy;
}

// Drops every page of the connection, the others keeping their order, and keeps the page shown
// within the list.
void close_views_of(state::ViewsState& views, const std::string& id) {
    const auto names_it = [&](const ViewKey& key) {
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
void OpcPlugin::delete_connection(const std::string& id) {
    disconnect(id);
    std::erase_if(live_.live_entries, [&](const live::LiveEntry& e) { return e.id == id; });
    trace::forget_trace(pages_.traces, id);
    operations_.forget_connection(id);
    ++live_.ui_revision;
    secrets::submit(live_.secrets, store::remove_profile_secrets(id));
    std::erase_if(live_.store.profiles, [&](const Profile& p) { return p.id == id; });
    const auto saved = store::save_workspace(live_.store);
    close_views_of(pages_.views, id);
    if (!saved) {
        action::toast(app_requests_, "Could not delete", fmt::format("Could not save the workspace: {}", saved.error()),
                      icons::x_circle);
        return;
    }
    action::toast(app_requests_, "Connection deleted", id, icons::trash_2);
}

void OpcPlugin::connection_action(UiAction& action) {
    std::visit(hvx_core::overloaded{
                   [&](action::NewConnection& a) { dialog_ = connection_dialog::NewConn::open_new(std::move(a.site)); },
                   [&](action::EditConnection& a) {
                       if (a.test) connection_dialog_.edit_tested(a);
                       else connection_dialog_.edit(a.conn, a.section, std::nullopt);
                   },
                   [&](action::Connect& a) {
                       const Profile* p = saved_profile(live_.store, a.conn);
                       if (p && p->password_missing && std::holds_alternative<UserName>(p->login)) {
                           connection_dialog_.edit(a.conn, action::DialogSection::Credentials,
                                                   plugin::credentials_message(p->name));
                           return;
                       }
                       if (const auto done = connect(a.conn); !done) {
                           action::toast(app_requests_, "Could not connect", done.error(), icons::x_circle);
                           return;
                       }
                       pages_.explorer.expanded.insert("c:" + a.conn);
                   },
                   [&](action::Disconnect& a) { disconnect(a.conn); },
                   [&](action::DuplicateConnection& a) {
                       const Profile* source = saved_profile(live_.store, a.conn);
                       if (!source) return;
                       Profile copy = duplicate_of(live_.store, *source);
                       std::string id = copy.id;
                       std::string name = copy.name;
                       if (const auto saved = store::upsert_profile(live_.store, std::move(copy)); !saved) {
                           action::toast(app_requests_, "Could not duplicate", saved.error(), icons::x_circle);
                           return;
                       }
                       action::toast(app_requests_, "Connection duplicated", std::move(name), icons::copy);
                       queue(action::RevealConnection{std::move(id)});
                   },
                   [&](action::AskDeleteConnection& a) {
                       const Profile* p = saved_profile(live_.store, a.conn);
                       dialog_ = plugin::Confirmation{
                           fmt::format("Delete {}?", p ? p->name : a.conn),
                           "The connection and its saved password are removed from this computer. The server "
                           "and its certificates are not touched.",
                           "Delete connection",
                           action::DeleteConnection{a.conn},
                       };
                   },
                   [&](action::DeleteConnection& a) { delete_connection(a.conn); },
                   [&](action::ReviewCertificate& a) { trust_.review(a.conn); },
                   [&](action::NewSite&) { site_action(action); },
                   [&](action::RenameSite&) { site_action(action); },
                   [&](action::DeleteSite&) { site_action(action); },
                   [&](action::OpenImportExport&) {
                       plugin::ImportExportDialog dialog;
                       for (const Profile& p : live_.store.profiles) dialog.connections.push_back({p.id, p.name, true});
                       dialog.path = plugin::home_file_path(transfer::export_file_name, plugin::home_folder(options_.env));
                       dialog_ = std::move(dialog);
                   },
                   [&](action::ExportOwnCertificate&) {
                       dialog_ = trust::CertExportState::open(plugin::home_folder(options_.env));
                   },
                   [&](action::RevealConnection& a) {
                       // A connection saved in this frame has no row before the refresh.
                       live::refresh_snapshot(live_, snapshot_);
                       std::string site;
                       if (const live::ConnSnapshot* row = snapshot_.snapshot.connection(a.conn)) {
                           if (row->site >= snapshot_.snapshot.sites.size()) return;
                           site = snapshot_.snapshot.sites[row->site].id;
                       } else if (const Profile* p = saved_profile(live_.store, a.conn)) {
                           site = action::site_key(p->site);
                       } else {
                           return;
                       }
                       pages_.explorer.expanded.insert("s:" + site);
                       pages_.explorer.expanded.insert("c:" + a.conn);
                   },
                   [](auto&) {},
               },
               action);
}

}  // namespace opc_ui
