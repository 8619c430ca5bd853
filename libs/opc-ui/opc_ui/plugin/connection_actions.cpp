// The actions on one saved connection that this build performs: the connection dialog, connect,
// disconnect, duplicate and reveal it in the explorer. Deletion, sites, certificate reviews and the
// export dialogs are not performed yet: their actions are dropped.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/actions/explorer_lookups.hpp>
#include <opc_ui/actions/notices.hpp>
#include <opc_ui/store.hpp>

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

}  // namespace

void OpcPlugin::connection_action(UiAction& action) {
    std::visit(hvx_core::overloaded{
                   [&](action::NewConnection& a) { dialog_ = plugin::new_connection_dialog(std::move(a.site)); },
                   [&](action::EditConnection& a) { edit_connection(a.conn, a.section, std::nullopt); },
                   [&](action::Connect& a) {
                       const Profile* p = saved_profile(live_.store, a.conn);
                       if (p && p->password_missing && std::holds_alternative<UserName>(p->login)) {
                           edit_connection(a.conn, action::DialogSection::Credentials,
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
