// The actions on views and the explorer: opening and closing pages (the server page reads the
// server's information first), expanding explorer nodes, the properties switch, the NodeId
// notation and the server-information read. Opening a page also reveals its connection, here and
// in the shell's explorer.
#include <opc_ui/plugin/opc_plugin.hpp>

#include <opc_ui/actions/session_lookup.hpp>

#include <hvx_core/overloaded.hpp>

namespace opc_ui {

namespace {

void toggle(std::unordered_set<std::string>& set, const std::string& key) {
    if (!set.erase(key)) set.insert(key);
}

}  // namespace

void OpcPlugin::view_action(UiAction& action) {
    std::visit(hvx_core::overloaded{
                   [&](action::OpenView& a) {
                       if (const auto* server = a.view.as<ViewKey::Server>())
                           action::read_server_info(live_, server->connection, false);
                       state::open_view(pages_.views, std::move(a.view));
                       const ViewKey* shown = state::active_key(pages_.views);
                       const std::string* id = shown ? shown->connection() : nullptr;
                       const live::ConnSnapshot* row = id ? snapshot_.snapshot.connection(*id) : nullptr;
                       if (!row) return;
                       if (row->site < snapshot_.snapshot.sites.size())
                           pages_.explorer.expanded.insert("s:" + snapshot_.snapshot.sites[row->site].id);
                       pages_.explorer.expanded.insert("c:" + *id);
                       reveal_requests_.push_back(*id);
                   },
                   [&](action::CloseAllViews&) {
                       pages_.views.views.clear();
                       pages_.views.active_view = 0;
                   },
                   [&](action::ToggleExplorerNode& a) { toggle(pages_.explorer.expanded, a.key); },
                   [&](action::ToggleVariableProperties&) {
                       pages_.show_variable_properties = !pages_.show_variable_properties;
                   },
                   [&](action::ReadServerInfo& a) { action::read_server_info(live_, a.conn, a.refresh); },
                   [&](action::SetNotation& a) {
                       if (a.notation <= std::uint8_t(proto::Notation::Path)) pages_.notation = proto::Notation(a.notation);
                   },
                   // The browse panel, server search, node and server reads and tag proposals are
                   // not performed in this build.
                   [](auto&) {},
               },
               action);
}

}  // namespace opc_ui
